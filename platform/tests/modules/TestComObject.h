// Reference counting, QueryInterface and a class factory for the test modules' COM objects.
#pragma once

#include <objbase.h>

#include <atomic>

namespace testcom {

// An object of one interface.
template<typename Interface>
class Counted : public Interface {
public:
    explicit Counted(const IID& iid)
        : m_iid(iid)
    {
    }
    virtual ~Counted() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, m_iid))
            return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    const IID& m_iid;
    std::atomic<ULONG> m_references { 1 };
};

// Makes `Object`s; its locks count in `locks`, which the module's DllCanUnloadNow reads.
template<typename Object>
class ClassFactory final : public Counted<IClassFactory> {
public:
    explicit ClassFactory(std::atomic<int>& locks)
        : Counted(IID_IClassFactory)
        , m_locks(locks)
    {
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* object = new Object;
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        m_locks += lock ? 1 : -1;
        return S_OK;
    }

    // The factory for `clsid` when it is the module's `served` class, as DllGetClassObject answers.
    static HRESULT Get(REFCLSID clsid, REFCLSID served, REFIID iid, void** out, std::atomic<int>& locks)
    {
        *out = nullptr;
        if (!IsEqualGUID(clsid, served))
            return CLASS_E_CLASSNOTAVAILABLE;
        auto* factory = new ClassFactory(locks);
        HRESULT hr = factory->QueryInterface(iid, out);
        factory->Release();
        return hr;
    }

private:
    std::atomic<int>& m_locks;
};

}
