// What the create-group, join-group and add-contact wizards share: one page of captioned fields on
// the program's "ok" and "cancel" soft keys, a request to a service's named function whose
// answer comes back through the wizard's request token (so an answer after the wizard closed
// finds nobody), and the finished state that the next "ok" closes. "ok" on any other step but
// the one of the request in flight submits the page.
#pragma once

#include <toolkit/EditControl.h>
#include <toolkit/ScrollingLabel.h>
#include <toolkit/WizardForm.h>

#include <api/Connection.h>
#include <api/RequestToken.h>
#include <common/BlankText.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class GroupWizard : public WizardForm {
public:
    ~GroupWizard() override;

    void OnInit() override;
    int32_t Step() const { return step; }

protected:
    // The step of the request in flight, the same in every such wizard.
    static constexpr int32_t kSentStep = 1;

    // `finishedStep` is the wizard's step once the request succeeded.
    GroupWizard(const char* title, int32_t finishedStep);

    void Confirm() override;
    // Checks the page and, when it is fit, sends it.
    virtual void Submit() = 0;
    // The server's answer to the request in flight, the busy indicator already hidden.
    virtual void OnResult(int64_t code) = 0;

    // A page is built by StartPage, AddField for each field and FinishPage, and goes with the
    // wizard.
    EditControl* AddField(const char* caption, DWORD style, int limit, const std::u16string& text);
    void AddGap(int gaps);
    // Any control made on PageWindow(), placed as the next row of the page and kept with it.
    template <class Control>
    Control* AddControl(std::unique_ptr<Control> control, int32_t rows, int32_t gapsAfter)
    {
        Control* added = control.get();
        AddPageRow(std::move(control), rows, gapsAfter);
        return added;
    }
    HWND PageWindow() const;

    // Tells what is wrong; the keys then go to `field` (when given), the one to put right.
    void Warn(const std::u16string& text, const char* caption, HWND field = nullptr);
    // False, after telling the user, while the primary service is not signed in.
    bool CheckSignedIn();
    // Sends the two texts to the primary service's function and shows the wait; the step is then
    // the request's.
    void SendRequest(const char* pattern, const std::string& first, const std::string& second);
    void SendRequest(ServiceHandle service, const char* pattern, const std::string& first, const std::string& second);
    // The request succeeded: the step is the finished one, the heading and the status text say so,
    // and "ok" closes.
    void ShowDone(const char* heading, const char* status);
    // The phrase of a heading that tells a result code.
    struct ResultHeading {
        int64_t code;
        const char* heading;
    };
    // The heading the table gives the code, null when it gives none.
    static const char* HeadingFor(int64_t code, std::span<const ResultHeading> headings);
    // The request failed: the reason's phrase in the heading, or "error" and the code when no
    // reason is known.
    void ShowFailure(const char* heading, int64_t code);
    // The finished wizard's "ok": the status text goes and the wizard closes.
    void Finish();

private:
    void AddPageRow(std::unique_ptr<Window> control, int32_t rows, int32_t gapsAfter);
    static intptr_t OnAnswer(void* context, RequestResult* result);

    const int32_t m_finishedStep;
    std::vector<std::unique_ptr<Window>> m_controls;
    RequestToken<GroupWizard> m_request { *this };
};
