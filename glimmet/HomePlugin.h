// The Smartphone home screen's plug-in class: objects that draw the same two lines as the Today
// item, act on the action key as a tap on it does, and save their name and handle to the host's
// stream; their class factory; the count of live objects and locks that keeps the library loaded.
#pragma once

#include <common/ComPointer.h>

#include <home.h>
#include <objbase.h>

#include <atomic>

// Live plug-ins and LockServer locks.
std::atomic<int32_t>& HomeModuleObjectCount();

class HomePlugin final : public IHomePlugin, public IPersistStream {
public:
    HomePlugin();
    HomePlugin(const HomePlugin&) = delete;
    HomePlugin& operator=(const HomePlugin&) = delete;

    // IUnknown, shared by both tables.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IObjectWithSite and IHomePlugin.
    STDMETHODIMP SetSite(IUnknown* site) override;
    STDMETHODIMP GetSite(REFIID iid, void** out) override;
    STDMETHODIMP Initialize(HPLUGIN plugin, IXMLDOMNode* parameters, IXMLDOMNode* defaults) override;
    STDMETHODIMP GetHeight(int* height) override;
    STDMETHODIMP GetSelectability(BOOL* selectable) override;
    STDMETHODIMP OnEvent(PluginEvent* event) override;

    // IPersistStream.
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

    // A saved name longer than this is not one this class wrote.
    static constexpr uint32_t kMaxNameBytes = 64 * 1024;

private:
    ~HomePlugin();
    void Paint(const PEPaint& paint);
    COLORREF Colour(LPCWSTR name) const;

    std::atomic<LONG> m_references { 1 };
    ComPointer<IHomePluginEnvironment2> m_site;
    BSTR m_name { nullptr };
    // The byte length of the name with its terminating character.
    uint32_t m_nameLength { 0 };
    HPLUGIN m_handle { nullptr };
};

class HomePluginFactory final : public IClassFactory {
public:
    HomePluginFactory() = default;
    HomePluginFactory(const HomePluginFactory&) = delete;
    HomePluginFactory& operator=(const HomePluginFactory&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    ~HomePluginFactory() = default;

    std::atomic<LONG> m_references { 1 };
};

// The library's COM entry points, also called by the plug-in object.
extern "C" {
HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT DllCanUnloadNow();
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}
