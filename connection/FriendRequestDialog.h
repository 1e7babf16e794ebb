// The window that shows one friend request in full and answers it: accept or decline, and when
// accepting, also ask to add the requester back, waiting for the server's answer to that. At most
// one exists; it closes when its window closes, when another row opens it, or when any friend
// request goes.
#pragma once

#include <api/Connection.h>
#include <toolkit/CheckBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/RadioButton.h>
#include <toolkit/ScrollPanel.h>
#include <toolkit/ScrollingLabel.h>
#include <toolkit/WizardForm.h>

#include <cstdint>
#include <memory>
#include <string>

class FriendRequestItem;

class FriendRequestDialog : public WizardForm {
public:
    enum Step : int32_t { ResponsePage = 0, AddingContact = 1, Done = 2 };

    // The dialog, made on first use.
    static FriendRequestDialog* Instance();
    // Closes an open dialog and opens a new one on the row's request.
    static void Open(FriendRequestItem& item);
    // Lets go of the open dialog's request at once and closes the dialog, unless it has answered
    // the request already and waits for or shows the outcome of adding back. A dialog inside one of
    // its own handlers (a message box of its own may be open) closes once that has returned.
    static void Dismiss();
    // Closes the open dialog whatever it shows: the plug-in stops, and the dialog's window runs
    // the plug-in's code.
    static void CloseForStop();

    ~FriendRequestDialog() override;

    void OnInit() override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void ShowResponsePage(bool show);

protected:
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    void Confirm() override;

private:
    FriendRequestDialog();
    static void Close(bool evenWithOutcome);

    void Accept();
    void Decline();
    // Fails when the service offers no adding or is not connected; the acceptance is out already.
    void AddBack();
    void ShowFinishButton();
    // The heading, and the same or another text over the page.
    void ShowOutcome(const char* heading, const std::u16string& status);
    void Warn(const char* caption, const char* text);
    // The context is the dialog's serial, never the dialog: a result for a dialog that has closed
    // finds none.
    static intptr_t OnAddContactResult(void* context, RequestResult* result);
    void HandleAddContactResult(int64_t code);

    std::unique_ptr<ScrollPanel> m_panel;
    std::unique_ptr<ScrollingLabel> m_headingLabel;
    std::unique_ptr<RadioButton> m_acceptChoice;
    std::unique_ptr<RadioButton> m_declineChoice;
    std::unique_ptr<CheckBox> m_addBackChoice;
    std::unique_ptr<ScrollingLabel> m_serviceLabel;
    std::unique_ptr<EditControl> m_serviceEdit;
    std::unique_ptr<ScrollingLabel> m_userNameLabel;
    std::unique_ptr<EditControl> m_userNameEdit;
    std::unique_ptr<ScrollingLabel> m_messageLabel;
    std::unique_ptr<EditControl> m_messageEdit;
    FriendRequestItem* m_requestItem { nullptr };
    std::u16string m_typedUserName;

    uintptr_t m_serial { 0 };
    // Handlers of this dialog on the stack; while any is, closing waits for them to return.
    int32_t m_handlerDepth { 0 };
    bool m_closeRequested { false };
    // Cleared by the destructor, so a handler learns that its message destroyed the dialog.
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};
