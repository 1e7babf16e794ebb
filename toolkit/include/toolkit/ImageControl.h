// A focusable child window showing one picture scaled down to fit and centred: a picture given
// to it, a contact's stored avatar (fetched when the stored one is small), the contact's icon, or
// else a short status text.
#pragma once

#include "toolkit/Window.h"

#include <api/Types.h>
#include <common/Image.h>

#include <memory>
#include <string>

// Asks the messaging plug-in for an avatar newer than the one stored for contact or group `id` of
// `service`: the stored one's checksum lets the server answer only with a change. Only for the
// user's own service, an avatar already stored, and while pictures are shown at all.
void RequestNewerAvatar(ServiceHandle service, bool avatarCached, int64_t id, bool group);

class ImageControl : public Window {
public:
    ImageControl(HWND parent, const WCHAR* statusText);
    ~ImageControl() override;

    // Decodes the bytes into the shown picture.
    void SetImageData(const uint8_t* bytes, size_t length);
    // Takes the picture over (none clears it) and drops the contact's icon.
    void SetImage(std::unique_ptr<Image> image);
    // Takes the icon over in place of the picture or icon shown (both go), `size` pixels square.
    void SetIcon(HICON icon, int size);
    // Shown when there is neither a picture nor an icon; not repainted here.
    void SetStatusText(const WCHAR* text);
    // Follows the contact's avatar or icon until another contact or none replaces it.
    void SetContact(ContactHandle contact);
    // The picture's height, else the icon's, at most four fifths of the parent's client height.
    int GetPreferredHeight() const;

    const Image* GetImage() const { return m_image.get(); }
    HICON Icon() const { return m_icon; }
    int IconSize() const { return m_iconSize; }
    const std::u16string& StatusText() const { return m_statusText; }
    ContactHandle Contact() const { return m_contact; }

protected:
    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    LRESULT OnGetDlgCode(HWND window, MSG* message) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnPrintClient(HWND window, HDC dc, UINT flags) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;

    // Draws the background and the content; returns the rectangle the content occupies. A
    // picture or icon is centred above a band of `reservedBottom` pixels kept free at the bottom.
    RECT PaintContent(HDC dc, int reservedBottom = 0);
    // Tells the parent that the shown picture changed.
    void NotifyParent();
    // Stops following the contact; the picture stays.
    void DropContact();

private:
    static intptr_t OnContactChanged(void* context, void* parameter);
    void ReadContact();
    void AskForLargerAvatar();
    void DestroyIcon();

    ContactHandle m_contact { nullptr };
    Subscription* m_contactSubscription { nullptr };
    std::unique_ptr<Image> m_image;
    HICON m_icon { nullptr };
    std::u16string m_statusText;
    int m_iconSize { 0 };
    bool m_focused { false };
};
