// Holds one reference to a reference-counted object of the COM kind (AddRef and Release) and
// gives it back when the holder goes; a copy holds a reference of its own.
#pragma once

#include <utility>

template <class T>
class ComPointer {
public:
    ComPointer() = default;
    // Takes over a reference the caller holds; null holds nothing.
    explicit ComPointer(T* adopted) : m_object(adopted) { }
    ComPointer(const ComPointer& other) : m_object(AddReference(other.m_object)) { }
    ComPointer(ComPointer&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) { }
    ComPointer& operator=(const ComPointer& other)
    {
        Reset(AddReference(other.m_object));
        return *this;
    }
    ComPointer& operator=(ComPointer&& other) noexcept
    {
        Reset(std::exchange(other.m_object, nullptr));
        return *this;
    }
    ~ComPointer() { Reset(); }

    // A reference of its own to an object the caller only borrows; null holds nothing.
    static ComPointer Share(T* borrowed) { return ComPointer(AddReference(borrowed)); }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Holds the reference given and releases the one held before.
    void Reset(T* adopted = nullptr)
    {
        if (T* old = std::exchange(m_object, adopted))
            old->Release();
    }
    // Releases what is held and gives the slot an out-parameter fills with a new reference.
    T** Receive()
    {
        Reset();
        return &m_object;
    }
    // The same slot for calls that fill a void** (QueryInterface).
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
    // Gives the reference to the caller.
    T* Release() { return std::exchange(m_object, nullptr); }

private:
    static T* AddReference(T* object)
    {
        if (object)
            object->AddRef();
        return object;
    }

    T* m_object { nullptr };
};
