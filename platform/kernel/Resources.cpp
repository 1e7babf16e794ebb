#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"
#include "kernel/MenuBarResource.h"
#include "kernel/Modules.h"
#include "kernel/ResourceDirectory.h"

#include <platform/ModuleRegistration.h>

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>

namespace platform {

namespace {

using Entry = ResourceDirectory::Entry;

struct ResourceTables {
    std::mutex lock;
    std::map<uintptr_t, ResourceDirectory> by_module;
};

ResourceTables& tables()
{
    static auto* t = new ResourceTables;
    return *t;
}

uintptr_t module_of(const void* anchor)
{
    Dl_info info {};
    return dladdr(anchor, &info) ? reinterpret_cast<uintptr_t>(info.dli_fbase) : 0;
}

// Entries stay where they are while their module is loaded: the map's nodes do not move.
const Entry* find(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    uintptr_t base = reinterpret_cast<uintptr_t>(module ? module : ProgramModule());
    std::lock_guard<std::mutex> hold(tables().lock);
    auto it = tables().by_module.find(base);
    return it == tables().by_module.end() ? nullptr : it->second.Find(name, type);
}

class Cursor {
public:
    Cursor(const BYTE* data, size_t size) : m_data(data), m_size(size) { }
    bool Word(WORD& v)
    {
        if (m_size - m_at < 2)
            return false;
        v = static_cast<WORD>(m_data[m_at] | (m_data[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool Text(std::u16string& s)
    {
        WORD n;
        if (!Word(n) || (m_size - m_at) / 2 < n)
            return false;
        s.clear();
        for (WORD i = 0; i < n; ++i) {
            WORD unit = 0;
            Word(unit);
            s += static_cast<char16_t>(unit);
        }
        return true;
    }
    bool Items(std::vector<MenuBarItem>& items, WORD count, int depth)
    {
        if (depth > 8)
            return false;
        for (WORD i = 0; i < count; ++i) {
            MenuBarItem item;
            WORD children;
            if (!Word(item.id) || !Word(item.flags) || !Word(children) || !Text(item.text)
                || !Items(item.items, children, depth + 1))
                return false;
            items.push_back(std::move(item));
        }
        return true;
    }

private:
    const BYTE* m_data { nullptr };
    size_t m_size { 0 };
    size_t m_at { 0 };
};

}

bool ParseMenuBarResource(const BYTE* data, size_t size, std::vector<MenuBarButton>& buttons)
{
    buttons.clear();
    Cursor c(data, size);
    WORD version, count;
    if (!c.Word(version) || (version != 1 && version != 2) || !c.Word(count))
        return false;
    for (WORD i = 0; i < count; ++i) {
        MenuBarButton b;
        WORD state = TBSTATE_ENABLED;
        WORD items;
        if (!c.Word(b.command) || !c.Word(b.string_id) || (version == 2 && !c.Word(state)) || !c.Word(items)
            || !c.Text(b.text) || !c.Items(b.items, items, 0))
            return false;
        b.state = static_cast<BYTE>(state);
        buttons.push_back(std::move(b));
    }
    return true;
}

bool LoadMenuBarResource(HINSTANCE module, WORD id, std::vector<MenuBarButton>& buttons)
{
    const Entry* r = find(module, MAKEINTRESOURCEW(id), RT_MENUBAR);
    return r && ParseMenuBarResource(r->data, r->size, buttons);
}

}

using namespace platform;

void PlatformRegisterResources(const void* anchor, const unsigned char* directory, size_t size)
{
    auto parsed = ResourceDirectory::Parse(directory, size);
    if (!parsed)
        return; // a module whose packed block is damaged simply has no resources
    std::lock_guard<std::mutex> hold(tables().lock);
    tables().by_module.insert_or_assign(module_of(anchor), std::move(*parsed));
}

void PlatformUnregisterResources(const void* anchor)
{
    std::lock_guard<std::mutex> hold(tables().lock);
    tables().by_module.erase(module_of(anchor));
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    const Entry* r = find(module, name, type);
    if (!r)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(r));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<unsigned char*>(reinterpret_cast<const Entry*>(resource)->data);
}

LPVOID LockResource(HGLOBAL data)
{
    return data; // packed resources are read-only data of the module
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    return resource ? reinterpret_cast<const Entry*>(resource)->size : 0;
}

BOOL FreeResource(HGLOBAL)
{
    return FALSE;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR out, int size)
{
    const Entry* r = find(instance, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
    if (!r || !out) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        if (out && size > 0)
            out[0] = 0;
        return 0;
    }
    // A block holds 16 strings, each a length and that many units.
    size_t at = 0;
    for (UINT i = 0; i < id % 16; ++i) {
        if (r->size - at < 2)
            return 0;
        WORD n = static_cast<WORD>(r->data[at] | (r->data[at + 1] << 8));
        at += 2 + 2u * n;
        if (at > r->size)
            return 0;
    }
    if (r->size - at < 2)
        return 0;
    WORD length = static_cast<WORD>(r->data[at] | (r->data[at + 1] << 8));
    const auto* text = reinterpret_cast<const WCHAR*>(r->data + at + 2);
    if (length == 0 || r->size - at - 2 < 2u * length) {
        if (size > 0)
            out[0] = 0;
        return 0;
    }
    if (size == 0) {
        *reinterpret_cast<const WCHAR**>(out) = text; // read-only, not terminated
        return length;
    }
    int n = std::min<int>(length, size - 1);
    std::memcpy(out, text, static_cast<size_t>(n) * 2);
    out[n] = 0;
    return n;
}

namespace {

// The packed version resource: "YVR1", VS_FIXEDFILEINFO, the string table's language and code
// page as text, a count, then keys and values as terminated UTF-16 texts after their lengths.
constexpr size_t kVersionHeader = 4 + sizeof(VS_FIXEDFILEINFO);

const Entry* version_of(LPCWSTR path)
{
    if (!path)
        return nullptr;
    HMODULE m = ModuleFromHostPath(HostPathFromDevicePath(path));
    return m ? find(m, MAKEINTRESOURCEW(1), RT_VERSION) : nullptr;
}

}

DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    const Entry* r = version_of(path);
    if (!r) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return r->size;
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD size, LPVOID data)
{
    const Entry* r = version_of(path);
    if (!r || !data) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    std::memcpy(data, r->data, std::min<size_t>(size, r->size));
    return size >= r->size;
}

BOOL VerQueryValueW(LPCVOID data, LPCWSTR sub_block, LPVOID* value, PUINT length)
{
    if (!data || !sub_block || !value || std::memcmp(data, "YVR1", 4) != 0)
        return FALSE;
    const auto* bytes = static_cast<const BYTE*>(data);
    std::u16string block(sub_block);
    if (block == u"\\") {
        *value = const_cast<BYTE*>(bytes + 4);
        if (length)
            *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    // "\StringFileInfo\<language><code page>\<key>"
    const std::u16string prefix = u"\\StringFileInfo\\";
    if (block.size() <= prefix.size() || !EqualsIgnoringCase(block.substr(0, prefix.size()), prefix))
        return FALSE;
    std::u16string rest = block.substr(prefix.size());
    auto cut = rest.find(u'\\');
    if (cut == std::u16string::npos)
        return FALSE;
    std::u16string language = rest.substr(0, cut);
    std::u16string key = rest.substr(cut + 1);
    size_t at = kVersionHeader;
    auto text_at = [&](size_t where, std::u16string& out) {
        WORD n = static_cast<WORD>(bytes[where] | (bytes[where + 1] << 8));
        out.assign(reinterpret_cast<const char16_t*>(bytes + where + 2), n);
        return where + 2 + 2u * (n + 1u);
    };
    std::u16string packed_language;
    at = text_at(at, packed_language);
    if (!EqualsIgnoringCase(packed_language, language))
        return FALSE;
    WORD count = static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8));
    at += 2;
    for (WORD i = 0; i < count; ++i) {
        std::u16string k, v;
        at = text_at(at, k);
        size_t value_at = at;
        at = text_at(at, v);
        if (EqualsIgnoringCase(k, key)) {
            *value = const_cast<BYTE*>(bytes + value_at + 2);
            if (length)
                *length = static_cast<UINT>(v.size() + 1);
            return TRUE;
        }
    }
    return FALSE;
}
