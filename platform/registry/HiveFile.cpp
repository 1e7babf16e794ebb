#include "registry/HiveFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::registry {

namespace {

bool same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class FileLock {
public:
    FileLock(int fd, int how) : m_fd(fd)
    {
        while (m_fd >= 0 && flock(m_fd, how) != 0 && errno == EINTR) { }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_UN);
    }

private:
    int m_fd { -1 };
};

bool write_all(int fd, const std::vector<BYTE>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}

HiveFile::HiveFile(std::string path) : m_path(std::move(path))
{
    m_lock_fd = open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

HiveFile::~HiveFile()
{
    if (m_lock_fd >= 0)
        close(m_lock_fd);
}

void HiveFile::Refresh()
{
    struct stat st;
    if (stat(m_path.c_str(), &st) != 0) {
        if (!m_loaded || m_inode != 0)
            m_hive = Hive();
        m_loaded = true;
        m_inode = 0;
        return;
    }
    if (m_loaded && st.st_ino == m_inode && st.st_size == m_size && same_time(st.st_mtim, m_modified)
        && same_time(st.st_ctim, m_changed))
        return;
    std::vector<BYTE> bytes;
    int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        BYTE buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                bytes.insert(bytes.end(), buffer, buffer + n);
        close(fd);
    }
    m_hive = Hive::Parse(bytes);
    m_loaded = true;
    m_inode = st.st_ino;
    m_size = st.st_size;
    m_modified = st.st_mtim;
    m_changed = st.st_ctim;
}

bool HiveFile::Save()
{
    std::string temporary = m_path + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, m_hive.Serialize()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), m_path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself must survive a power cut before the change counts as written.
    std::string folder = m_path.substr(0, m_path.rfind('/'));
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool durable = dir >= 0 && fsync(dir) == 0;
    if (dir >= 0)
        close(dir);
    if (!durable)
        return false;
    struct stat st;
    if (stat(m_path.c_str(), &st) == 0) {
        m_inode = st.st_ino;
        m_size = st.st_size;
        m_modified = st.st_mtim;
        m_changed = st.st_ctim;
    }
    return true;
}

LONG HiveFile::Read(const std::function<LONG(const Hive&)>& read)
{
    std::lock_guard<std::mutex> hold(m_lock);
    FileLock file_lock(m_lock_fd, LOCK_SH);
    Refresh();
    return read(m_hive);
}

LONG HiveFile::Change(const std::function<LONG(Hive&, bool& changed)>& change)
{
    std::lock_guard<std::mutex> hold(m_lock);
    FileLock file_lock(m_lock_fd, LOCK_EX);
    Refresh();
    bool changed = false;
    LONG result = change(m_hive, changed);
    if (result == ERROR_SUCCESS && changed && !Save()) {
        m_loaded = false; // forget the change that did not reach the disk
        m_hive = Hive();
        return ERROR_CANTWRITE;
    }
    return result;
}

}
