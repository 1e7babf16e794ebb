#include "kernel/DeviceRoot.h"
#include "kernel/KernelObject.h"
#include "registry/HiveFile.h"

#include <sys/stat.h>

#include <map>

namespace platform::registry {

namespace {

// An open key: its hive and the path of names from the hive's root.
class OpenKey : public KernelObject {
public:
    OpenKey(int hive, std::vector<std::u16string> path) : hive(hive), path(std::move(path)) { }
    int hive { 0 };
    std::vector<std::u16string> path;
};

const char* const kHiveFiles[] = { "classes.hive", "user.hive", "system.hive", "users.hive" };

HiveFile& hive_file(int hive)
{
    static std::mutex lock;
    static auto* files = new std::map<std::string, std::unique_ptr<HiveFile>>;
    std::string folder = SystemFolder() + "/registry";
    mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + kHiveFiles[hive];
    std::lock_guard<std::mutex> hold(lock);
    auto& file = (*files)[path];
    if (!file)
        file = std::make_unique<HiveFile>(path);
    return *file;
}

// Resolves a key handle and a sub-key path to a hive and a full path.
LONG resolve(HKEY key, const WCHAR* sub_key, int& hive, std::vector<std::u16string>& path)
{
    auto value = reinterpret_cast<uintptr_t>(key);
    if (value >= 0x80000000u && value <= 0x80000003u) {
        hive = static_cast<int>(value - 0x80000000u);
        path.clear();
    } else {
        auto open = LookupHandleAs<OpenKey>(reinterpret_cast<HANDLE>(key));
        if (!open)
            return ERROR_INVALID_HANDLE;
        hive = open->hive;
        path = open->path;
    }
    std::vector<std::u16string> more;
    if (!SplitKeyPath(sub_key, more))
        return ERROR_INVALID_PARAMETER;
    path.insert(path.end(), more.begin(), more.end());
    if (path.size() > Hive::kMaxDepth)
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

// Runs `read` on the open key's node, under the hive's read lock; a key deleted meanwhile
// answers ERROR_KEY_DELETED.
template<typename Read>
LONG read_key(HKEY key, Read&& read)
{
    int hive;
    std::vector<std::u16string> path;
    if (LONG e = resolve(key, nullptr, hive, path))
        return e;
    return hive_file(hive).Read([&](const Hive& h) -> LONG {
        Key* k = h.Find(path);
        return k ? read(k) : ERROR_KEY_DELETED;
    });
}

// The same for a change, written to disk when `change` says it changed something.
template<typename Change>
LONG change_key(HKEY key, Change&& change)
{
    int hive;
    std::vector<std::u16string> path;
    if (LONG e = resolve(key, nullptr, hive, path))
        return e;
    return hive_file(hive).Change([&](Hive& h, bool& changed) -> LONG {
        Key* k = h.Find(path);
        return k ? change(k, changed) : ERROR_KEY_DELETED;
    });
}

std::u16string value_name(const WCHAR* name)
{
    return name ? std::u16string(name) : std::u16string();
}

// Copies `bytes` to a caller's buffer of *size bytes by the registry's rules.
LONG deliver(const std::vector<BYTE>& bytes, LPBYTE data, LPDWORD size)
{
    DWORD need = static_cast<DWORD>(bytes.size());
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!data) {
        *size = need;
        return ERROR_SUCCESS;
    }
    if (*size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    std::copy(bytes.begin(), bytes.end(), data);
    *size = need;
    return ERROR_SUCCESS;
}

}

}

using namespace platform;
using namespace platform::registry;

LONG RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    int hive;
    std::vector<std::u16string> path;
    if (LONG e = resolve(key, sub_key, hive, path))
        return e;
    LONG e = hive_file(hive).Read([&](const Hive& h) -> LONG {
        return h.Find(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (e == ERROR_SUCCESS)
        *result = reinterpret_cast<HKEY>(AddHandle(std::make_shared<OpenKey>(hive, path)));
    return e;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    int hive;
    std::vector<std::u16string> path;
    if (LONG e = resolve(key, sub_key, hive, path))
        return e;
    bool created = false;
    LONG e = hive_file(hive).Change([&](Hive& h, bool& changed) -> LONG {
        Key* k = &h.root();
        for (const auto& name : path) {
            Key* next = k->Child(name);
            if (!next) {
                next = &k->AddChild(name);
                created = true;
            }
            k = next;
        }
        changed = created;
        return ERROR_SUCCESS;
    });
    if (e != ERROR_SUCCESS)
        return e;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = reinterpret_cast<HKEY>(AddHandle(std::make_shared<OpenKey>(hive, path)));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    auto value = reinterpret_cast<uintptr_t>(key);
    if (value >= 0x80000000u && value <= 0x80000003u)
        return ERROR_SUCCESS;
    if (!LookupHandleAs<OpenKey>(reinterpret_cast<HANDLE>(key)))
        return ERROR_INVALID_HANDLE;
    RemoveHandle(reinterpret_cast<HANDLE>(key));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    return read_key(key, [&](const Key* k) -> LONG {
        const Value* v = k->FindValue(value_name(name));
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = v->type;
        return deliver(v->data, data, size);
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if ((!data && size) || value_name(name).size() > Hive::kMaxValueName)
        return ERROR_INVALID_PARAMETER;
    return change_key(key, [&](Key* k, bool& changed) -> LONG {
        k->SetValue(value_name(name), type, data, size);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name)
{
    return change_key(key, [&](Key* k, bool& changed) -> LONG {
        changed = k->RemoveValue(value_name(name));
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR sub_key)
{
    // Without a name there is no sub-key to delete; the open key itself is never taken.
    std::vector<std::u16string> named;
    if (!SplitKeyPath(sub_key, named) || named.empty())
        return ERROR_INVALID_PARAMETER;
    int hive;
    std::vector<std::u16string> path;
    if (LONG e = resolve(key, sub_key, hive, path))
        return e;
    if (path.empty())
        return ERROR_ACCESS_DENIED; // a hive's root stays
    return hive_file(hive).Change([&](Hive& h, bool& changed) -> LONG {
        std::vector<std::u16string> parent(path.begin(), path.end() - 1);
        Key* k = h.Find(parent);
        changed = k && k->RemoveChild(path.back());
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD size)
{
    if (!name || !name_size)
        return ERROR_INVALID_PARAMETER;
    return read_key(key, [&](const Key* k) -> LONG {
        if (index >= k->values.size())
            return ERROR_NO_MORE_ITEMS;
        const Value& v = k->values[index];
        if (*name_size <= v.name.size())
            return ERROR_MORE_DATA;
        std::copy(v.name.begin(), v.name.end(), name);
        name[v.name.size()] = 0;
        *name_size = static_cast<DWORD>(v.name.size());
        if (type)
            *type = v.type;
        return deliver(v.data, data, size);
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD, LPWSTR key_class,
                   LPDWORD class_size, PFILETIME last_write)
{
    if (!name || !name_size)
        return ERROR_INVALID_PARAMETER;
    return read_key(key, [&](const Key* k) -> LONG {
        if (index >= k->children.size())
            return ERROR_NO_MORE_ITEMS;
        const std::u16string& child = k->children[index]->name;
        if (*name_size <= child.size())
            return ERROR_MORE_DATA;
        std::copy(child.begin(), child.end(), name);
        name[child.size()] = 0;
        *name_size = static_cast<DWORD>(child.size());
        if (key_class && class_size && *class_size)
            key_class[0] = 0;
        if (class_size)
            *class_size = 0;
        if (last_write)
            *last_write = FILETIME {};
        return ERROR_SUCCESS;
    });
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR key_class, LPDWORD class_size, LPDWORD, LPDWORD sub_keys,
                      LPDWORD max_sub_key_length, LPDWORD max_class_length, LPDWORD values,
                      LPDWORD max_value_name_length, LPDWORD max_value_length, LPDWORD, PFILETIME last_write)
{
    return read_key(key, [&](const Key* k) -> LONG {
        DWORD longest_key = 0, longest_name = 0, longest_value = 0;
        for (const auto& c : k->children)
            longest_key = std::max(longest_key, static_cast<DWORD>(c->name.size()));
        for (const auto& v : k->values) {
            longest_name = std::max(longest_name, static_cast<DWORD>(v.name.size()));
            longest_value = std::max(longest_value, static_cast<DWORD>(v.data.size()));
        }
        if (key_class && class_size && *class_size)
            key_class[0] = 0;
        if (class_size)
            *class_size = 0;
        if (sub_keys)
            *sub_keys = static_cast<DWORD>(k->children.size());
        if (max_sub_key_length)
            *max_sub_key_length = longest_key;
        if (max_class_length)
            *max_class_length = 0;
        if (values)
            *values = static_cast<DWORD>(k->values.size());
        if (max_value_name_length)
            *max_value_name_length = longest_name;
        if (max_value_length)
            *max_value_length = longest_value;
        if (last_write)
            *last_write = FILETIME {};
        return ERROR_SUCCESS;
    });
}

LONG RegFlushKey(HKEY)
{
    return ERROR_SUCCESS; // every change is already on disk
}
