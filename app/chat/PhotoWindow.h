// Where a picture for a chat is chosen and sent: taken with the camera, loaded from a file or
// pasted, looked at, given a caption where the service carries one, and sent as a JPEG of at
// most 640 pixels a side and 64 KB, handed to the chat as the chat's inputs hand their messages.
#pragma once

#include <toolkit/EditControl.h>
#include <toolkit/PictureControl.h>
#include <toolkit/WizardForm.h>

#include <cstdint>
#include <memory>

class PhotoWindow : public WizardForm {
public:
    static constexpr WORD kCommandPaste = 40045;
    static constexpr WORD kCommandCapture = 40046;
    static constexpr WORD kCommandLoad = 40047;
    static constexpr UINT kMenuBarResource = 185;
    static constexpr UINT kEditMenuCommand = 184;
    // What a picture is sent as at most.
    static constexpr uint32_t kByteLimit = 65535;
    static constexpr uint32_t kSideLimit = 640;
    static constexpr int kCaptionLimit = 140;

    // The chat window that gets the message; the form is owned by the chat's top-level window.
    explicit PhotoWindow(HWND chat);
    ~PhotoWindow() override;

    void OnInit() override;
    // Removes the controls, or makes them for the current captions flag.
    void BuildControls(bool build);
    // Whether the caption field is offered; changing it makes the controls anew.
    void SetCaptionsAllowed(bool allowed);

    bool CaptionsAllowed() const { return m_captionsAllowed; }
    PictureControl* Picture() const { return m_picture.get(); }
    EditControl* CaptionEdit() const { return m_caption.get(); }

    void Paste();
    void Capture();
    void LoadFile();

protected:
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    // "ok": sends the picture when there is one, and closes.
    void Confirm() override;

private:
    // The picture control took a picture: it can be confirmed.
    void OnPictureChanged();
    void Send();
    void WarnImagingMissing();

    HWND m_chat { nullptr };
    bool m_captionsAllowed { false };
    std::unique_ptr<PictureControl> m_picture;
    std::unique_ptr<EditControl> m_caption;
};
