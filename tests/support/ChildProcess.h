#pragma once
// A program beside the test programs, started as a process of its own; the test goes on meanwhile and
// asks whether it has ended. One still running when this object goes is ended.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/rtl/Handles.h"

namespace testsupport {

class TChildProcess {
public:
    // aProgram is the file name beside this test program; aArguments follow it on the command line.
    // Its output goes where this program's goes. Raises when it cannot be started.
    TChildProcess(const std::wstring& aProgram, const std::wstring& aArguments);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Its exit code once it has ended; none while it runs.
    std::optional<DWORD> ExitCode() const;
    void Kill() noexcept;

private:
    rtl::UniqueKernelHandle process_;
};

}  // namespace testsupport
