// Adds an account on another network to the user's account through a bridge the server runs, or
// corrects the account of an existing bridged service. The user picks a network, reads the
// disclaimer and fills in the form the server describes: its fields, their kinds, labels,
// defaults, whether they are required and the pattern each text must match.
#pragma once

#include "accounts/Regex.h"
#include "shell/ComponentTable.h"

#include <toolkit/ListControl.h>
#include <toolkit/ScrollPanel.h>
#include <toolkit/ScrollingLabel.h>
#include <toolkit/Timer.h>
#include <toolkit/WizardForm.h>

#include <api/Connection.h>
#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/RequestToken.h>
#include <api/Types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AddServiceWizard : public WizardForm, public Timer, public SingleInstance<AddServiceWizard> {
public:
    enum Step : int32_t { ChoosingType = 0, Waiting = 1, FormShown = 3 };
    enum Kind : int32_t { Text = 0, Password = 1, List = 2, Check = 3, Radio = 4, Note = 5 };

    // One field of the server's form.
    struct FormField {
        int32_t radioGroup { 0 };
        int32_t kind { Text };
        bool required { false };
        std::unique_ptr<ScrollingLabel> labelControl;
        // The label as shown, "*" added for a required field.
        std::u16string label;
        // An EditControl, ComboBox, CheckBox or RadioButton by kind; none for a note.
        std::unique_ptr<Window> inputControl;
        std::string name;
        std::unique_ptr<Regex> pattern;
    };

    AddServiceWizard();
    ~AddServiceWizard() override;

    void Show() override;
    void OnInit() override;
    using Window::OnTimer;
    void OnTimer() override;
    // Re-runs the registration of a bridged service to correct its account; Show follows.
    void EditService(ServiceHandle service);

    int32_t Step() const { return step; }
    ListControl* TypeList() const { return m_typeList.get(); }
    HWND DisclaimerView() const { return m_disclaimerView ? m_disclaimerView->hwnd() : nullptr; }
    ScrollPanel* FormPanel() const { return m_formPanel.get(); }
    const std::vector<std::unique_ptr<FormField>>& Fields() const { return m_fields; }
    uint32_t PendingRequest() const { return m_pendingRequest; }
    bool ConfirmEnabled() const { return m_confirmEnabled; }

protected:
    void Confirm() override { OnConfirm(); }

private:
    struct FieldDescription {
        std::string name;
        int32_t kind { Text };
        bool required { false };
        std::string label;
        std::string defaultText;
        std::string value;
        std::string regex;
    };

    void OnConfirm();
    static intptr_t OnReply(void* context, void* parameter);
    void HandleReply(const BridgeRegisterReply& reply);
    static void OnRegisterFieldsReply(void* context, void* result);

    void ShowTypeList(bool show);
    void ShowDisclaimer(bool show);
    void ShowAccountForm(bool show);
    void AddField(const FieldDescription& description, const std::u16string& label);
    void FillFromEditedService();
    void SendForm();
    // The field's value, or false after telling the user why it cannot be sent.
    bool GetFieldValue(const FormField& field, std::string& value);

    void RequestRegistration();
    void CancelRegistration();
    void SetConfirmEnabled(bool enabled);
    void SetConfirmText(const char* phrase);
    void StopSearchTimer();
    // Tells what is wrong; the keys then go to `field` (when given), the one to put right.
    void Warn(const std::u16string& text, const char* caption, HWND field = nullptr);

    std::unique_ptr<ListControl> m_typeList;
    std::unique_ptr<Window> m_disclaimerView;
    std::unique_ptr<ScrollPanel> m_formPanel;
    std::vector<ServiceTypeHandle> m_types;
    OwnedSubscription m_replySubscription;
    uint32_t m_pendingRequest { 0 };
    // The sent form's answer, which may come after the wizard closed.
    RequestToken<AddServiceWizard> m_fieldsRequest { *this };
    ServiceTypeHandle m_chosenType { nullptr };
    OwnedService m_editedService;
    bool m_firstShow { true };
    std::vector<std::unique_ptr<FormField>> m_fields;
    bool m_confirmEnabled { false };
    bool m_searching { false };
};
