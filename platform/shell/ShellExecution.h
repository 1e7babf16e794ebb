// ShellExecuteEx: every call is recorded for tests; a web address or file is handed to the
// host command in DEVICE_SHELL_OPEN ("%1" stands for the address or the host path of the file)
// when that variable is set.
#pragma once

#include <platform_shell_test.h>

#include <mutex>
#include <vector>

namespace platform::shell {

class ShellExecution {
public:
    static ShellExecution& instance();

    bool execute(const platform_test::ShellExecution& call);
    std::vector<platform_test::ShellExecution> calls() const;
    void clear();

    // "www.x.y" without a scheme is a web address.
    static std::u16string Normalise(const std::u16string& file);

private:
    mutable std::mutex m_mutex;
    std::vector<platform_test::ShellExecution> m_calls;
};

}
