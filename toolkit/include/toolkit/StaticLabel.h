// A platform "STATIC" text that takes up the new font when the face or the theme changes.
#pragma once

#include "toolkit/Window.h"

#include <api/Types.h>

class StaticLabel : public Window {
public:
    StaticLabel(HWND parent, const WCHAR* text);
    ~StaticLabel() override;

private:
    Subscription* m_refreshSubscription { nullptr };
};
