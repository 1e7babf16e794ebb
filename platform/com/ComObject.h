// Reference counting and interface lookup shared by the layer's COM objects.
#pragma once

#include <win/com.h>

#include <atomic>
#include <initializer_list>
#include <utility>

namespace platform::com {

// `Interfaces` lists the interfaces the object answers to, with the IID of each.
template<typename Derived>
class ComObject {
public:
    virtual ~ComObject() = default;

protected:
    ULONG add_ref() { return ++m_references; }
    ULONG release()
    {
        ULONG left = --m_references;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }
    HRESULT query(REFIID iid, void** out, std::initializer_list<std::pair<const IID*, void*>> interfaces)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        for (auto [id, pointer] : interfaces)
            if (IsEqualGUID(iid, *id)) {
                *out = pointer;
                add_ref();
                return S_OK;
            }
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> m_references { 1 };
};

}
