// The phone's cabinet installer, started by the shell for a ".cab" file when the simulator says
// "shell.installer = install":
//
//   wceload.exe <device path of the cabinet> [<process id>]
//
// It waits for the process that opened the cabinet to end (a program updating itself asks to
// close right after), then puts every file of the cabinet into the cabinet's folder (folders in
// the file names kept), replacing what is there, and deletes the cabinet. Every file is unpacked
// before the first is put in place, so a damaged cabinet changes nothing. Exit status 0 when
// installed, 1 when the cabinet cannot be read, 2 when a file cannot be written.
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <mspack.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A name from the cabinet as a path under `folder`; empty for a name that would leave it.
fs::path target_of(const fs::path& folder, const std::string& name)
{
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    fs::path path = fs::path(relative).lexically_normal();
    if (relative.empty() || path.is_absolute() || path.empty() || *path.begin() == ".." || path.filename().empty())
        return {};
    return folder / path;
}

void wait_for_end(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wceload <cabinet> [<process id>]\n");
        return 1;
    }
    if (argc > 2)
        wait_for_end(static_cast<pid_t>(std::atol(argv[2])));
    const std::u16string device_path = platform::WideFromUtf8(argv[1]);
    const fs::path cabinet_path = platform::HostPathFromDevicePath(device_path.c_str());
    const fs::path folder = cabinet_path.parent_path();

    mscab_decompressor* cabs = mspack_create_cab_decompressor(nullptr);
    if (!cabs)
        return 1;
    mscabd_cabinet* cabinet = cabs->open(cabs, cabinet_path.c_str());
    struct Unpacked {
        fs::path temporary;
        fs::path target;
    };
    std::vector<Unpacked> unpacked;
    int status = cabinet ? 0 : 1;
    for (mscabd_file* file = cabinet ? cabinet->files : nullptr; file && status == 0; file = file->next) {
        fs::path target = target_of(folder, file->filename);
        if (target.empty()) {
            status = 1;
            break;
        }
        std::error_code ignored;
        fs::create_directories(target.parent_path(), ignored);
        fs::path temporary = target;
        temporary += ".install";
        if (cabs->extract(cabs, file, temporary.c_str()) != MSPACK_ERR_OK) {
            status = cabs->last_error(cabs) == MSPACK_ERR_OPEN || cabs->last_error(cabs) == MSPACK_ERR_WRITE ? 2 : 1;
            fs::remove(temporary, ignored);
            break;
        }
        unpacked.push_back({ temporary, target });
    }
    if (cabinet)
        cabs->close(cabs, cabinet);
    mspack_destroy_cab_decompressor(cabs);
    std::error_code error;
    for (const auto& file : unpacked) {
        if (status == 0)
            fs::rename(file.temporary, file.target, error);
        if (status != 0 || error) {
            status = status ? status : 2;
            fs::remove(file.temporary, error);
        }
    }
    if (status == 0)
        fs::remove(cabinet_path, error);
    return status;
}
