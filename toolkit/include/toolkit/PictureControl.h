// The avatar and photo picker: an image control whose menu (Enter, the action key or a double
// tap) loads a picture file, takes a photo with the camera or pastes a bitmap, remembering that
// the user changed the picture. Another window can hand it an Image with WM_APP.
#pragma once

#include "toolkit/ImageControl.h"

class PictureControl : public ImageControl {
public:
    enum Command : UINT { kLoad = 1, kCapture = 2, kPaste = 3 };

    PictureControl(HWND parent, const WCHAR* statusText);

    void LoadFile();
    void CapturePhoto();
    void Paste();

    bool Changed() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    // Refuses loading from a file; the camera and the clipboard stay available.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void SetEditLabel(bool shown) { m_editLabel = shown; }
    void SetRaisedEdge(bool shown) { m_raisedEdge = shown; }
    // The height the "edit" label takes below the picture (0 without the label): a control that
    // many pixels taller than its preferred height shows both without overlap.
    int LabelBand() const;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    LRESULT OnContextMenu(HWND window, HWND target, int x, int y) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnPrintClient(HWND window, HDC dc, UINT flags) override;

private:
    // Shows a picture the user chose in place of the contact's.
    void TakeUserPicture(std::unique_ptr<Image> image);
    void ShowMenu(int x, int y);

    bool m_changed { false };
    bool m_readOnly { false };
    bool m_editLabel { true };
    bool m_raisedEdge { true };
};
