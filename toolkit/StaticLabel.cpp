#include "toolkit/StaticLabel.h"

#include "toolkit/EditControl.h"
#include "toolkit/FontCache.h"

#include <api/Events.h>

StaticLabel::StaticLabel(HWND parent, const WCHAR* text)
    : Window(WC_STATIC, text, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr)
    , m_refreshSubscription(QV_EventSubscribe(&RefreshControlFont, kEventGuiRefresh, this, 0))
{
}

StaticLabel::~StaticLabel()
{
    QV_EventUnsubscribe(m_refreshSubscription);
}
