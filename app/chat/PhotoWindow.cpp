#include "PhotoWindow.h"

#include "ChatWindow.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/Image.h>
#include <common/TextConversion.h>
#include <language/MenuTranslation.h>
#include <language/Phrase.h>
#include <toolkit/CameraCapture.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kCaptionRead = 260;

// The form that holds a window: a tabbed chat is a child of the chat host.
HWND TopLevelOf(HWND window)
{
    while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
        window = GetParent(window);
    return window;
}

}

PhotoWindow::PhotoWindow(HWND chat)
    : WizardForm(Phrase("send a photo").c_str(), TopLevelOf(chat))
    , m_chat(chat)
{
    BuildControls(true);
}

PhotoWindow::~PhotoWindow()
{
    BuildControls(false);
}

void PhotoWindow::OnInit()
{
    menuBar = InitChatMenuBar(hwnd(), kMenuBarResource);
    if (menuBar)
        TranslateMenuBarMenu(menuBar, kEditMenuCommand);
    layout->Layout(true);
}

void PhotoWindow::BuildControls(bool build)
{
    if (!build) {
        if (m_picture)
            layout->Remove(m_picture->hwnd());
        if (m_caption)
            layout->Remove(m_caption->hwnd());
        m_picture.reset();
        m_caption.reset();
        return;
    }
    m_picture = std::make_unique<PictureControl>(hwnd(), Phrase("load or capture image").c_str());
    m_picture->SetEditLabel(false);
    LayoutSpec pictureSpec = contentSpec;
    if (m_captionsAllowed) {
        pictureSpec.bottom = -rowHeight;
        m_caption = std::make_unique<EditControl>(hwnd(), ES_AUTOHSCROLL, "insert caption", false);
        SendMessageW(m_caption->hwnd(), EM_LIMITTEXT, kCaptionLimit, 0);
        LayoutSpec captionSpec;
        captionSpec.top = -rowHeight;
        layout->Place(m_caption->hwnd(), captionSpec);
    }
    layout->Place(m_picture->hwnd(), pictureSpec);
    layout->Layout(true);
    SetHeading(Phrase("review photo"));
    // "Take photo" opened the window: a phone without a camera says so at once, not on the
    // second try.
    if (!CameraCapture(hwnd()).Available())
        m_picture->SetStatusText(Phrase("feature not supported on this device").c_str());
    if (!IsImagingAvailable())
        WarnImagingMissing();
}

void PhotoWindow::SetCaptionsAllowed(bool allowed)
{
    if (allowed == m_captionsAllowed)
        return;
    m_captionsAllowed = allowed;
    BuildControls(false);
    BuildControls(true);
}

void PhotoWindow::WarnImagingMissing()
{
    MessageBoxW(hwnd(), Phrase("gdiplus.dll is required").c_str(), Phrase("unsupported").c_str(), MB_ICONWARNING);
}

void PhotoWindow::Paste()
{
    m_picture->Paste();
}

void PhotoWindow::Capture()
{
    m_picture->CapturePhoto();
}

void PhotoWindow::LoadFile()
{
    if (!IsImagingAvailable()) {
        WarnImagingMissing();
        return;
    }
    m_picture->LoadFile();
}

void PhotoWindow::OnPictureChanged()
{
    if (confirmControl) {
        EnableWindow(confirmControl->hwnd(), TRUE);
        confirmControl->Invalidate(false);
    }
}

LRESULT PhotoWindow::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    if (m_picture && control == m_picture->hwnd()) {
        OnPictureChanged();
        return 0;
    }
    // The caption field's notices (focus, change) are no commands, whatever its id.
    const bool button = control && ((confirmControl && control == confirmControl->hwnd())
                                    || (cancelControl && control == cancelControl->hwnd()));
    if (control && !button && IsChild(hwnd(), control))
        return 0;
    switch (id) {
    case kCommandPaste:
        Paste();
        break;
    case kCommandCapture:
        Capture();
        break;
    case kCommandLoad:
        LoadFile();
        break;
    default:
        break;
    }
    return WizardForm::OnCommand(window, id, control, code);
}

void PhotoWindow::Confirm()
{
    Send();
    PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

void PhotoWindow::Send()
{
    const Image* image = m_picture ? m_picture->GetImage() : nullptr;
    if (!image || image->Bytes().empty())
        return;
    uint8_t* jpeg = nullptr;
    uint32_t length = 0;
    if (!image->Encode(&jpeg, &length, kByteLimit, u"image/jpeg", kSideLimit)) {
        MessageBoxW(hwnd(), Phrase("image reformatting failed").c_str(), Phrase("failed").c_str(), MB_ICONERROR);
        return;
    }
    MessageData record {};
    record.size = sizeof record;
    record.mask = kMessageMaskId | kMessageMaskContentType | kMessageMaskBody | kMessageMaskComplete;
    record.id = static_cast<int64_t>(static_cast<uint32_t>(QV_GetLUID()));
    record.contentType = "image/jpeg";
    record.body = jpeg;
    record.bodyLength = static_cast<int32_t>(length);
    record.complete = 1;
    std::string caption;
    if (m_caption) {
        WCHAR text[kCaptionRead] {};
        GetWindowTextW(m_caption->hwnd(), text, kCaptionRead);
        caption = WideToUtf8(text);
    }
    if (!caption.empty()) {
        record.mask |= kMessageMaskCaption;
        record.caption = caption.c_str();
    }
    OwnedMessage message(QV_CreateMessage(&record));
    std::free(jpeg);
    if (message)
        SendMessageW(m_chat, ChatWindow::kMessageHandOff, reinterpret_cast<WPARAM>(hwnd()),
                     reinterpret_cast<LPARAM>(message.Get()));
}
