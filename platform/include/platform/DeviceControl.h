// Device control: a process of the device root is driven from outside as its own tests drive
// it through platform_test.h: taps, keys and text, soft keys, message boxes, popup menus and
// bubbles; a wait until its UI thread is idle; pixels and screenshots; its window tree; its
// simulator's settings and records; the device clock.
//
// Every process with windows listens on the device root; a client names it by process id. A
// request is one line, a command and its arguments (numbers in decimal or 0x hex; `text` and
// `set` take the rest of the line); the answer is "ok" or "error" with a text. Input commands
// (tap, key, text, softkey and their kin) answer once the input is handed to the UI thread, before
// what it sets off has run: a menu or message box it opens is driven by the next commands. Commands:
//   tap|down|move|up <x> <y>      the stylus at screen coordinates
//   key|keydown|keyup <vk>        a virtual key
//   text <utf-8 text>             typed: keys where the keypad has them, every other character
//                                 as WM_CHAR alone, as an input method sends it; not UTF-8: error
//   softkeys                      the active window's soft-key texts, one a line
//   softkey <0|1>                 presses the left or right soft key
//   box                           the message box's caption and text, a line each
//   box-answer <id>               answers it (IDOK, IDYES, ...)
//   menu                          the open popup menu's levels
//   menu-items                    the innermost level's item texts, one a line (empty: a separator)
//   menu-choose <position>        chooses an item of the innermost level
//   menu-dismiss                  closes the menu
//   bubbles                       "<index> <id> <shown> <title>" a line each
//   bubble-press <index> <name>   presses the bubble's button "cmd:<n>"
//   bubble-html <index>           the bubble's HTML
//   idle [<ms>]                   waits (default 10 s of host time) until the UI thread is idle
//   windows                       the window tree, a window a line (see WindowInfo)
//   pixel <x> <y>                 the screen's colour there, RRGGBB
//   screenshot <host path>        writes the screen as a PNG file
//   setting <key>                 a simulator setting (see platform/devices/DeviceSimulator.h)
//   set <key> <value>             gives it (an empty value removes it); "power suspend|resume|boot|off"
//                                 and "memory low" are events ("at 0 power off" answers first)
//   at <ms> <key> <value>         gives it once <ms> of device time have passed (the timeline)
//   records [<device>]            "<tick> <device> <text>" a line each
//   heap                          "<bytes> <record bytes>": the bytes the process's heap holds in
//                                 use apart from its simulator's records, and those records' bytes
//   clock                         "<tick count> <UTC yyyy-mm-dd hh:mm:ss.mmm> running|held"
//   clock-advance <ms> | clock-hold | clock-run
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::control {

struct Process {
    int pid { 0 };
    std::string program; // the executable's file name
};
// The processes of the current device root that can be driven.
std::vector<Process> Processes();

// Starts the phone's home screen as a process of the current device root, on a screen of this
// process's size and DPI with the platform type given ("PocketPC": the Today screen of the
// registered items; "SmartPhone": the home screen of the current scheme); its process id, or -1.
// The caller ends it and waits for it.
int StartHomeScreen(const std::string& platform_type);

struct Reply {
    bool ok { false };
    std::string text;
};

struct WindowInfo {
    int depth { 0 }; // 0 for a top-level window
    HWND hwnd { nullptr };
    std::u16string class_name;
    std::u16string text;
    RECT rect {}; // screen
    bool visible { false };
    bool enabled { false };
    bool focus { false };
};

class Client {
public:
    // Connects to the process `pid` of the current device root, waiting up to `milliseconds` of
    // host time for it to listen.
    explicit Client(int pid, DWORD milliseconds = 10000);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return m_socket >= 0; }
    // Sends one request line and reads its answer; not ok when the connection is lost or no
    // answer came within the answer time-out (the connection is then closed: a late answer
    // would be taken for the next one's).
    Reply Call(const std::string& request);
    // Host milliseconds Call waits for an answer; a minute unless changed.
    void set_answer_timeout(DWORD milliseconds) { m_answer_wait = milliseconds; }

    bool Tap(int x, int y);
    bool Key(UINT virtual_key);
    // False without sending for text with a line break, which would end the request early.
    bool Text(const std::u16string& text);
    bool WaitIdle(DWORD milliseconds = 10000);
    std::vector<WindowInfo> Windows();
    COLORREF Pixel(int x, int y); // 0xFFFFFFFF when unknown
    std::vector<std::string> Records(const std::string& device = {});

private:
    int m_socket { -1 };
    DWORD m_answer_wait { 60000 };
    std::string m_pending; // bytes read past the last answer
};

}
