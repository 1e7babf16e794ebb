// One registry hive in memory: a tree of keys holding typed values, and its file form.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::registry {

struct Value {
    std::u16string name;
    DWORD type { 0 };
    std::vector<BYTE> data;
};

// Names are compared ignoring case; values and sub-keys keep the order they were created in.
class Key {
public:
    std::u16string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> children;

    Key* Child(const std::u16string& child_name) const;
    Key& AddChild(const std::u16string& child_name);
    bool RemoveChild(const std::u16string& child_name);
    const Value* FindValue(const std::u16string& value_name) const;
    void SetValue(const std::u16string& value_name, DWORD type, const BYTE* bytes, size_t size);
    bool RemoveValue(const std::u16string& value_name);
};

class Hive {
public:
    // Reads a hive file; whatever cannot be read (a corrupt or cut file) is left out, so the
    // result is the readable part, or an empty hive.
    static Hive Parse(const std::vector<BYTE>& bytes);
    std::vector<BYTE> Serialize() const;

    Key& root() { return *m_root; }
    const Key& root() const { return *m_root; }
    // The key at a path of names ("Software\Yarvo"), or nullptr.
    Key* Find(const std::vector<std::u16string>& path) const;

    static constexpr size_t kMaxDepth = 64;
    static constexpr size_t kMaxKeyName = 255;
    static constexpr size_t kMaxValueName = 255;

private:
    std::unique_ptr<Key> m_root { std::make_unique<Key>() };
};

// Splits "A\B\\C" into its names; false if a name is too long.
bool SplitKeyPath(const WCHAR* path, std::vector<std::u16string>& out);

}
