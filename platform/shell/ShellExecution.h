// ShellExecuteEx by kind of target, each call recorded for tests (platform_shell_test.h) and
// under the simulator's "shell" records:
// - a web address (a scheme, or "www." without one): the browser. "browser <address>".
// - a picture file (.jpg .jpeg .png .gif .bmp .tif .tiff): the picture viewer, which fails when
//   the simulator says "shell.pictures = fail". "picture <path>".
// - a ".cab" file: the cabinet installer. It only records ("installer <path>") unless the
//   simulator says "shell.installer = install"; then wceload.exe (tools/wceload.cpp) installs it
//   as a process of its own once the calling process has ended.
// - a program (".exe"): started as a process of the device root with the parameters.
//   "program <path> <process id>".
// - another existing file: "document <path>".
// A file that does not exist fails ("missing <path>"). Web addresses, pictures and documents
// are also handed to the host command in DEVICE_SHELL_OPEN ("%1" stands for the address or the
// host path of the file) when that variable is set.
#pragma once

#include <platform_shell_test.h>

#include <mutex>
#include <vector>

namespace platform::shell {

class ShellExecution {
public:
    static ShellExecution& instance();

    // The started process (programs and installers) goes to `process` when it is given.
    bool execute(const platform_test::ShellExecution& call, HANDLE* process = nullptr);
    std::vector<platform_test::ShellExecution> calls() const;
    void clear();

    // "www.x.y" without a scheme is a web address.
    static std::u16string Normalise(const std::u16string& file);

private:
    mutable std::mutex m_mutex;
    std::vector<platform_test::ShellExecution> m_calls;
};

}
