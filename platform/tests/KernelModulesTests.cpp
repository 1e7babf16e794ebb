#include <DeviceTest.h>

#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"
#include "kernel/MenuBarResource.h"
#include "kernel/ResourceDirectory.h"
#include "GdiCanvas.h"

#include <imagehlp.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using testdevice::DeviceTest;

using InstanceProc = HINSTANCE (*)();

std::string test_folder()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, static_cast<size_t>(n > 0 ? n : 0));
    return path.substr(0, path.rfind('/'));
}

std::vector<BYTE> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<BYTE> resource_bytes(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return std::vector<BYTE>(data, data + SizeofResource(module, found));
}

class Modules : public DeviceTest { };

TEST_F(Modules, LoadedByFileNameWithItsOwnInstance)
{
    HMODULE a = LoadLibraryW(u"plugin_a.dll"); // the program's folder is searched
    ASSERT_NE(a, nullptr);
    HMODULE b = LoadLibraryW(u"PLUGIN_B.DLL");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    auto instance_a = reinterpret_cast<InstanceProc>(GetProcAddress(a, "TestModuleInstance"));
    auto instance_b = reinterpret_cast<InstanceProc>(GetProcAddressW(b, u"TestModuleInstance"));
    ASSERT_NE(instance_a, nullptr);
    ASSERT_NE(instance_b, nullptr);
    EXPECT_NE(reinterpret_cast<void*>(instance_a), reinterpret_cast<void*>(instance_b)); // each module's own export
    EXPECT_EQ(instance_a(), a); // the entry point was told the module's own handle
    EXPECT_EQ(instance_b(), b);
    EXPECT_EQ(GetProcAddress(a, "PluginLoad"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(a, "GetTickCount"), nullptr); // imports are not the module's exports

    EXPECT_EQ(GetModuleHandleW(u"plugin_a.dll"), a);
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(a, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(platform::HostPathFromDevicePath(path), test_folder() + "/plugin_a.dll");

    // Loading again gives the same module, and its entry point is not run twice.
    HMODULE again = LoadLibraryW(u"plugin_a.dll");
    EXPECT_EQ(again, a);
    auto attached = reinterpret_cast<int (*)()>(GetProcAddress(a, "TestModuleAttachCount"));
    EXPECT_EQ(attached(), 1);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));
}

// The loader appends ".dll" to a name without an extension and drops a final dot; case does not matter.
TEST_F(Modules, NamesWithoutAnExtensionMeanADll)
{
    HMODULE a = LoadLibraryW(u"plugin_a");
    ASSERT_NE(a, nullptr);
    struct Row {
        const char16_t* name;
        bool found;
    };
    for (const Row& row : { Row { u"plugin_a", true }, Row { u"PLUGIN_A", true }, Row { u"plugin_a.dll", true },
                            Row { u"Plugin_A.DLL", true }, Row { u"plugin_a.", false }, Row { u"plugin_a.exe", false },
                            Row { u"plugin", false } }) {
        SCOPED_TRACE(platform::Utf8FromWide(row.name));
        EXPECT_EQ(GetModuleHandleW(row.name), row.found ? a : nullptr);
    }
    EXPECT_EQ(LoadLibraryW(u"plugin_b."), nullptr); // no extension at all: a file the folder lacks
    EXPECT_EQ(GetModuleHandleW(u"aygshell"), LoadLibraryW(u"coredll"));
    EXPECT_TRUE(FreeLibrary(a));
}

TEST_F(Modules, LoadedByDevicePathAndRefusedByItsEntryPoint)
{
    std::u16string device = platform::DevicePathFromHostPath(test_folder() + "/plugin_b.dll");
    HMODULE b = LoadLibraryW(device.c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(GetProcAddress(b, "TestModuleInstance"), nullptr);
    FreeLibrary(b);

    EXPECT_EQ(LoadLibraryW(u"plugin_refuses.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(LoadLibraryW(u"nothere.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(Modules, SystemLibraryNamesAreThePlatform)
{
    HMODULE core = LoadLibraryW(u"coredll.dll");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"aygshell.dll"), core);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(core, "GetTickCount")), reinterpret_cast<void*>(&GetTickCount));
    EXPECT_EQ(GetProcAddress(core, "SHNoSuchFunction"), nullptr);
    EXPECT_TRUE(FreeLibrary(core));
}

TEST_F(Modules, ProgramIsTheNullModule)
{
    HMODULE program = GetModuleHandleW(nullptr);
    MEMORY_BASIC_INFORMATION info;
    ASSERT_EQ(VirtualQuery(reinterpret_cast<const void*>(&test_folder), &info, sizeof info), sizeof info);
    EXPECT_EQ(info.AllocationBase, program);
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    EXPECT_EQ(platform::HostPathFromDevicePath(path), test_folder() + "/platform_tests");
    WCHAR tiny[4];
    EXPECT_EQ(GetModuleFileNameW(nullptr, tiny, 4), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(tiny[3], 0);
}

class Resources : public DeviceTest {
protected:
    void SetUp() override
    {
        a = LoadLibraryW(u"plugin_a.dll");
        b = LoadLibraryW(u"plugin_b.dll");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
    void TearDown() override
    {
        FreeLibrary(a);
        FreeLibrary(b);
    }
    HMODULE a = nullptr;
    HMODULE b = nullptr;
};

TEST_F(Resources, FoundByIdInEachModule)
{
    std::string source = std::string(YARVO_SOURCE_DIR) + "/platform/tests/modules/";
    struct Case {
        HMODULE* module;
        const char* strip;
        std::vector<int> icon_sizes; // of icon group 103
        const char16_t* string_113;
    };
    const Case cases[] = {
        { &a, "strip_a.png", { 16, 32 }, u"ok" },
        { &b, "strip_b.png", { 16 }, u"okay" },
    };
    for (const auto& c : cases) {
        HMODULE m = *c.module;
        EXPECT_EQ(resource_bytes(m, MAKEINTRESOURCEW(104), u"GIF"), file_bytes(source + c.strip)) << c.strip;
        EXPECT_EQ(resource_bytes(m, MAKEINTRESOURCEW(104), u"gif"), file_bytes(source + c.strip));

        std::vector<BYTE> group = resource_bytes(m, MAKEINTRESOURCEW(103), RT_GROUP_ICON);
        ASSERT_GE(group.size(), 6u);
        WORD count = static_cast<WORD>(group[4] | (group[5] << 8));
        ASSERT_EQ(count, c.icon_sizes.size());
        ASSERT_EQ(group.size(), 6u + 14u * count);
        for (WORD i = 0; i < count; ++i) {
            const BYTE* entry = group.data() + 6 + 14 * i;
            EXPECT_EQ(entry[0], c.icon_sizes[i]);
            DWORD bytes = entry[8] | (entry[9] << 8) | (entry[10] << 16) | (static_cast<DWORD>(entry[11]) << 24);
            WORD id = static_cast<WORD>(entry[12] | (entry[13] << 8));
            std::vector<BYTE> image = resource_bytes(m, MAKEINTRESOURCEW(id), RT_ICON);
            ASSERT_EQ(image.size(), bytes);
            EXPECT_EQ(image[0], 40); // a BITMAPINFOHEADER
        }
        WCHAR text[16];
        EXPECT_EQ(LoadStringW(m, 113, text, 16), static_cast<int>(std::u16string(c.string_113).size()));
        EXPECT_EQ(std::u16string(text), c.string_113);
    }
    EXPECT_EQ(FindResourceW(b, MAKEINTRESOURCEW(105), u"GIF"), nullptr);
    EXPECT_EQ(FindResourceW(b, MAKEINTRESOURCEW(104), RT_RCDATA), nullptr);
}

TEST_F(Resources, NamedIconsAndStringTables)
{
    EXPECT_FALSE(resource_bytes(a, u"CONTACT_ONLINE", RT_GROUP_ICON).empty());
    EXPECT_EQ(resource_bytes(a, u"contact_online", RT_GROUP_ICON), resource_bytes(a, u"CONTACT_ONLINE", RT_GROUP_ICON));
    EXPECT_EQ(resource_bytes(a, u"#103", RT_GROUP_ICON), resource_bytes(a, MAKEINTRESOURCEW(103), RT_GROUP_ICON));
    EXPECT_TRUE(resource_bytes(b, u"CONTACT_ONLINE", RT_GROUP_ICON).empty());

    WCHAR text[8];
    EXPECT_EQ(LoadStringW(a, 40, text, 8), 5);
    EXPECT_EQ(LoadStringW(a, 40, text, 3), 2);
    EXPECT_EQ(std::u16string(text), u"fo");
    EXPECT_EQ(LoadStringW(a, 41, text, 8), 0); // empty entry of a block that exists
    EXPECT_EQ(LoadStringW(a, 500, text, 8), 0);
    const WCHAR* direct = nullptr;
    EXPECT_EQ(LoadStringW(a, 114, reinterpret_cast<LPWSTR>(&direct), 0), 6);
    EXPECT_EQ(std::u16string(direct, 6), u"cancel");
}

TEST_F(Resources, MenuBarWithPopups)
{
    std::vector<platform::MenuBarButton> buttons;
    ASSERT_TRUE(platform::LoadMenuBarResource(a, 101, buttons));
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].command, 1);
    EXPECT_EQ(buttons[0].string_id, 113);
    EXPECT_EQ(buttons[0].text, u"ok");
    EXPECT_EQ(buttons[0].state, TBSTATE_ENABLED);
    EXPECT_TRUE(buttons[0].items.empty());
    // A hidden button is in the bar all the same.
    EXPECT_EQ(buttons[2].command, 2);
    EXPECT_EQ(buttons[2].text, u"cancel");
    EXPECT_EQ(buttons[2].state, TBSTATE_ENABLED | TBSTATE_HIDDEN);
    EXPECT_EQ(buttons[1].text, u"menu");
    EXPECT_EQ(buttons[1].command, 103); // a soft key with a menu still names itself to its owner
    ASSERT_EQ(buttons[1].items.size(), 3u);
    EXPECT_EQ(buttons[1].items[0].id, 100);
    EXPECT_EQ(buttons[1].items[0].text, u"Open");
    EXPECT_EQ(buttons[1].items[1].flags, platform::MenuBarItem::kSeparator);
    EXPECT_EQ(buttons[1].items[2].flags, platform::MenuBarItem::kPopup);
    ASSERT_EQ(buttons[1].items[2].items.size(), 1u);
    EXPECT_EQ(buttons[1].items[2].items[0].text, u"Deeper");
    EXPECT_FALSE(platform::LoadMenuBarResource(b, 101, buttons));

    std::vector<BYTE> packed = resource_bytes(a, MAKEINTRESOURCEW(101), RT_MENUBAR);
    for (size_t cut = 0; cut < packed.size(); ++cut) // a cut resource is refused, never overrun
        EXPECT_FALSE(platform::ParseMenuBarResource(packed.data(), cut, buttons)) << cut;
}

TEST_F(Resources, VersionOfAModuleFile)
{
    std::u16string path = platform::DevicePathFromHostPath(test_folder() + "/plugin_a.dll");
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\080904b0\\ProductVersion", &value, &length));
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), u"1.2.3");
    EXPECT_EQ(length, 6u);
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
    std::u16string other = platform::DevicePathFromHostPath(test_folder() + "/plugin_b.dll");
    EXPECT_EQ(GetFileVersionInfoSizeW(other.c_str(), &handle), 0u);
}

}

namespace {

// Which of red and green fills most of an icon drawn at its own size.
char dominant_colour(HICON icon, int size)
{
    GdiCanvas canvas(size, size);
    canvas.clear(RGB(255, 255, 255));
    DrawIconEx(canvas.dc(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    int red = 0, green = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            COLORREF c = canvas.at(x, y);
            red += GetRValue(c) > 150 && GetGValue(c) < 100;
            green += GetGValue(c) > 150 && GetRValue(c) < 100;
        }
    return red > size * size / 4 ? 'r' : green > size * size / 4 ? 'g' : '?';
}

SIZE icon_size(HICON icon)
{
    ICONINFO info {};
    if (!GetIconInfo(icon, &info))
        return {};
    BITMAP bm {};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return { bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2 };
}

class ModuleFiles : public DeviceTest {
protected:
    std::u16string plugin_a { platform::DevicePathFromHostPath(test_folder() + "/plugin_a.dll") };
};

TEST_F(ModuleFiles, IconsAreReadFromTheFileWithoutLoadingIt)
{
    ASSERT_EQ(GetModuleHandleW(u"plugin_a.dll"), nullptr);
    EXPECT_EQ(ExtractIconExW(plugin_a.c_str(), -1, nullptr, nullptr, 0), 4u);
    // Named groups come before numbered ones, names in order, numbers ascending: "ALERT" (red),
    // "CONTACT_ONLINE" (green), 103 (red), 120 (green), whatever order the module lists them in.
    struct Row {
        int index;
        UINT count;
        UINT read;
        std::string colours;
    };
    const Row rows[] = {
        { 0, 1, 1, "r" }, { 1, 1, 1, "g" }, { 2, 1, 1, "r" }, { 3, 1, 1, "g" }, { 0, 4, 4, "rgrg" },
        { 1, 2, 2, "gr" }, { 3, 2, 1, "g-" }, { 4, 1, 0, "-" },
        { -103, 1, 1, "r" }, // a negative index is the group's id
        { -120, 1, 1, "g" }, { -104, 1, 0, "-" },
    };
    int large_size = GetSystemMetrics(SM_CXICON);
    int small_size = GetSystemMetrics(SM_CXSMICON);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        HICON large[4];
        HICON small[4];
        std::fill(std::begin(large), std::end(large), reinterpret_cast<HICON>(1));
        std::fill(std::begin(small), std::end(small), reinterpret_cast<HICON>(1));
        EXPECT_EQ(ExtractIconExW(plugin_a.c_str(), row.index, large, small, row.count), row.read);
        for (UINT i = 0; i < row.count; ++i) {
            if (row.colours[i] == '-') {
                EXPECT_EQ(large[i], nullptr);
                EXPECT_EQ(small[i], nullptr);
                continue;
            }
            ASSERT_NE(large[i], nullptr);
            ASSERT_NE(small[i], nullptr);
            EXPECT_EQ(icon_size(large[i]).cx, large_size);
            EXPECT_EQ(icon_size(small[i]).cx, small_size);
            EXPECT_EQ(dominant_colour(large[i], large_size), row.colours[i]);
            EXPECT_EQ(dominant_colour(small[i], small_size), row.colours[i]);
            DestroyIcon(large[i]);
            DestroyIcon(small[i]);
        }
    }
    // Only the large icon when only it is asked for.
    HICON only = nullptr;
    EXPECT_EQ(ExtractIconExW(plugin_a.c_str(), 0, &only, nullptr, 1), 1u);
    ASSERT_NE(only, nullptr);
    DestroyIcon(only);
    EXPECT_EQ(GetModuleHandleW(u"plugin_a.dll"), nullptr);
}

TEST_F(ModuleFiles, DirectoryInTheFileIsTheOneTheModuleRegisters)
{
    std::vector<BYTE> file = file_bytes(test_folder() + "/plugin_a.dll");
    auto where = platform::ResourceDirectory::FindInFile(file.data(), file.size());
    ASSERT_TRUE(where.has_value());
    auto directory = platform::ResourceDirectory::Parse(file.data() + where->first, where->second);
    ASSERT_TRUE(directory.has_value());
    HMODULE a = LoadLibraryW(u"plugin_a.dll");
    for (const auto& e : directory->entries()) {
        LPCWSTR type = e.type_name.empty() ? MAKEINTRESOURCEW(e.type_id) : e.type_name.c_str();
        LPCWSTR name = e.name_name.empty() ? MAKEINTRESOURCEW(e.name_id) : e.name_name.c_str();
        EXPECT_EQ(resource_bytes(a, name, type), std::vector<BYTE>(e.data, e.data + e.size));
    }
    FreeLibrary(a);
    // A cut block is refused, never read past its end.
    std::vector<BYTE> block(file.begin() + static_cast<ptrdiff_t>(where->first),
                            file.begin() + static_cast<ptrdiff_t>(where->first + where->second));
    for (size_t cut = 0; cut < block.size(); cut += 7) {
        std::vector<BYTE> part(block.begin(), block.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_FALSE(platform::ResourceDirectory::Parse(part.data(), part.size()).has_value()) << cut;
    }
    for (size_t cut = 0; cut < where->first; cut += 97) // a cut file loses its section table
        EXPECT_FALSE(platform::ResourceDirectory::FindInFile(file.data(), cut).has_value()) << cut;
}

TEST_F(ModuleFiles, FilesWithoutIconsGiveNone)
{
    std::u16string icon_file = platform::DevicePathFromHostPath(std::string(YARVO_SOURCE_DIR) + "/platform/tests/modules/red.ico");
    const std::u16string files[] = {
        platform::DevicePathFromHostPath(test_folder() + "/plugin_refuses.dll"), // no resources
        icon_file,                                                              // not a module
        u"\\nothere.dll",
    };
    for (const auto& file : files) {
        SCOPED_TRACE(platform::Utf8FromWide(file));
        HICON large = reinterpret_cast<HICON>(1);
        EXPECT_EQ(ExtractIconExW(file.c_str(), 0, &large, nullptr, 1), 0u);
        EXPECT_EQ(large, nullptr);
        EXPECT_EQ(ExtractIconExW(file.c_str(), -1, nullptr, nullptr, 0), 0u);
    }
}

// An image file's header as a device's module file begins: the DOS header pointing at the
// signature, then the file header with its link time.
std::string image_header(const char* signature, uint32_t stamp)
{
    std::string bytes(64 + 4 + 20, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[60] = 64;
    std::memcpy(&bytes[64], signature, 4);
    std::memcpy(&bytes[64 + 4 + 4], &stamp, 4);
    return bytes;
}

// MapAndLoad reads the link time from a device's image file and from a module the build linked,
// whose header lies in its own section; anything else is refused with the reason.
TEST_F(ModuleFiles, ImageHeadersGiveTheLinkTime)
{
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\stamped.dll", image_header("PE\0\0", 1700000000)));
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\nosignature.dll", image_header("NE\0\0", 1700000000)));
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\short.dll", "MZ"));
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\elf.dll", std::string("\x7F" "ELF", 4) + std::string(60, '\1')));
    const std::string built = test_folder() + "/plugin_a.dll";
    const auto written = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(std::filesystem::last_write_time(built)).time_since_epoch()).count();
    struct Case {
        std::string path; // device path, UTF-8
        DWORD error;      // 0: read
        uint32_t stamp;   // 0: any time up to the file's own
    };
    const Case cases[] = {
        { "\\stamped.dll", 0, 1700000000 },
        { platform::Utf8FromWide(platform::DevicePathFromHostPath(built)), 0, 0 },
        { "\\nosignature.dll", ERROR_BAD_FORMAT, 0 },
        { "\\short.dll", ERROR_BAD_FORMAT, 0 },
        { "\\elf.dll", ERROR_BAD_FORMAT, 0 },
        { "\\missing.dll", ERROR_FILE_NOT_FOUND, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LOADED_IMAGE image {};
        SetLastError(0);
        const BOOL read = MapAndLoad(c.path.c_str(), nullptr, &image, FALSE, TRUE);
        if (c.error) {
            EXPECT_FALSE(read);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(image.FileHeader->Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
        EXPECT_EQ(std::string(image.ModuleName), c.path);
        ASSERT_GE(image.SizeOfImage, 64u);
        EXPECT_EQ(std::memcmp(image.MappedAddress, "MZ", 2), 0);
        const uint32_t stamp = image.FileHeader->FileHeader.TimeDateStamp;
        if (c.stamp) {
            EXPECT_EQ(stamp, c.stamp);
        } else {
            EXPECT_GT(stamp, 0u) << "the build stamps every link";
            EXPECT_LE(static_cast<long long>(stamp), written + 1) << "no later than the file the link wrote";
        }
        EXPECT_TRUE(UnMapAndLoad(&image));
        EXPECT_FALSE(UnMapAndLoad(&image)) << "freed once";
    }
}

TEST_F(ModuleFiles, ExportsFoundByOrdinal)
{
    HMODULE a = LoadLibraryW(u"plugin_a.dll");
    HMODULE b = LoadLibraryW(u"plugin_b.dll");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetProcAddressW(a, MAKEINTRESOURCEW(7)), GetProcAddress(a, "TestModuleInstance"));
    EXPECT_EQ(GetProcAddressW(a, MAKEINTRESOURCEW(240)), GetProcAddress(a, "TestModuleAttachCount"));
    EXPECT_NE(GetProcAddressW(a, MAKEINTRESOURCEW(240)), nullptr);
    EXPECT_EQ(GetProcAddressW(a, MAKEINTRESOURCEW(8)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddressW(b, MAKEINTRESOURCEW(7)), nullptr); // a module without ordinals
    FreeLibrary(a);
    FreeLibrary(b);
}

}
