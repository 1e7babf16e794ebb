// Resources a test registers for a module, packed into the directory block the platform reads
// from a module (the layout in platform/kernel/ResourceDirectory.h), as the resource packer does.
#pragma once

#include <windows.h>
#include <platform/ModuleRegistration.h>

#include <cstring>
#include <string>
#include <vector>

namespace testdevice {

class ResourceBlock {
public:
    // A type or name is its text when one is given, else its number.
    void Add(WORD type_id, const char16_t* type_name, WORD name_id, const char16_t* name_name, const unsigned char* data,
             size_t size)
    {
        m_entries.push_back({ type_id, type_name ? type_name : u"", name_id, name_name ? name_name : u"",
                              std::vector<unsigned char>(data, data + size) });
    }

    // Registers the block for the module `anchor` lies in; the block stays with this object.
    void Register(const void* anchor)
    {
        Pack();
        PlatformRegisterResources(anchor, m_block.data(), m_block.size());
    }

private:
    struct Entry {
        WORD type_id;
        std::u16string type_name;
        WORD name_id;
        std::u16string name_name;
        std::vector<unsigned char> data;
    };

    void Put(size_t at, uint32_t value, size_t bytes)
    {
        for (size_t i = 0; i < bytes; ++i)
            m_block[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    uint32_t Append(const unsigned char* data, size_t size, size_t align)
    {
        while (m_block.size() % align)
            m_block.push_back(0);
        auto at = static_cast<uint32_t>(m_block.size());
        m_block.insert(m_block.end(), data, data + size);
        return at;
    }
    uint32_t AppendText(const std::u16string& text)
    {
        if (text.empty())
            return 0;
        std::vector<unsigned char> counted { static_cast<unsigned char>(text.size()), static_cast<unsigned char>(text.size() >> 8) };
        for (char16_t c : text) {
            counted.push_back(static_cast<unsigned char>(c));
            counted.push_back(static_cast<unsigned char>(c >> 8));
        }
        return Append(counted.data(), counted.size(), 2);
    }
    void Pack()
    {
        m_block.assign(8 + 20 * m_entries.size(), 0);
        std::memcpy(m_block.data(), "YRS1", 4);
        Put(4, static_cast<uint32_t>(m_entries.size()), 4);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            size_t at = 8 + 20 * i;
            Put(at, e.type_id, 2);
            Put(at + 2, e.name_id, 2);
            Put(at + 4, AppendText(e.type_name), 4);
            Put(at + 8, AppendText(e.name_name), 4);
            Put(at + 12, Append(e.data.data(), e.data.size(), 4), 4);
            Put(at + 16, static_cast<uint32_t>(e.data.size()), 4);
        }
    }

    std::vector<Entry> m_entries;
    std::vector<unsigned char> m_block;
};

}
