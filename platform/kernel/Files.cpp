#include "devices/DeviceFiles.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"
#include "kernel/KernelObject.h"
#include "kernel/SyncObjects.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace platform {

namespace {

class File : public KernelObject {
public:
    File(int fd, bool can_read, bool can_write) : m_fd(fd), m_can_read(can_read), m_can_write(can_write) { }
    ~File() override { close(m_fd); }
    int fd() const { return m_fd; }
    bool can_read() const { return m_can_read; }
    bool can_write() const { return m_can_write; }

private:
    int m_fd { -1 };
    bool m_can_read { false };
    bool m_can_write { false };
};

class FindSearch : public KernelObject {
public:
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next { 0 };
};

class FileMapping : public KernelObject {
public:
    FileMapping(int fd, size_t size, bool writable) : m_fd(fd), m_size(size), m_writable(writable) { }
    // Memory shared by name: the mapping holds this process's share of the name.
    FileMapping(DeviceName name, size_t size) : m_fd(name.fd), m_size(size), m_writable(true), m_name(std::move(name)) { }
    ~FileMapping() override
    {
        if (m_name.fd >= 0)
            LeaveDeviceName(m_name);
        else
            close(m_fd);
    }
    int fd() const { return m_fd; }
    size_t size() const { return m_size; }
    bool writable() const { return m_writable; }

private:
    int m_fd { -1 };
    size_t m_size { 0 };
    bool m_writable { false };
    DeviceName m_name;
};

// A view keeps its mapping, and so a named section, alive after the mapping's handle is closed.
struct View {
    size_t length { 0 };
    std::shared_ptr<FileMapping> mapping;
};
std::mutex g_views_lock;
std::map<const void*, View>& views()
{
    static auto* m = new std::map<const void*, View>;
    return *m;
}

DWORD error_from_errno(int e)
{
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

void fail_from_errno()
{
    SetLastError(error_from_errno(errno));
}

std::string parent_of(const std::string& path)
{
    auto at = path.rfind('/');
    return at == std::string::npos || at == 0 ? "/" : path.substr(0, at);
}

bool is_folder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing file whose folder is missing too is "path not found", as on the device.
void fail_missing(const std::string& path)
{
    SetLastError(is_folder(parent_of(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
}

FILETIME filetime_from(const timespec& t)
{
    int64_t ticks = 116444736000000000LL + static_cast<int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100;
    return FILETIME { static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32) };
}

// The attributes a host file system has no bit for (hidden, system) live in an extended attribute.
constexpr const char* kStoredAttributes = "user.device.attributes";
constexpr DWORD kStoredAttributeBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

DWORD stored_attributes(const std::string& path)
{
    char text[16] = {};
    ssize_t length = getxattr(path.c_str(), kStoredAttributes, text, sizeof text - 1);
    return length > 0 ? static_cast<DWORD>(std::strtoul(text, nullptr, 16)) & kStoredAttributeBits : 0;
}

DWORD attributes_of(const std::string& path, const struct stat& st)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    DWORD a = stored_attributes(path);
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    if (!name.empty() && name[0] == '.')
        a |= FILE_ATTRIBUTE_HIDDEN; // the device's own state (.device) stays out of sight
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    if (a == 0)
        a = FILE_ATTRIBUTE_ARCHIVE;
    return a;
}

// "GPD0:", "COM1:": three letters, a digit and a colon name a device, not a file.
bool is_device_name(const WCHAR* path)
{
    auto letter = [](WCHAR c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    return letter(path[0]) && letter(path[1]) && letter(path[2]) && path[3] >= u'0' && path[3] <= u'9'
        && path[4] == u':' && path[5] == 0;
}

bool matches(const std::u16string& pattern, const std::u16string& name)
{
    if (pattern == u"*" || pattern == u"*.*")
        return true;
    std::string p;
    for (char16_t c : pattern) {
        if (c == u'[' || c == u']' || c == u'\\')
            p += '\\';
        p += Utf8FromWide(std::u16string(1, FoldCase(c)));
    }
    std::string n;
    for (char16_t c : name)
        n += Utf8FromWide(std::u16string(1, FoldCase(c)));
    return fnmatch(p.c_str(), n.c_str(), FNM_PERIOD) == 0 || fnmatch(p.c_str(), n.c_str(), 0) == 0;
}

}

}

using namespace platform;

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE)
{
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (is_device_name(path))
        return OpenDeviceFile(path);
    std::string host = HostPathFromDevicePath(path);
    bool can_read = (access & GENERIC_READ) != 0;
    bool can_write = (access & GENERIC_WRITE) != 0;
    int mode = can_write ? (can_read ? O_RDWR : O_WRONLY) : O_RDONLY;
    struct stat st;
    bool existed = stat(host.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int open_flags = O_CLOEXEC;
    switch (disposition) {
    case CREATE_NEW:
        open_flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        open_flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        open_flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        open_flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if ((open_flags & (O_CREAT | O_TRUNC)) && mode == O_RDONLY)
        mode = O_RDWR; // creating or truncating needs a writable descriptor on the host
    int fd = open(host.c_str(), mode | open_flags, (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else if (errno == ENOENT)
            fail_missing(host);
        else
            fail_from_errno();
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = AddHandle(std::make_shared<File>(fd, can_read, can_write));
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                        : ERROR_SUCCESS);
    return h;
}

HANDLE CreateFileForMappingW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes,
                             DWORD disposition, DWORD flags, HANDLE template_file)
{
    return CreateFileW(path, access, share, attributes, disposition, flags, template_file);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD read_count, LPOVERLAPPED)
{
    if (read_count)
        *read_count = 0;
    auto file = LookupHandleAs<File>(handle);
    if (!file || !file->can_read()) {
        SetLastError(file ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < size) {
        ssize_t n = read(file->fd(), p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail_from_errno();
            return FALSE;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (read_count)
        *read_count = static_cast<DWORD>(done);
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED)
{
    if (written)
        *written = 0;
    auto file = LookupHandleAs<File>(handle);
    if (!file || !file->can_write()) {
        SetLastError(file ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    size_t done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < size) {
        ssize_t n = write(file->fd(), p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail_from_errno();
            if (written)
                *written = static_cast<DWORD>(done);
            return FALSE;
        }
        done += static_cast<size_t>(n);
    }
    if (written)
        *written = static_cast<DWORD>(done);
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distance_high, DWORD method)
{
    auto file = LookupHandleAs<File>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t offset = distance_high ? (static_cast<int64_t>(*distance_high) << 32) | static_cast<uint32_t>(distance)
                                   : distance;
    int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : SEEK_SET;
    off_t at = lseek(file->fd(), offset, whence);
    if (at < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (distance_high)
        *distance_high = static_cast<LONG>(at >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(at);
}

BOOL SetEndOfFile(HANDLE handle)
{
    auto file = LookupHandleAs<File>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    off_t at = lseek(file->fd(), 0, SEEK_CUR);
    if (at < 0 || ftruncate(file->fd(), at) != 0) {
        fail_from_errno();
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    auto file = LookupHandleAs<File>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (fsync(file->fd()) != 0) {
        fail_from_errno();
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD size_high)
{
    auto file = LookupHandleAs<File>(handle);
    struct stat st;
    if (!file || fstat(file->fd(), &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    if (size_high)
        *size_high = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(st.st_size);
}

BOOL GetFileTime(HANDLE handle, LPFILETIME created, LPFILETIME accessed, LPFILETIME written)
{
    auto file = LookupHandleAs<File>(handle);
    struct stat st;
    if (!file || fstat(file->fd(), &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (created)
        *created = filetime_from(st.st_mtim);
    if (accessed)
        *accessed = filetime_from(st.st_atim);
    if (written)
        *written = filetime_from(st.st_mtim);
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    std::string host = HostPathFromDevicePath(path);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        fail_missing(host);
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributes_of(host, st);
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    std::string host = HostPathFromDevicePath(path);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        fail_missing(host);
        return FALSE;
    }
    mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~0222u) : (st.st_mode | S_IWUSR);
    chmod(host.c_str(), mode);
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(attributes & kStoredAttributeBits));
    if (attributes & kStoredAttributeBits)
        setxattr(host.c_str(), kStoredAttributes, text, std::strlen(text), 0);
    else
        removexattr(host.c_str(), kStoredAttributes);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string host = HostPathFromDevicePath(path);
    if (is_folder(host)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(host.c_str()) != 0) {
        if (errno == ENOENT)
            fail_missing(host);
        else
            fail_from_errno();
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to)
{
    std::string a = HostPathFromDevicePath(from);
    std::string b = HostPathFromDevicePath(to);
    struct stat st;
    if (lstat(a.c_str(), &st) != 0) {
        fail_missing(a);
        return FALSE;
    }
    if (lstat(b.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS); // MoveFile never replaces
        return FALSE;
    }
    if (rename(a.c_str(), b.c_str()) != 0) {
        fail_from_errno();
        return FALSE;
    }
    return TRUE;
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists)
{
    HANDLE in = CreateFileW(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return FALSE;
    HANDLE out = CreateFileW(to, GENERIC_WRITE, 0, nullptr, fail_if_exists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return FALSE;
    }
    char buffer[65536];
    DWORD n = 0;
    BOOL ok = TRUE;
    while (ok && ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0)
        ok = WriteFile(out, buffer, n, nullptr, nullptr);
    CloseHandle(in);
    CloseHandle(out);
    return ok;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string host = HostPathFromDevicePath(path);
    if (mkdir(host.c_str(), 0755) != 0) {
        if (errno == ENOENT)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            fail_from_errno();
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
    std::string host = HostPathFromDevicePath(path);
    if (host == DeviceRoot() || rmdir(host.c_str()) != 0) {
        if (errno == ENOENT)
            fail_missing(host);
        else if (errno == ENOTDIR)
            SetLastError(ERROR_DIRECTORY);
        else
            fail_from_errno();
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPathW(DWORD size, LPWSTR out)
{
    static const char16_t kTemp[] = u"\\Temp\\";
    mkdir(HostPathFromDevicePath(kTemp).c_str(), 0755);
    DWORD length = static_cast<DWORD>(std::char_traits<char16_t>::length(kTemp));
    if (!out || size <= length)
        return length + 1;
    std::copy(kTemp, kTemp + length + 1, out);
    return length;
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string whole(pattern);
    auto cut = whole.find_last_of(u"\\/");
    std::u16string folder = cut == std::u16string::npos ? u"\\" : whole.substr(0, cut + 1);
    std::u16string name = cut == std::u16string::npos ? whole : whole.substr(cut + 1);
    std::string host = HostPathFromDevicePath(folder.c_str());
    DIR* dir = opendir(host.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<FindSearch>();
    while (dirent* e = readdir(dir)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..")
            continue;
        std::u16string wide = WideFromUtf8(entry);
        if (wide.size() >= MAX_PATH || !matches(name, wide))
            continue;
        struct stat st;
        if (stat((host + "/" + entry).c_str(), &st) != 0)
            continue;
        WIN32_FIND_DATAW found {};
        found.dwFileAttributes = attributes_of(host + "/" + entry, st);
        found.ftCreationTime = filetime_from(st.st_mtim);
        found.ftLastAccessTime = filetime_from(st.st_atim);
        found.ftLastWriteTime = filetime_from(st.st_mtim);
        if (!S_ISDIR(st.st_mode)) {
            found.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
            found.nFileSizeLow = static_cast<DWORD>(st.st_size);
        }
        std::copy(wide.begin(), wide.end(), found.cFileName);
        search->entries.push_back(found);
    }
    closedir(dir);
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(search->entries.begin(), search->entries.end(), [](const auto& a, const auto& b) {
        return CompareIgnoringCase(a.cFileName, b.cFileName) < 0;
    });
    *data = search->entries[0];
    search->next = 1;
    return AddHandle(search);
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data)
{
    auto search = LookupHandleAs<FindSearch>(handle);
    if (!search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    if (!LookupHandleAs<FindSearch>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}

HANDLE CreateFileMappingW(HANDLE file_handle, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD size_high,
                          DWORD size_low, LPCWSTR name)
{
    bool writable = (protect & PAGE_READWRITE) != 0;
    uint64_t wanted = (static_cast<uint64_t>(size_high) << 32) | size_low;
    int fd = -1;
    if (file_handle == INVALID_HANDLE_VALUE || !file_handle) {
        if (wanted == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (!name || !*name) {
            fd = memfd_create("section", MFD_CLOEXEC);
            if (fd < 0 || ftruncate(fd, static_cast<off_t>(wanted)) != 0) {
                fail_from_errno();
                if (fd >= 0)
                    close(fd);
                return nullptr;
            }
            SetLastError(ERROR_SUCCESS);
            return AddHandle(std::make_shared<FileMapping>(fd, wanted, true));
        }
        // Memory shared by name between the device's processes: zero when no process holds it,
        // as on the device, where it goes with its last handle and view.
        bool existed = false;
        DeviceName joined = JoinDeviceName("section", name, existed, [wanted](int file) {
            return ftruncate(file, 0) == 0 && ftruncate(file, static_cast<off_t>(wanted)) == 0;
        });
        struct stat st;
        if (joined.fd < 0 || fstat(joined.fd, &st) != 0) {
            fail_from_errno();
            LeaveDeviceName(joined);
            return nullptr;
        }
        HANDLE h = AddHandle(std::make_shared<FileMapping>(std::move(joined), static_cast<size_t>(st.st_size)));
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return h;
    }
    auto file = LookupHandleAs<File>(file_handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    struct stat st;
    if (fstat(file->fd(), &st) != 0) {
        fail_from_errno();
        return nullptr;
    }
    uint64_t size = wanted ? wanted : static_cast<uint64_t>(st.st_size);
    if (size == 0) {
        SetLastError(ERROR_FILE_INVALID); // an empty file cannot be mapped, as on the device
        return nullptr;
    }
    if (size > static_cast<uint64_t>(st.st_size)) {
        if (!writable || !file->can_write() || ftruncate(file->fd(), static_cast<off_t>(size)) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    fd = dup(file->fd());
    if (fd < 0) {
        fail_from_errno();
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(std::make_shared<FileMapping>(fd, size, writable && file->can_write()));
}

LPVOID MapViewOfFile(HANDLE handle, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T size)
{
    auto mapping = LookupHandleAs<FileMapping>(handle);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(offset_high) << 32) | offset_low;
    if (offset >= mapping->size() || (size && size > mapping->size() - offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool write = (access & FILE_MAP_WRITE) != 0;
    if (write && !mapping->writable()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t length = size ? size : static_cast<size_t>(mapping->size() - offset);
    void* view = mmap(nullptr, length, PROT_READ | (write ? PROT_WRITE : 0), MAP_SHARED, mapping->fd(),
                      static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        fail_from_errno();
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(g_views_lock);
    views()[view] = View { length, mapping };
    return view;
}

BOOL UnmapViewOfFile(LPCVOID view)
{
    View unmapped;
    {
        std::lock_guard<std::mutex> hold(g_views_lock);
        auto it = views().find(view);
        if (it == views().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        unmapped = std::move(it->second);
        views().erase(it);
    }
    munmap(const_cast<void*>(view), unmapped.length);
    return TRUE; // the mapping goes here when its handle was closed before
}

BOOL FlushViewOfFile(LPCVOID address, SIZE_T size)
{
    std::lock_guard<std::mutex> hold(g_views_lock);
    auto it = views().upper_bound(address);
    uintptr_t at = reinterpret_cast<uintptr_t>(address);
    if (it == views().begin() || (--it, at - reinterpret_cast<uintptr_t>(it->first) >= it->second.length)) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    // From the page holding `address` to the end of the range asked for (zero: the rest of the
    // view), never past the view.
    uintptr_t base = reinterpret_cast<uintptr_t>(it->first);
    uintptr_t end = base + it->second.length;
    uintptr_t until = size && size < end - at ? at + size : end;
    uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t from = std::max(base, at / page * page);
    if (msync(reinterpret_cast<void*>(from), until - from, MS_SYNC) != 0) {
        fail_from_errno();
        return FALSE;
    }
    return TRUE;
}
