// glimmet.dll on a Smartphone: its class registered with the phone, its element put into a copy of
// the current home-screen scheme and taken out again, and the class's objects as COM sees them.
#include "GlimmetFixture.h"

#include "../../connection/tests/StandInHome.h"

#include <home.h>
#include <platform_shell_test.h>

namespace {

using glimmettest::BroadcastListener;
using glimmettest::GlimmetTest;
using glimmettest::ReadRegistryText;

const std::u16string kClassKey = u"CLSID\\{B9B490F7-3B5B-4d52-9E7A-507BCFED5A52}";
const std::string kElement = "\t<plugin clsid=\"{B9B490F7-3B5B-4d52-9E7A-507BCFED5A52}\" name=\"Yarvo\">\r\n\t</plugin>\r\n";
const std::string kScheme = "<?xml version=\"1.0\"?>\r\n<home>\r\n\t<title>Default</title>\r\n\t<default font-face=\"Tahoma\"/>\r\n</home>\r\n";
constexpr const WCHAR* kOriginal = u"\\Windows\\default.home.xml";
constexpr const WCHAR* kFirstCopy = u"\\Application Data\\Home\\Yarvo.home.xml";
constexpr const WCHAR* kSecondCopy = u"\\Application Data\\Home\\Yarvo2.home.xml";
DEFINE_GUID(CLSID_Glimmet, 0xB9B490F7, 0x3B5B, 0x4D52, 0x9E, 0x7A, 0x50, 0x7B, 0xCF, 0xED, 0x5A, 0x52);

void SelectScheme(const WCHAR* value, const WCHAR* path)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string text = path;
    RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * 2));
    RegCloseKey(key);
}

std::u16string CurrentScheme()
{
    return ReadRegistryText(HKEY_CURRENT_USER, u"ControlPanel\\Home", u"Scheme");
}

class SmartphoneTest : public GlimmetTest {
protected:
    void SetUp() override
    {
        GlimmetTest::SetUp();
        CreateDirectoryW(u"\\Windows", nullptr);
        CreateDirectoryW(u"\\Application Data", nullptr);
        CreateDirectoryW(u"\\Application Data\\Home", nullptr);
        ASSERT_TRUE(testdevice::WriteDeviceFile(kOriginal, kScheme));
        SelectScheme(u"Scheme", kOriginal);
    }

    void Enable(bool on)
    {
        QV_SetSettingLong("Core/Glimmet", on ? 1 : 0);
        QV_EventRaise("glimmet.enabled", nullptr);
    }

    testdevice::ScreenScope screen { 240, 320, 96, u"SmartPhone" };
};

TEST_F(SmartphoneTest, TheOptionPutsThePluginIntoACopyOfTheSchemeAndTakesItOutAgain)
{
    BroadcastListener listener;
    LoadAndStart();
    EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), 0);

    Enable(true);
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, kClassKey, nullptr), u"Yarvo Plugin");
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, kClassKey + u"\\InprocServer32", nullptr), u"\\Program Files\\Yarvo\\glimmet.dll");
    EXPECT_EQ(CurrentScheme(), kFirstCopy);
    const std::string installed = testdevice::ReadDeviceFile(kFirstCopy);
    EXPECT_EQ(installed, "<?xml version=\"1.0\"?>\r\n<home>\r\n\t<title>Default (Yarvo)</title>\r\n\t<default font-face=\"Tahoma\"/>\r\n"
                         + kElement + "</home>\r\n");
    EXPECT_EQ(testdevice::ReadDeviceFile(kOriginal), kScheme) << "the scheme read is never changed";
    EXPECT_EQ(listener.HomeChanges(), 1);

    // The next start finds it in the scheme.
    QV_PluginStopAll();
    QV_PluginStartAll();
    EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), 1);

    // Taken out: the first scheme again, under the other name.
    Enable(false);
    EXPECT_EQ(CurrentScheme(), kSecondCopy);
    EXPECT_EQ(testdevice::ReadDeviceFile(kSecondCopy), kScheme);
    EXPECT_EQ(testdevice::ReadDeviceFile(kFirstCopy), installed);

    // And in again: back to the first name, never the file just read.
    Enable(true);
    EXPECT_EQ(CurrentScheme(), kFirstCopy);
    EXPECT_EQ(testdevice::ReadDeviceFile(kFirstCopy), installed);

    // Uninstalling takes it out and unregisters the class.
    QV_EventRaise(kEventUninstall, nullptr);
    EXPECT_EQ(CurrentScheme(), kSecondCopy);
    EXPECT_EQ(testdevice::ReadDeviceFile(kSecondCopy), kScheme);
    EXPECT_EQ(ReadRegistryText(HKEY_CLASSES_ROOT, kClassKey, nullptr), u"<missing>");
}

TEST_F(SmartphoneTest, ASchemeItCannotChangeStaysSelected)
{
    LoadAndStart();
    // No "</home>": nothing to put the element before. The user hears so, and the option is off.
    ASSERT_TRUE(testdevice::WriteDeviceFile(kOriginal, "<home><title>Odd</title>"));
    std::u16string told;
    ModalScript script;
    script.Then([&] {
        if (!platform_test::MessageBoxWindow())
            return false;
        told = platform_test::MessageBoxText();
        return platform_test::AnswerMessageBox(IDOK);
    });
    Enable(true);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(told, Utf8ToWide(QV_GetPhrase("home screen item not added")));
    EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), 0);
    EXPECT_EQ(CurrentScheme(), kOriginal);
    // Unreadable, with a fail-safe scheme to fall back on.
    SelectScheme(u"Scheme", u"\\Windows\\missing.home.xml");
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\Windows\\failsafe.home.xml", kScheme));
    SelectScheme(u"SchemeFailSafe", u"\\Windows\\failsafe.home.xml");
    Enable(true);
    EXPECT_EQ(CurrentScheme(), kFirstCopy);
    // Removing from a scheme without the element writes nothing.
    SelectScheme(u"Scheme", kOriginal);
    ASSERT_TRUE(testdevice::WriteDeviceFile(kOriginal, kScheme));
    Enable(false);
    EXPECT_EQ(CurrentScheme(), kOriginal);
}

class HomeClassTest : public GlimmetTest {
protected:
    IClassFactory* Factory()
    {
        auto getClassObject = Export<HRESULT (*)(REFCLSID, REFIID, void**)>(u"DllGetClassObject");
        EXPECT_NE(getClassObject, nullptr);
        IClassFactory* factory = nullptr;
        EXPECT_EQ(getClassObject(CLSID_Glimmet, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        return factory;
    }
    HRESULT CanUnload() { return Export<HRESULT (*)()>(u"DllCanUnloadNow")(); }
};

TEST_F(HomeClassTest, FactoryMakesPluginsAndLocksKeepTheLibrary)
{
    auto getClassObject = Export<HRESULT (*)(REFCLSID, REFIID, void**)>(u"DllGetClassObject");
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(IID_IStream, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);

    IClassFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    IUnknown* outer = factory;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IHomePlugin, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(CanUnload(), S_OK) << "a refused object is gone again";

    IHomePlugin* plugin = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IHomePlugin, reinterpret_cast<void**>(&plugin)), S_OK);
    EXPECT_EQ(CanUnload(), S_FALSE);
    BOOL selectable = FALSE;
    EXPECT_EQ(plugin->GetSelectability(&selectable), S_OK);
    EXPECT_TRUE(selectable);
    int height = 0;
    EXPECT_EQ(plugin->GetHeight(&height), S_OK);
    EXPECT_GT(height, 10);
    IPersistStream* persist = nullptr;
    ASSERT_EQ(plugin->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID clsid {};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, CLSID_Glimmet));
    EXPECT_EQ(persist->IsDirty(), S_OK);
    persist->Release();
    plugin->Release();
    EXPECT_EQ(CanUnload(), S_OK);

    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(CanUnload(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(CanUnload(), S_OK);
    factory->Release();
}

TEST_F(HomeClassTest, ASavedPluginLoadsAndSavesTheSameStream)
{
    IClassFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    IPersistStream* first = nullptr;
    IPersistStream* second = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPersistStream, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPersistStream, reinterpret_cast<void**>(&second)), S_OK);

    // A stream as the home screen keeps it: the name "Yarvo" and the handle 7.
    std::string saved;
    const uint32_t length = 12;
    saved.append(reinterpret_cast<const char*>(&length), 4);
    for (char16_t c : std::u16string(u"Yarvo"))
        saved.append(reinterpret_cast<const char*>(&c), 2);
    saved.append(2, '\0');
    const uint32_t handle = 7;
    saved.append(reinterpret_cast<const char*>(&handle), 4);

    IStream* in = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &in), S_OK);
    ULONG written = 0;
    in->Write(saved.data(), static_cast<ULONG>(saved.size()), &written);
    LARGE_INTEGER start {};
    in->Seek(start, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(first->Load(in), S_OK);
    in->Release();

    IStream* out = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &out), S_OK);
    EXPECT_EQ(first->Save(out, TRUE), S_OK);
    out->Seek(start, STREAM_SEEK_SET, nullptr);
    std::string again(saved.size() + 8, '\0');
    ULONG read = 0;
    out->Read(again.data(), static_cast<ULONG>(again.size()), &read);
    again.resize(read);
    EXPECT_EQ(again, saved);

    // A stream that announces an odd or huge name is not loaded.
    for (uint32_t bad : { 3u, 0x7FFFFFFEu }) {
        IStream* broken = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &broken), S_OK);
        broken->Write(&bad, 4, &written);
        broken->Write("ab", 2, &written);
        broken->Seek(start, STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(second->Load(broken), E_FAIL) << bad;
        broken->Release();
    }
    out->Release();
    first->Release();
    second->Release();
    factory->Release();
}

}
