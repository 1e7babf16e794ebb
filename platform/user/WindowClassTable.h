// The process's window classes. Lookup is by name (case-insensitive) or atom, whatever instance
// handle the caller passes: modules register with one instance and create with another.
#pragma once

#include <win/types.h>
#include <win/user.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::user {

struct WindowClass {
    std::u16string name;
    ATOM atom { 0 };
    UINT style { 0 };
    WNDPROC procedure { nullptr };
    int class_extra { 0 };
    int window_extra { 0 };
    HINSTANCE instance { nullptr };
    HICON icon { nullptr };
    HCURSOR cursor { nullptr };
    HBRUSH background { nullptr };
};

class WindowClassTable {
public:
    static WindowClassTable& instance();

    // 0 with ERROR_CLASS_ALREADY_EXISTS when the name is taken.
    ATOM add(const WNDCLASSW& description);
    bool remove(LPCWSTR name_or_atom);
    std::shared_ptr<const WindowClass> find(LPCWSTR name_or_atom) const;

private:
    static std::u16string fold(std::u16string_view name);

    mutable std::mutex m_mutex;
    std::map<std::u16string, std::shared_ptr<const WindowClass>> m_by_name; // folded name
    ATOM m_next_atom { 0xC000 };
};

}
