// An in-process COM server the tests activate through the registry: one class whose objects
// answer a number, and the count of live objects and locks that decides whether it may unload.
#include "ComServerClass.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<int> g_objects { 0 };

// Reference counting and QueryInterface for an object of one interface.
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

class Answer final : public Counted<ITestAnswer> {
public:
    Answer()
        : Counted(IID_ITestAnswer)
    {
        ++g_objects;
    }
    ~Answer() override { --g_objects; }
    STDMETHODIMP Value(LONG* value) override
    {
        *value = 42;
        return S_OK;
    }
};

class Factory final : public Counted<IClassFactory> {
public:
    Factory()
        : Counted(IID_IClassFactory)
    {
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* answer = new Answer;
        HRESULT hr = answer->QueryInterface(iid, out);
        answer->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        g_objects += lock ? 1 : -1;
        return S_OK;
    }
};

}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    *out = nullptr;
    if (!IsEqualGUID(clsid, CLSID_TestAnswer))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new Factory;
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return g_objects == 0 ? S_OK : S_FALSE;
}
