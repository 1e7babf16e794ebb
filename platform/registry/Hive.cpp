#include "registry/Hive.h"
#include "kernel/DeviceText.h"

#include <cstring>

namespace platform::registry {

namespace {

constexpr char kMagic[4] = { 'Y', 'R', 'G', '1' };

class Writer {
public:
    void u16(uint16_t v)
    {
        bytes.push_back(static_cast<BYTE>(v));
        bytes.push_back(static_cast<BYTE>(v >> 8));
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    void text(const std::u16string& s)
    {
        u16(static_cast<uint16_t>(s.size()));
        for (char16_t c : s)
            u16(c);
    }
    void key(const Key& k)
    {
        text(k.name);
        u32(static_cast<uint32_t>(k.values.size()));
        for (const auto& v : k.values) {
            text(v.name);
            u32(v.type);
            u32(static_cast<uint32_t>(v.data.size()));
            bytes.insert(bytes.end(), v.data.begin(), v.data.end());
        }
        u32(static_cast<uint32_t>(k.children.size()));
        for (const auto& c : k.children)
            key(*c);
    }
    std::vector<BYTE> bytes;
};

class Reader {
public:
    explicit Reader(const std::vector<BYTE>& b) : m_bytes(b) { }
    bool u16(uint16_t& v)
    {
        if (m_bytes.size() - m_at < 2)
            return false;
        v = static_cast<uint16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (m_bytes.size() - m_at < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(m_bytes[m_at + static_cast<size_t>(i)]) << (8 * i);
        m_at += 4;
        return true;
    }
    bool text(std::u16string& s)
    {
        uint16_t n;
        if (!u16(n) || m_bytes.size() - m_at < 2u * n)
            return false;
        s.resize(n);
        for (auto& c : s) {
            uint16_t unit = 0;
            u16(unit);
            c = unit;
        }
        return true;
    }
    bool data(std::vector<BYTE>& out, uint32_t n)
    {
        if (m_bytes.size() - m_at < n)
            return false;
        out.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + n));
        m_at += n;
        return true;
    }
    // Reads the body of a key (its name is already read) into `k`; false once the file ends
    // or turns out corrupt, keeping what was read so far.
    bool key(Key& k, size_t depth)
    {
        if (depth > Hive::kMaxDepth)
            return false;
        uint32_t value_count;
        if (!u32(value_count))
            return false;
        for (uint32_t i = 0; i < value_count; ++i) {
            Value v;
            uint32_t size;
            if (!text(v.name) || !u32(v.type) || !u32(size) || !data(v.data, size))
                return false;
            if (v.name.size() <= Hive::kMaxValueName && !k.FindValue(v.name))
                k.values.push_back(std::move(v));
        }
        uint32_t child_count;
        if (!u32(child_count))
            return false;
        for (uint32_t i = 0; i < child_count; ++i) {
            std::u16string name;
            if (!text(name))
                return false;
            bool usable = !name.empty() && name.size() <= Hive::kMaxKeyName && name.find(u'\\') == std::u16string::npos
                && !k.Child(name);
            Key scratch;
            Key& child = usable ? k.AddChild(name) : scratch;
            if (!key(child, depth + 1))
                return false;
        }
        return true;
    }
    size_t at() const { return m_at; }
    void skip(size_t n) { m_at += n; }

private:
    const std::vector<BYTE>& m_bytes;
    size_t m_at { 0 };
};

}

Key* Key::Child(const std::u16string& child_name) const
{
    for (const auto& c : children)
        if (EqualsIgnoringCase(c->name, child_name))
            return c.get();
    return nullptr;
}

Key& Key::AddChild(const std::u16string& child_name)
{
    children.push_back(std::make_unique<Key>());
    children.back()->name = child_name;
    return *children.back();
}

bool Key::RemoveChild(const std::u16string& child_name)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (EqualsIgnoringCase((*it)->name, child_name)) {
            children.erase(it);
            return true;
        }
    }
    return false;
}

const Value* Key::FindValue(const std::u16string& value_name) const
{
    for (const auto& v : values)
        if (EqualsIgnoringCase(v.name, value_name))
            return &v;
    return nullptr;
}

void Key::SetValue(const std::u16string& value_name, DWORD type, const BYTE* bytes, size_t size)
{
    for (auto& v : values) {
        if (EqualsIgnoringCase(v.name, value_name)) {
            v.type = type;
            v.data.assign(bytes, bytes + size);
            return;
        }
    }
    values.push_back(Value { value_name, type, std::vector<BYTE>(bytes, bytes + size) });
}

bool Key::RemoveValue(const std::u16string& value_name)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (EqualsIgnoringCase(it->name, value_name)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

Hive Hive::Parse(const std::vector<BYTE>& bytes)
{
    Hive hive;
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return hive;
    Reader reader(bytes);
    reader.skip(sizeof kMagic);
    std::u16string root_name;
    if (reader.text(root_name))
        reader.key(hive.root(), 0);
    return hive;
}

std::vector<BYTE> Hive::Serialize() const
{
    Writer w;
    w.bytes.assign(kMagic, kMagic + sizeof kMagic);
    w.key(*m_root);
    return std::move(w.bytes);
}

Key* Hive::Find(const std::vector<std::u16string>& path) const
{
    Key* k = m_root.get();
    for (const auto& name : path) {
        k = k->Child(name);
        if (!k)
            return nullptr;
    }
    return k;
}

bool SplitKeyPath(const WCHAR* path, std::vector<std::u16string>& out)
{
    out.clear();
    if (!path)
        return true;
    std::u16string part;
    for (const WCHAR* p = path;; ++p) {
        if (*p == u'\\' || *p == 0) {
            if (!part.empty()) {
                if (part.size() > Hive::kMaxKeyName)
                    return false;
                out.push_back(part);
            }
            part.clear();
            if (*p == 0)
                break;
        } else {
            part += *p;
        }
    }
    return out.size() <= Hive::kMaxDepth;
}

}
