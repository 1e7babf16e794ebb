// Creates a chat group on the service: a name (lower case) and a description, sent to the
// primary service; the outcome shows in the heading, and a failure brings the page back as it was
// sent, to be put right.
#pragma once

#include "GroupWizard.h"

#include "shell/ComponentTable.h"

#include <string>

class CreateGroupWizard : public GroupWizard, public SingleInstance<CreateGroupWizard> {
public:
    enum Steps : int32_t { Entering = 0, Sent = kSentStep, Created = 2 };
    static constexpr int kFieldLimit = 50;

    CreateGroupWizard();

    EditControl* NameEdit() const { return m_nameEdit; }
    EditControl* DescriptionEdit() const { return m_descriptionEdit; }

protected:
    void Submit() override;
    void OnResult(int64_t code) override;

private:
    void BuildPage();

    EditControl* m_nameEdit { nullptr }; // the page's, null while it is not built
    EditControl* m_descriptionEdit { nullptr };
    // What the page shows when it is built: the texts last sent, or the defaults.
    std::u16string m_name;
    std::u16string m_description;
};
