// The face the chat's own input buttons share (push-to-talk, photo): the theme's button face, an
// inner edge that sinks while the button is held, its phrase centred in bold, and the focus
// rectangle while it has the focus.
#pragma once

#include <windows.h>

#include <string>

void PaintChatButton(HWND window, const std::u16string& text, bool pressed, bool focused);
