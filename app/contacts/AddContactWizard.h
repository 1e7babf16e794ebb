// Sends a contact request on one of the user's services: the other person's user name (or, on the
// program's own service, numeric id) and a short message; the server's answer shows in the heading,
// and a refused request brings the form back as it was sent, to be put right.
#pragma once

#include "GroupWizard.h"

#include "shell/ComponentTable.h"

#include <toolkit/ComboBox.h>

#include <api/Types.h>

#include <cstdint>
#include <string>

class AddContactWizard : public GroupWizard, public SingleInstance<AddContactWizard> {
public:
    enum Steps : int32_t { Entering = 0, Sent = kSentStep, Finished = 2 };
    static constexpr int kUserNameLimit = 50;
    static constexpr int kMessageLimit = 128;

    AddContactWizard();

    // Presets the form for a known contact: its service and who it is are fixed, the message is
    // the default one and has the focus.
    void Prefill(ServiceHandle service, int64_t contactId, const char* userName);

    ComboBox* ServiceCombo() const { return m_serviceCombo; }
    EditControl* UserNameEdit() const { return m_userNameEdit; }
    EditControl* MessageEdit() const { return m_messageEdit; }
    const std::u16string& UserName() const { return m_userName; }
    const std::u16string& Message() const { return m_message; }

protected:
    void Submit() override;
    void OnResult(int64_t code) override;

private:
    void BuildPage();

    // The page's, null while it is not built.
    ComboBox* m_serviceCombo { nullptr };
    EditControl* m_userNameEdit { nullptr };
    EditControl* m_messageEdit { nullptr };
    // What was sent, for the form that comes back when the request is refused.
    int m_serviceIndex { 0 };
    std::u16string m_userName;
    std::u16string m_message;
};
