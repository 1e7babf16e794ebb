// Joins a chat group by its name, asking for the group's password when the server wants one;
// the outcome shows in the heading, with the limit on groups for free and premium accounts.
#pragma once

#include "GroupWizard.h"

#include "shell/ComponentTable.h"

#include <string>

class JoinGroupWizard : public GroupWizard, public SingleInstance<JoinGroupWizard> {
public:
    enum Steps : int32_t { Entering = 0, Sent = kSentStep, Password = 2, Finished = 3 };
    static constexpr int kNameLimit = 50;
    static constexpr int kPasswordLimit = 20;

    JoinGroupWizard();

    // Puts the name into the field (and keeps it for the next page).
    void SetGroupName(const std::u16string& name);
    const std::u16string& GroupName() const { return m_groupName; }
    EditControl* NameEdit() const { return m_nameEdit; }
    EditControl* PasswordEdit() const { return m_passwordEdit; }

protected:
    void Submit() override;
    void OnResult(int64_t code) override;

private:
    void BuildPage();

    std::u16string m_groupName;
    EditControl* m_nameEdit { nullptr }; // the page's, null while it is not built
    EditControl* m_passwordEdit { nullptr };
};
