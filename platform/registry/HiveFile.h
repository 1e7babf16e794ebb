// A hive kept in a file of the device root and shared by every process on it. Each read
// picks up another process's last write; each change is written whole to a temporary file,
// flushed and renamed over the hive, so the file is always either the old or the new hive.
#pragma once

#include "registry/Hive.h"

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>

namespace platform::registry {

class HiveFile {
public:
    explicit HiveFile(std::string path);
    ~HiveFile();
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;

    // Runs `read` on the current hive with other processes' writers held off.
    LONG Read(const std::function<LONG(const Hive&)>& read);
    // Runs `change` on the current hive; when it returns ERROR_SUCCESS and says it changed
    // something, the hive is written before any other process can read or change it.
    LONG Change(const std::function<LONG(Hive&, bool& changed)>& change);

private:
    void Refresh();
    bool Save();

    std::string m_path;
    std::mutex m_lock;
    int m_lock_fd { -1 };
    Hive m_hive;
    bool m_loaded { false };
    ino_t m_inode { 0 };
    off_t m_size { 0 };
    struct timespec m_modified { 0, 0 };
    struct timespec m_changed { 0, 0 };
};

}
