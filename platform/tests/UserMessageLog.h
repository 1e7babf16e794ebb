// Records the messages test windows receive and compares them with a table of expected rows.
// Test windows are made with `TestWindows`: each has a name, its procedure records every message
// (unless the message is ignored) and then runs an optional per-window reaction before
// DefWindowProcW.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace user_tests {

// A parameter in a table row: any value, an exact number, or a named test window (or none).
struct Arg {
    enum class Kind { Any, Value, Window };
    Kind kind { Kind::Any };
    LONG_PTR value { 0 };
    std::string window;

    Arg() = default;
    Arg(long long v) : kind(Kind::Value), value(static_cast<LONG_PTR>(v)) { }
    static Arg window_named(const char* name) { Arg a; a.kind = Kind::Window; a.window = name; return a; }
};
inline const Arg ANY {};
inline Arg W(const char* name) { return Arg::window_named(name); }
inline Arg NONE() { return Arg(0); }

struct Row {
    std::string window;
    UINT message;
    Arg wparam {};
    Arg lparam {};
};

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

using Reaction = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class TestWindows {
public:
    static TestWindows& current() { return *s_current; }

    TestWindows()
    {
        s_current = this;
        ignore({ WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETTEXT, WM_GETICON, WM_NCHITTEST });
    }
    // The test's windows go with it, so the next test in the process meets only its own. The
    // test's reactions may hold its finished locals, so the windows go unrecorded.
    ~TestWindows()
    {
        s_current = nullptr;
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
            if (IsWindow(*it) && GetWindowThreadProcessId(*it, nullptr) == GetCurrentThreadId())
                DestroyWindow(*it);
    }

    // A class with the recording procedure; `style` is the class style.
    static LPCWSTR class_name(UINT style = 0)
    {
        static std::map<UINT, std::u16string> names;
        auto it = names.find(style);
        if (it != names.end())
            return it->second.c_str();
        std::u16string name = u"RecordingWindow";
        for (char c : std::to_string(style))
            name += static_cast<char16_t>(c);
        WNDCLASSW cls {};
        cls.style = style;
        cls.lpfnWndProc = procedure;
        cls.lpszClassName = name.c_str();
        RegisterClassW(&cls);
        return names.emplace(style, name).first->second.c_str();
    }

    HWND create(const char* name, DWORD style, HWND parent = nullptr, RECT rect = { 0, 0, 100, 100 }, UINT class_style = 0,
                DWORD ex_style = 0, int id = 0)
    {
        m_pending_name = name;
        HWND hwnd = CreateWindowExW(ex_style, class_name(class_style), u"", style, rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        m_pending_name.clear();
        return hwnd;
    }

    void react(const char* name, Reaction reaction) { m_reactions[name] = std::move(reaction); }
    void ignore(std::initializer_list<UINT> messages) { m_ignored.insert(messages.begin(), messages.end()); }
    void clear() { m_log.clear(); }
    const std::vector<Recorded>& log() const { return m_log; }
    HWND operator[](const std::string& name) const
    {
        auto it = m_handles.find(name);
        return it == m_handles.end() ? nullptr : it->second;
    }
    std::string name_of(HWND hwnd) const
    {
        for (const auto& [name, h] : m_handles)
            if (h == hwnd)
                return name;
        std::ostringstream out;
        out << hwnd;
        return out.str();
    }
    std::vector<Recorded> of(UINT message) const
    {
        std::vector<Recorded> found;
        for (const auto& r : m_log)
            if (r.message == message)
                found.push_back(r);
        return found;
    }

    // Compares the log with the table, row by row, and clears it.
    void expect(const std::vector<Row>& table, const char* scenario)
    {
        std::ostringstream actual;
        for (const auto& r : m_log)
            actual << "  " << name_of(r.hwnd) << " 0x" << std::hex << r.message << std::dec << " w=" << describe(r.wparam)
                   << " l=" << describe(static_cast<WPARAM>(r.lparam)) << "\n";
        EXPECT_EQ(m_log.size(), table.size()) << scenario << ": messages were\n" << actual.str();
        for (size_t i = 0; i < std::min(m_log.size(), table.size()); ++i) {
            const auto& got = m_log[i];
            const auto& want = table[i];
            EXPECT_EQ(name_of(got.hwnd), want.window) << scenario << " row " << i << "\n" << actual.str();
            EXPECT_EQ(got.message, want.message) << scenario << " row " << i << "\n" << actual.str();
            EXPECT_TRUE(matches(want.wparam, static_cast<LONG_PTR>(got.wparam))) << scenario << " row " << i << " wParam\n" << actual.str();
            EXPECT_TRUE(matches(want.lparam, got.lparam)) << scenario << " row " << i << " lParam\n" << actual.str();
        }
        m_log.clear();
    }

private:
    std::string describe(WPARAM v) const
    {
        std::string name = name_of(reinterpret_cast<HWND>(v));
        if (m_handles.count(name))
            return name;
        return std::to_string(static_cast<long long>(v));
    }
    bool matches(const Arg& want, LONG_PTR got) const
    {
        switch (want.kind) {
        case Arg::Kind::Any:
            return true;
        case Arg::Kind::Value:
            return want.value == got;
        case Arg::Kind::Window:
            return (*this)[want.window] == reinterpret_cast<HWND>(got);
        }
        return false;
    }

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
    {
        TestWindows* self = s_current;
        if (!self)
            return DefWindowProcW(hwnd, message, wparam, lparam);
        if (message == WM_CREATE) {
            self->m_created.push_back(hwnd);
            if (!self->m_pending_name.empty())
                self->m_handles[self->m_pending_name] = hwnd;
        }
        if (!self->m_ignored.count(message))
            self->m_log.push_back(Recorded { hwnd, message, wparam, lparam });
        auto it = self->m_reactions.find(self->name_of(hwnd));
        if (it != self->m_reactions.end())
            if (auto result = it->second(hwnd, message, wparam, lparam))
                return *result;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }

    static inline TestWindows* s_current = nullptr;
    std::string m_pending_name;
    std::map<std::string, HWND> m_handles;
    std::vector<HWND> m_created;
    std::map<std::string, Reaction> m_reactions;
    std::set<UINT> m_ignored;
    std::vector<Recorded> m_log;
};

}
