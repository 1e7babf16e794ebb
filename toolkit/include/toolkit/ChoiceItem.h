// A list row with a label and a drop-down value: activating it (or tapping the value) opens a
// menu of the choices, and the chosen one is shown in the value box.
#pragma once

#include "toolkit/ListItem.h"

#include <cstdint>
#include <string>
#include <vector>

class ListControl;

class ChoiceItem : public ListItem {
public:
    struct Choice {
        std::u16string text;
        int32_t value { 0 };
    };

    explicit ChoiceItem(ListControl* list);
    ~ChoiceItem() override;

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;

    // The label column and its icon (the row destroys the icon).
    virtual void DrawLines(HDC dc, const RECT& row, int lines, const WCHAR* const* texts, HICON icon, int iconSize);

    void AddChoice(std::u16string text, int32_t value);
    // 0 when there are no choices.
    int32_t GetSelectedValue() const;
    // Selects the first choice of that value; false (nothing changes) when none has it.
    bool SelectValue(int32_t value);
    int SelectedChoice() const { return m_selectedChoice; }

    std::u16string label;
    HICON icon { nullptr };
    int iconSize { 0 };
    int32_t labelNumerator { 1 };
    int32_t labelDenominator { 3 };

private:
    int LabelWidth(const RECT& row) const;

    ListControl* m_list { nullptr };
    std::vector<Choice> m_choices;
    int32_t m_selectedChoice { 0 };
};
