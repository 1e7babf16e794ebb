// The row at the top of a chat that fetches older messages: one with a tap, ten with a double tap.
#pragma once

#include <toolkit/ListItem.h>

class MessageView;

class HistoryItem : public ListItem {
public:
    explicit HistoryItem(MessageView* view) : m_view(view) { }

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;

private:
    void Request(int count);

    MessageView* m_view { nullptr };
};
