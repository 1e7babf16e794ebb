// Who may see a section of the user's profile, as the four levels the privacy choosers offer:
// no one, contacts, contacts and group members, everyone.
#pragma once

#include <toolkit/ComboBox.h>
#include <toolkit/ScrollPanel.h>
#include <toolkit/StaticLabel.h>

#include <cstdint>
#include <memory>

// The level of the section's stored rights; 0 when none can be read.
int32_t ReadVisibility(const char* section);
// Stores the level's rights for the section, keeping its user list and flags; nothing is sent
// when they already hold it.
void StoreVisibility(const char* section, int32_t level);

// The privacy part of a profile page: the "choose who" label and the chooser of the four levels
// for one section.
class VisibilityChooser {
public:
    VisibilityChooser(HWND parent, const char* section);

    // The heading, the label and the chooser, then a gap.
    void AddTo(ScrollPanel& panel);
    void Load();
    // Nothing is stored while no level is chosen.
    void Store();

    ComboBox& Chooser() { return *m_chooser; }

private:
    const char* m_section;
    std::unique_ptr<StaticLabel> m_label;
    std::unique_ptr<ComboBox> m_chooser;
};
