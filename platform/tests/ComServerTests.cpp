// Classes served by in-process modules: found through HKEY_CLASSES_ROOT "CLSID\{...}\InprocServer32",
// loaded on first use, unloaded when idle; and the XML document object model.
#include <DeviceTest.h>

#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"
#include "tests/modules/ComServerClass.h"

#include <windows.h>
#include <msxml.h>
#include <objbase.h>

#include <string>
#include <unistd.h>

namespace {

using testdevice::DeviceTest;

std::string test_folder()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, static_cast<size_t>(n > 0 ? n : 0));
    return path.substr(0, path.rfind('/'));
}

std::u16string class_key()
{
    WCHAR name[40];
    StringFromGUID2(CLSID_TestAnswer, name, 40);
    return u"CLSID\\" + std::u16string(name);
}

// Registers the class as a server's own registration does: the key's default value names it,
// its "InprocServer32" key's default value is the module's path.
void register_server(const std::u16string& module_path)
{
    HKEY key = nullptr, server = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, class_key().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char16_t title[] = u"Test Answer";
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(title), sizeof title), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(key, u"InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &server, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(server, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module_path.c_str()),
                             static_cast<DWORD>((module_path.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(server);
    RegCloseKey(key);
}

class ComServers : public DeviceTest {
protected:
    std::u16string module_path { platform::DevicePathFromHostPath(test_folder() + "/comserver.dll") };
};

TEST_F(ComServers, DefaultValuesOfClassKeys)
{
    register_server(module_path);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (class_key() + u"\\InprocServer32").c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR value[MAX_PATH] {};
    DWORD size = sizeof value, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string(value), module_path);
    // The default value is listed with an empty name.
    WCHAR name[8] = u"x";
    DWORD name_size = 8;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(name_size, 0u);
    EXPECT_EQ(name[0], 0);
    RegCloseKey(key);
    // The classes are their own root, not the machine's or the user's.
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, class_key().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, class_key().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    // A subkey goes first, then the class key.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, (class_key() + u"\\InprocServer32").c_str()), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, class_key().c_str()), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, class_key().c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(ComServers, CreatedThroughTheRegisteredServerAndUnloadedWhenIdle)
{
    ITestAnswer* answer = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestAnswer, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAnswer,
                               reinterpret_cast<void**>(&answer)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(answer, nullptr);
    register_server(module_path);
    EXPECT_EQ(GetModuleHandleW(u"comserver.dll"), nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_TestAnswer, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAnswer,
                               reinterpret_cast<void**>(&answer)),
              S_OK);
    LONG value = 0;
    ASSERT_EQ(answer->Value(&value), S_OK);
    EXPECT_EQ(value, 42);
    EXPECT_NE(GetModuleHandleW(u"comserver.dll"), nullptr);
    // An interface the class lacks, and aggregation, are refused by the server.
    IClassFactory* wrong = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestAnswer, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                               reinterpret_cast<void**>(&wrong)),
              E_NOINTERFACE);
    EXPECT_EQ(CoCreateInstance(CLSID_TestAnswer, answer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&wrong)),
              CLASS_E_NOAGGREGATION);
    // A live object keeps the server loaded; once it goes, the server may go.
    CoFreeUnusedLibraries();
    EXPECT_NE(GetModuleHandleW(u"comserver.dll"), nullptr);
    answer->Release();
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleW(u"comserver.dll"), nullptr);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (class_key() + u"\\InprocServer32").c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, class_key().c_str());
}

TEST_F(ComServers, BrokenRegistrationsFailCleanly)
{
    struct Row {
        const char* name;
        std::u16string path;
        HRESULT expected;
    };
    const Row rows[] = {
        { "missing file", platform::DevicePathFromHostPath(test_folder() + "/nothere.dll"), CO_E_DLLNOTFOUND },
        { "not a server", platform::DevicePathFromHostPath(test_folder() + "/plugin_a.dll"), CO_E_ERRORINDLL },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        register_server(row.path);
        IUnknown* object = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(CoCreateInstance(CLSID_TestAnswer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&object)),
                  row.expected);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(GetModuleHandleW(u"plugin_a.dll"), nullptr); // not kept loaded
}

// --- The XML document object model --------------------------------------------------------------

const char16_t kScheme[] =
    u"<?xml version=\"1.0\"?>\r\n<home>\r\n<title>Mine &amp; yours</title>\r\n<plugin clsid=\"{B9B490F7-3B5B-4d52-9E7A-507BCFED5A52}\" "
    u"name=\"Yarvo\">\r\n\t<label>\u05D0 one</label>\r\n</plugin>\r\n<plugin clsid=\"{00000000-0000-0000-0000-000000000001}\" "
    u"name=\"clock\"/>\r\n</home>\r\n";

// Owns one interface pointer.
template<typename T>
struct Held {
    T* p { nullptr };
    ~Held()
    {
        if (p)
            p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

std::u16string take(BSTR text)
{
    std::u16string out = text ? std::u16string(text, SysStringLen(text)) : u"<null>";
    SysFreeString(text);
    return out;
}

std::u16string attribute(IXMLDOMNode* node, const char16_t* name)
{
    Held<IXMLDOMNamedNodeMap> attributes;
    if (node->get_attributes(attributes.out()) != S_OK)
        return u"<no attributes>";
    BSTR wanted = SysAllocString(name);
    Held<IXMLDOMNode> item;
    HRESULT hr = attributes->getNamedItem(wanted, item.out());
    SysFreeString(wanted);
    if (hr != S_OK)
        return u"<missing>";
    VARIANT value;
    VariantInit(&value);
    if (item->get_nodeValue(&value) != S_OK || value.vt != VT_BSTR)
        return u"<not text>";
    std::u16string out(value.bstrVal);
    VariantClear(&value);
    return out;
}

class XmlDom : public DeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                   reinterpret_cast<void**>(document.out())),
                  S_OK);
    }
    Held<IXMLDOMDocument> document;
};

TEST_F(XmlDom, ReadsTheSchemeAPluginIsConfiguredBy)
{
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\scheme.xml",
                                            platform::Utf8FromWide(kScheme)));
    VARIANT path;
    VariantInit(&path);
    path.vt = VT_BSTR;
    path.bstrVal = SysAllocString(u"\\scheme.xml");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document->load(path, &loaded), S_OK);
    VariantClear(&path);
    EXPECT_EQ(loaded, VARIANT_TRUE);

    Held<IXMLDOMElement> root;
    ASSERT_EQ(document->get_documentElement(root.out()), S_OK);
    BSTR name = nullptr;
    root->get_tagName(&name);
    EXPECT_EQ(take(name), u"home");
    // The host walks the children; each plug-in element reads its own attributes.
    Held<IXMLDOMNodeList> plugins;
    BSTR query = SysAllocString(u"plugin");
    ASSERT_EQ(root->selectNodes(query, plugins.out()), S_OK);
    SysFreeString(query);
    LONG count = 0;
    plugins->get_length(&count);
    ASSERT_EQ(count, 2);
    Held<IXMLDOMNode> first, second, none;
    ASSERT_EQ(plugins->nextNode(first.out()), S_OK);
    ASSERT_EQ(plugins->nextNode(second.out()), S_OK);
    EXPECT_EQ(plugins->nextNode(none.out()), S_FALSE);
    EXPECT_EQ(none.p, nullptr);
    EXPECT_EQ(attribute(first.p, u"name"), u"Yarvo");
    EXPECT_EQ(attribute(first.p, u"clsid"), u"{B9B490F7-3B5B-4d52-9E7A-507BCFED5A52}");
    EXPECT_EQ(attribute(second.p, u"name"), u"clock");
    EXPECT_EQ(attribute(second.p, u"missing"), u"<missing>");
    BSTR text = nullptr;
    first->get_text(&text);
    EXPECT_EQ(take(text), u"\u05D0 one");
    // Entities are read, and an element has no value of its own.
    Held<IXMLDOMNode> title, title_text;
    query = SysAllocString(u"/home/title");
    ASSERT_EQ(document->selectSingleNode(query, title.out()), S_OK);
    SysFreeString(query);
    VARIANT value;
    EXPECT_EQ(title->get_nodeValue(&value), S_FALSE);
    EXPECT_EQ(value.vt, VT_NULL);
    ASSERT_EQ(title->get_firstChild(title_text.out()), S_OK);
    DOMNodeType type = NODE_INVALID;
    title_text->get_nodeType(&type);
    EXPECT_EQ(type, NODE_TEXT);
    ASSERT_EQ(title_text->get_nodeValue(&value), S_OK);
    EXPECT_EQ(std::u16string(value.bstrVal), u"Mine & yours");
    VariantClear(&value);
    // Nodes outlive the document object that made them.
    document.p->Release();
    document.p = nullptr;
    EXPECT_EQ(attribute(first.p, u"name"), u"Yarvo");
}

TEST_F(XmlDom, TextThatIsNotASchemeLeavesAnEmptyDocument)
{
    struct Row {
        const char* name;
        std::u16string text;
    };
    const Row rows[] = {
        { "unclosed", u"<home><plugin name=\"a\"></home>" },
        { "two roots", u"<a/><b/>" },
        { "no root", u"<!-- nothing -->" },
        { "empty", u"" },
        { "bad attribute", u"<home name=a/>" },
        { "text beside the root", u"<home/>stray" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BSTR good = SysAllocString(u"<home/>");
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ASSERT_EQ(document->loadXML(good, &loaded), S_OK);
        SysFreeString(good);
        BSTR text = SysAllocStringLen(row.text.data(), static_cast<UINT>(row.text.size()));
        EXPECT_EQ(document->loadXML(text, &loaded), S_FALSE);
        SysFreeString(text);
        EXPECT_EQ(loaded, VARIANT_FALSE);
        Held<IXMLDOMElement> root;
        EXPECT_EQ(document->get_documentElement(root.out()), S_FALSE);
        EXPECT_EQ(root.p, nullptr);
    }
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_BSTR;
    missing.bstrVal = SysAllocString(u"\\nothere.xml");
    VARIANT_BOOL loaded = VARIANT_TRUE;
    EXPECT_EQ(document->load(missing, &loaded), S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    VariantClear(&missing);
    BSTR bad_path = SysAllocString(u"home[");
    Held<IXMLDOMNodeList> nodes;
    EXPECT_EQ(document->selectNodes(bad_path, nodes.out()), E_INVALIDARG);
    SysFreeString(bad_path);
}

}
