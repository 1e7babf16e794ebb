// The chat's text input: a capitalising multi-line editor where Enter sends what was typed and
// Shift+Enter or Ctrl+Enter breaks the line. It makes the message and hands it to its chat window.
#pragma once

#include <windows.h>

#include <memory>

class EditControl;

class ChatTextInput {
public:
    static constexpr int kLimit = 2048;

    explicit ChatTextInput(HWND chat);
    ~ChatTextInput();
    ChatTextInput(const ChatTextInput&) = delete;
    ChatTextInput& operator=(const ChatTextInput&) = delete;

    HWND hwnd() const;
    // Sends what the editor holds (nothing when it is empty) and empties it.
    static void SendText(HWND edit);

private:
    static LRESULT CALLBACK InputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<EditControl> m_edit;
};
