#include "HomePlugin.h"

#include "GlimmetModule.h"
#include "GlimmetNames.h"
#include "TodayItemPainter.h"

#include <common/GdiObject.h>
#include <common/RegistryValues.h>

#include <aygshell.h>

#include <new>

namespace {

const WideString kClassKey = u"CLSID\\" + Utf8ToWide(kGlimmetClassText);
const WideString kServerKey = kClassKey + u"\\InprocServer32";

enum HomeEvent : int { kActionKey = 1, kPaint = 2, kDataChange = 3, kColoursChange = 5 };

bool ReadExactly(IStream* stream, void* buffer, ULONG size)
{
    ULONG read = 0;
    return SUCCEEDED(stream->Read(buffer, size, &read)) && read == size;
}

bool WriteExactly(IStream* stream, const void* buffer, ULONG size)
{
    ULONG written = 0;
    return SUCCEEDED(stream->Write(buffer, size, &written)) && written == size;
}

}

std::atomic<int32_t>& HomeModuleObjectCount()
{
    static std::atomic<int32_t> count { 0 };
    return count;
}

HomePlugin::HomePlugin()
{
    ++HomeModuleObjectCount();
}

HomePlugin::~HomePlugin()
{
    SetSite(nullptr);
    SysFreeString(m_name);
    --HomeModuleObjectCount();
}

STDMETHODIMP HomePlugin::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IObjectWithSite) || IsEqualGUID(iid, IID_IHomePlugin))
        *out = static_cast<IHomePlugin*>(this);
    else if (IsEqualGUID(iid, IID_IPersist) || IsEqualGUID(iid, IID_IPersistStream))
        *out = static_cast<IPersistStream*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) HomePlugin::AddRef()
{
    return static_cast<ULONG>(++m_references);
}

STDMETHODIMP_(ULONG) HomePlugin::Release()
{
    const LONG left = --m_references;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

STDMETHODIMP HomePlugin::SetSite(IUnknown* site)
{
    m_site.Reset();
    if (!site)
        return S_OK;
    const HRESULT result = site->QueryInterface(IID_IHomePluginEnvironment2, m_site.ReceiveVoid());
    if (SUCCEEDED(result))
        SHOnPluginDataChange(&CLSID_GlimmetHomePlugin);
    return result;
}

STDMETHODIMP HomePlugin::GetSite(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return m_site ? m_site->QueryInterface(iid, out) : E_FAIL;
}

STDMETHODIMP HomePlugin::Initialize(HPLUGIN plugin, IXMLDOMNode* parameters, IXMLDOMNode*)
{
    ComPointer<IXMLDOMNamedNodeMap> attributes;
    if (!parameters || FAILED(parameters->get_attributes(attributes.Receive())) || !attributes)
        return E_FAIL;
    BSTR key = SysAllocString(u"name");
    if (!key)
        return E_OUTOFMEMORY;
    ComPointer<IXMLDOMNode> attribute;
    HRESULT result = attributes->getNamedItem(key, attribute.Receive());
    SysFreeString(key);
    if (result != S_OK || !attribute)
        return E_FAIL;
    VARIANT value;
    VariantInit(&value);
    result = attribute->get_nodeValue(&value);
    if (FAILED(result) || value.vt != VT_BSTR) {
        VariantClear(&value);
        return E_FAIL;
    }
    SysFreeString(m_name);
    // The variant's string becomes the name.
    m_name = value.bstrVal;
    m_nameLength = (SysStringLen(m_name) + 1) * sizeof(WCHAR);
    m_handle = plugin;
    return S_OK;
}

STDMETHODIMP HomePlugin::GetHeight(int* height)
{
    if (!height)
        return E_POINTER;
    *height = 2 * GetTodayItemLineHeight();
    return S_OK;
}

STDMETHODIMP HomePlugin::GetSelectability(BOOL* selectable)
{
    if (!selectable)
        return E_POINTER;
    *selectable = TRUE;
    return S_OK;
}

COLORREF HomePlugin::Colour(LPCWSTR name) const
{
    COLORREF colour = 0;
    if (m_site)
        m_site->GetColor(m_handle, name, &colour);
    return colour;
}

void HomePlugin::Paint(const PEPaint& paint)
{
    if (paint.fSelected) {
        GdiObject brush;
        brush.CreateBrush(Colour(u"COLOR_HOMEHIGHLIGHT"));
        FillRect(paint.hdc, &paint.rcDraw, brush.Brush());
    }
    PaintTodayItem(paint.hdc, paint.rcDraw, Colour(paint.fSelected ? u"COLOR_HOMEHIGHLIGHTTEXT" : u"COLOR_HOMETEXT"), false);
}

STDMETHODIMP HomePlugin::OnEvent(PluginEvent* event)
{
    if (!event)
        return S_OK;
    switch (event->idEvent) {
    case kActionKey:
        ActivateOrStartProgram();
        break;
    case kPaint:
        Paint(event->p.paint);
        break;
    case kDataChange:
    case kColoursChange:
        if (m_site)
            m_site->InvalidatePlugin(m_handle, 0);
        break;
    default:
        break;
    }
    return S_OK;
}

STDMETHODIMP HomePlugin::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_GlimmetHomePlugin;
    return S_OK;
}

STDMETHODIMP HomePlugin::IsDirty()
{
    return S_OK;
}

STDMETHODIMP HomePlugin::Load(IStream* stream)
{
    uint32_t length = 0;
    if (!stream || !ReadExactly(stream, &length, sizeof length))
        return E_FAIL;
    // A name is whole UTF-16 units ending in its terminator; anything else is not a saved plug-in.
    if (length > kMaxNameBytes || length % sizeof(WCHAR) != 0 || length == 1)
        return E_FAIL;
    BSTR name = nullptr;
    if (length) {
        name = SysAllocStringLen(nullptr, length / sizeof(WCHAR) - 1);
        if (!name)
            return E_OUTOFMEMORY;
        if (!ReadExactly(stream, name, length)) {
            SysFreeString(name);
            return E_FAIL;
        }
    }
    uint32_t handle = 0;
    if (!ReadExactly(stream, &handle, sizeof handle)) {
        SysFreeString(name);
        return E_FAIL;
    }
    SysFreeString(m_name);
    m_name = name;
    m_nameLength = length;
    m_handle = reinterpret_cast<HPLUGIN>(static_cast<uintptr_t>(handle));
    return S_OK;
}

STDMETHODIMP HomePlugin::Save(IStream* stream, BOOL)
{
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_handle));
    if (!stream || !WriteExactly(stream, &m_nameLength, sizeof m_nameLength)
        || (m_nameLength && !WriteExactly(stream, m_name, m_nameLength)) || !WriteExactly(stream, &handle, sizeof handle))
        return E_FAIL;
    return S_OK;
}

STDMETHODIMP HomePlugin::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return E_POINTER;
    size->QuadPart = 0;
    return S_OK;
}

STDMETHODIMP HomePluginFactory::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IClassFactory))
        return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) HomePluginFactory::AddRef()
{
    return static_cast<ULONG>(++m_references);
}

STDMETHODIMP_(ULONG) HomePluginFactory::Release()
{
    const LONG left = --m_references;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

STDMETHODIMP HomePluginFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // The new object's own reference goes once the asker holds its own.
    const ComPointer<HomePlugin> plugin(new (std::nothrow) HomePlugin());
    if (!plugin)
        return E_OUTOFMEMORY;
    return plugin->QueryInterface(iid, out);
}

STDMETHODIMP HomePluginFactory::LockServer(BOOL lock)
{
    HomeModuleObjectCount() += lock ? 1 : -1;
    return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(clsid, CLSID_GlimmetHomePlugin))
        return CLASS_E_CLASSNOTAVAILABLE;
    const ComPointer<HomePluginFactory> factory(new (std::nothrow) HomePluginFactory());
    if (!factory)
        return E_OUTOFMEMORY;
    return factory->QueryInterface(iid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return HomeModuleObjectCount() == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    if (!WriteRegistryValue(HKEY_CLASSES_ROOT, kClassKey, nullptr, WideString(u"Yarvo Plugin")))
        return E_FAIL;
    return WriteRegistryValue(HKEY_CLASSES_ROOT, kServerKey, nullptr, GetGlimmetModulePath()) ? S_OK : E_FAIL;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    if (RegDeleteKeyW(HKEY_CLASSES_ROOT, kServerKey.c_str()) != ERROR_SUCCESS)
        return E_FAIL;
    return RegDeleteKeyW(HKEY_CLASSES_ROOT, kClassKey.c_str()) == ERROR_SUCCESS ? S_OK : E_FAIL;
}
