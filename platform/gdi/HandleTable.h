// Maps the handles the program holds to the objects behind them. A handle is the object's
// address; looking up a stale or foreign handle finds nothing instead of touching freed memory.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform::gdi {

template<typename T>
class HandleTable {
public:
    void* add(std::shared_ptr<T> object)
    {
        void* handle = object.get();
        std::lock_guard lock(m_mutex);
        m_objects[handle] = std::move(object);
        return handle;
    }

    std::shared_ptr<T> find(const void* handle) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

    // The object stays alive while anyone else (a DC it is selected into) still holds it.
    std::shared_ptr<T> remove(const void* handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<const void*, std::shared_ptr<T>> m_objects;
};

}
