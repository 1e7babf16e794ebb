#include <DeviceTest.h>

#include "HostSyncCalls.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

using testdevice::DeviceTest;

std::string read_host(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DevicePaths : public DeviceTest { };

TEST_F(DevicePaths, MapIntoTheRoot)
{
    std::filesystem::create_directories(root + "/Program Files/Yarvo");
    struct Case {
        const char16_t* device;
        std::string host; // relative to the root unless absolute
    };
    const Case cases[] = {
        { u"\\My Documents\\a.txt", "/My Documents/a.txt" },
        { u"My Documents\\a.txt", "/My Documents/a.txt" },
        { u"\\My Documents//a.txt", "/My Documents/a.txt" },
        { u"////", "" },
        { u"\\..\\..\\etc\\passwd", "/etc/passwd" },
        { u"\\a\\.\\b\\..\\c", "/a/c" },
        { u"\\program files\\YARVO\\x.dll", "/Program Files/Yarvo/x.dll" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::HostPathFromDevicePath(c.device), root + c.host) << platform::Utf8FromWide(c.device);
    EXPECT_EQ(platform::HostPathFromDevicePath(u"\\\\?\\usr\\lib"), "/usr/lib");
}

TEST_F(DevicePaths, HostPathsComeBackAsDevicePaths)
{
    EXPECT_EQ(platform::DevicePathFromHostPath(root + "/Program Files/Yarvo/Yarvo.exe"), u"\\Program Files\\Yarvo\\Yarvo.exe");
    std::u16string outside = platform::DevicePathFromHostPath("/usr/lib/x.so");
    EXPECT_EQ(outside, u"\\\\?\\usr\\lib\\x.so");
    EXPECT_EQ(platform::HostPathFromDevicePath(outside.c_str()), "/usr/lib/x.so");
}

class Files : public DeviceTest { };

TEST_F(Files, CreateDispositions)
{
    struct Case {
        const char* name;
        DWORD disposition;
        bool exists;
        bool succeeds;
        DWORD error;
        std::string content_after;
    };
    const Case cases[] = {
        { "create new, absent", CREATE_NEW, false, true, ERROR_SUCCESS, "" },
        { "create new, present", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old" },
        { "create always, absent", CREATE_ALWAYS, false, true, ERROR_SUCCESS, "" },
        { "create always, present", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "" },
        { "open existing, absent", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "" },
        { "open existing, present", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old" },
        { "open always, absent", OPEN_ALWAYS, false, true, ERROR_SUCCESS, "" },
        { "open always, present", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old" },
        { "truncate existing, present", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, "" },
        { "truncate existing, absent", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string host = platform::HostPathFromDevicePath(u"\\f.txt");
        std::filesystem::remove(host);
        if (c.exists)
            testdevice::WriteHostFile(host, "old");
        HANDLE h = CreateFileW(u"\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD error = GetLastError();
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.succeeds);
        EXPECT_EQ(error, c.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_NE(h, nullptr);
            CloseHandle(h);
        }
        if (c.succeeds || c.exists) {
            EXPECT_EQ(read_host(host), c.content_after);
        }
    }
}

TEST_F(Files, MissingFolderIsPathNotFound)
{
    EXPECT_EQ(CreateFileW(u"\\nowhere\\f.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(CreateFileW(u"\\nowhere\\f.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, WriteSeekReadRoundTrip)
{
    HANDLE h = CreateFileW(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "world");
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u); // end of file is success with nothing read
    EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    CloseHandle(h);

    HANDLE ro = CreateFileW(u"\\data.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(WriteFile(ro, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(ro);
    EXPECT_FALSE(CloseHandle(ro));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, FoldersDeleteAndMove)
{
    EXPECT_TRUE(CreateDirectoryW(u"\\Work", nullptr));
    EXPECT_FALSE(CreateDirectoryW(u"\\Work", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(u"\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(u"\\Work") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);

    testdevice::WriteHostFile(platform::HostPathFromDevicePath(u"\\Work\\a.txt"), "a");
    testdevice::WriteHostFile(platform::HostPathFromDevicePath(u"\\Work\\b.txt"), "b");
    EXPECT_FALSE(MoveFileW(u"\\Work\\a.txt", u"\\Work\\b.txt")); // never replaces
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileW(u"\\Work\\a.txt", u"\\c.txt"));
    EXPECT_EQ(read_host(root + "/c.txt"), "a");
    EXPECT_TRUE(DeleteFileW(u"\\c.txt"));
    EXPECT_FALSE(DeleteFileW(u"\\c.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(u"\\c.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(RemoveDirectoryW(u"\\Work"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(DeleteFileW(u"\\Work\\b.txt"));
    EXPECT_TRUE(RemoveDirectoryW(u"\\Work"));
}

// DeleteFile names one file: no name, a folder or a file that is not there deletes nothing.
TEST_F(Files, DeleteFileOfEachKindOfName)
{
    struct Case {
        const char16_t* name;
        BOOL deleted;
        DWORD error;
    };
    const Case cases[] = {
        { nullptr, FALSE, ERROR_PATH_NOT_FOUND },
        { u"", FALSE, ERROR_PATH_NOT_FOUND },
        { u"\\Work", FALSE, ERROR_ACCESS_DENIED },
        { u"\\gone.txt", FALSE, ERROR_FILE_NOT_FOUND },
        { u"\\nowhere\\gone.txt", FALSE, ERROR_PATH_NOT_FOUND },
        { u"\\Work\\kept.txt", TRUE, 0 },
    };
    ASSERT_TRUE(CreateDirectoryW(u"\\Work", nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "null");
        testdevice::WriteHostFile(platform::HostPathFromDevicePath(u"\\Work\\kept.txt"), "k");
        testdevice::WriteHostFile(platform::HostPathFromDevicePath(u"\\top.txt"), "t");
        SetLastError(0);
        EXPECT_EQ(DeleteFileW(c.name), c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(GetFileAttributesW(u"\\Work\\kept.txt") == INVALID_FILE_ATTRIBUTES, bool(c.deleted));
        EXPECT_EQ(read_host(root + "/top.txt"), "t") << "nothing else goes";
    }
    DeleteFileW(u"\\top.txt");
    EXPECT_TRUE(RemoveDirectoryW(u"\\Work"));
}

TEST_F(Files, HiddenAndSystemAttributesStayWithTheFile)
{
    testdevice::WriteHostFile(root + "/secret.txt", "x");
    EXPECT_EQ(GetFileAttributesW(u"\\secret.txt"), FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(SetFileAttributesW(u"\\secret.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesW(u"\\secret.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW(u"\\secret.*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    FindClose(search);
    ASSERT_TRUE(SetFileAttributesW(u"\\secret.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"\\secret.txt"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(Files, FindListsMatchesInNameOrder)
{
    for (const char* name : { "0809.lang", "b.txt", "0409.LANG", ".hidden.lang", "A.lang" })
        testdevice::WriteHostFile(root + "/Program Files/Yarvo/" + name, "x");
    std::filesystem::create_directories(root + "/Program Files/Yarvo/sub");

    struct Case {
        const char16_t* pattern;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        { u"\\Program Files\\Yarvo\\*.lang", { u".hidden.lang", u"0409.LANG", u"0809.lang", u"A.lang" } },
        { u"\\Program Files\\Yarvo\\*", { u".hidden.lang", u"0409.LANG", u"0809.lang", u"A.lang", u"b.txt", u"sub" } },
        { u"\\Program Files\\Yarvo\\?.txt", { u"b.txt" } },
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> found;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(c.pattern, &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        do {
            found.push_back(data.cFileName);
            bool hidden = data.cFileName[0] == u'.';
            EXPECT_EQ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0, hidden);
            EXPECT_EQ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, found.back() == u"sub");
        } while (FindNextFileW(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        EXPECT_EQ(found, c.names);
    }
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(u"\\Program Files\\Yarvo\\*.dll", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(u"\\Nowhere\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, TempPathIsAnExistingDeviceFolder)
{
    WCHAR path[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, path);
    EXPECT_EQ(std::u16string(path, n), u"\\Temp\\");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Temp"));
    EXPECT_EQ(GetTempPathW(3, path), n + 1); // too small: the size needed
}

TEST_F(Files, MappingReadsTheFileAndRefusesAnEmptyOne)
{
    testdevice::WriteHostFile(platform::HostPathFromDevicePath(u"\\lang.txt"), "phrase=text");
    testdevice::WriteHostFile(platform::HostPathFromDevicePath(u"\\empty.txt"), "");
    HANDLE file = CreateFileForMappingW(u"\\lang.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, 11), "phrase=text");
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    CloseHandle(mapping);
    CloseHandle(file);

    HANDLE empty = CreateFileForMappingW(u"\\empty.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    CloseHandle(empty);
}

// A view lies inside its mapping, however large the size asked for; a flush covers the range
// asked for, from the page that holds its first byte, and nothing outside the view.
TEST_F(Files, ViewsStayInsideTheirMappingAndFlushWhereAsked)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(3 * page),
                                        u"ViewRanges");
    ASSERT_NE(mapping, nullptr);
    struct MapCase {
        size_t offset;
        SIZE_T size;
        bool maps;
    };
    const MapCase maps[] = {
        { 0, 0, true }, { 0, 3 * page, true }, { page, 2 * page, true }, { page, 2 * page + 1, false },
        { 3 * page, 0, false }, { page, SIZE_MAX - page + 1, false }, { page, SIZE_MAX, false },
        { 2 * page, SIZE_MAX - page, false },
    };
    for (const auto& c : maps) {
        SetLastError(0);
        void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, static_cast<DWORD>(c.offset), c.size);
        EXPECT_EQ(view != nullptr, c.maps) << c.offset << " + " << c.size;
        if (view)
            UnmapViewOfFile(view);
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.offset << " + " << c.size;
    }

    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    const auto start = reinterpret_cast<uintptr_t>(view);
    struct FlushCase {
        size_t at;
        SIZE_T size;
        host_sync::Range flushed;
    };
    const FlushCase flushes[] = {
        { page + 10, 20, { start + page, 30 } },
        { 5, 0, { start, 3 * page } },
        { 2 * page + 100, 0, { start + 2 * page, page } },
        { 2 * page + 100, 10 * page, { start + 2 * page, page } },
        { 0, 1, { start, 1 } },
    };
    host_sync::Scope sync;
    for (const auto& c : flushes) {
        EXPECT_TRUE(FlushViewOfFile(view + c.at, c.size)) << c.at;
        ASSERT_FALSE(sync.flushed().empty());
        EXPECT_EQ(sync.flushed().back(), c.flushed) << c.at << " + " << c.size;
    }
    size_t calls = sync.flushed().size();
    EXPECT_FALSE(FlushViewOfFile(view + 3 * page, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    EXPECT_EQ(sync.flushed().size(), calls);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

// A flush the disk refuses is reported, not taken for done.
TEST_F(Files, FlushingAFileReportsTheDisksRefusal)
{
    HANDLE file = CreateFileW(u"\\flushed.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "data", 4, &written, nullptr));
    EXPECT_TRUE(FlushFileBuffers(file));
    {
        host_sync::Scope sync(host_sync::Failing::Files);
        SetLastError(0);
        EXPECT_FALSE(FlushFileBuffers(file));
        EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    CloseHandle(file);
}

TEST_F(Files, NamedSectionIsSharedAndZeroedOnCreation)
{
    HANDLE a = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 536, u"GlimmetData");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* first = static_cast<unsigned char*>(MapViewOfFile(a, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[100], 0);
    first[100] = 42;
    HANDLE b = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 536, u"GlimmetData");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    auto* second = static_cast<unsigned char*>(MapViewOfFile(b, FILE_MAP_WRITE, 0, 0, 0));
    EXPECT_EQ(second[100], 42);
    // A view outlives its mapping's handle, and keeps the section.
    CloseHandle(a);
    CloseHandle(b);
    UnmapViewOfFile(first);
    EXPECT_EQ(second[100], 42);
    HANDLE c = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 536, u"GlimmetData");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(c);
    // Gone with the last view: the next one starts at zero.
    UnmapViewOfFile(second);
    HANDLE d = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 536, u"GlimmetData");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* fresh = static_cast<unsigned char*>(MapViewOfFile(d, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh[100], 0);
    UnmapViewOfFile(fresh);
    CloseHandle(d);
}

// The child maps the section, writes into it, says so with a file and waits to be killed.
const testdevice::ChildAction g_section_child("hold section", [] {
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 536, u"GlimmetData");
    auto* data = mapping ? static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (!data)
        return 2;
    data[0] = 1;
    data[532] = 0x5A;
    testdevice::WriteDeviceFile(u"\\section-ready", "yes");
    for (;;)
        pause();
});

bool wait_for_device_file(const WCHAR* path)
{
    for (int i = 0; i < 6000 && testdevice::ReadDeviceFile(path) == "<missing>"; ++i)
        usleep(10000);
    return testdevice::ReadDeviceFile(path) != "<missing>";
}

// The section lives while either process maps it, and goes with the last, even one that was killed.
TEST_F(Files, NamedSectionOutlivesAKilledWriterOnlyWhileMapped)
{
    int pid = testdevice::StartChild("hold section");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_device_file(u"\\section-ready"));
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 536, u"GlimmetData");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    auto* data = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[532], 0x5A);
    testdevice::KillChild(pid);
    EXPECT_EQ(data[0], 1) << "still mapped here after the writer's abnormal end";
    UnmapViewOfFile(data);
    CloseHandle(mapping);

    DeleteFileW(u"\\section-ready");
    pid = testdevice::StartChild("hold section");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_device_file(u"\\section-ready"));
    testdevice::KillChild(pid);
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 536, u"GlimmetData");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "nobody maps it after the kill";
    data = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[532], 0);
    UnmapViewOfFile(data);
    CloseHandle(mapping);
}

TEST_F(Files, CRuntimeOpensDevicePaths)
{
    CreateDirectoryW(u"\\Temp", nullptr);
    FILE* f = fopen("\\Temp\\narrow.user", "wb");
    ASSERT_NE(f, nullptr);
    fputs("narrow", f);
    fclose(f);
    EXPECT_EQ(read_host(root + "/Temp/narrow.user"), "narrow");

    FILE* w = _wfopen(u"\\Temp\\narrow.user", u"rb");
    ASSERT_NE(w, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(fread(buffer, 1, sizeof buffer, w), 6u);
    fclose(w);
    EXPECT_EQ(std::string(buffer), "narrow");
    EXPECT_EQ(remove("\\Temp\\narrow.user"), 0);
    EXPECT_FALSE(std::filesystem::exists(root + "/Temp/narrow.user"));

    // Host paths pass through untouched.
    std::string host = root + "/host.txt";
    FILE* h = fopen(host.c_str(), "wb");
    ASSERT_NE(h, nullptr);
    fclose(h);
    EXPECT_TRUE(std::filesystem::exists(host));
}

}
