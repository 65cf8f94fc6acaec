#include "tests/support/ChildProcess.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace testsupport {

TChildProcess::TChildProcess(const std::wstring& aProgram, const std::wstring& aArguments) {
    const std::wstring path = rtl::ExtractFilePath(rtl::ModuleFileName(nullptr)) + aProgram;
    std::wstring commandLine = L"\"" + path + L"\" " + aArguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &pi))
        rtl::RaiseLastOSError(L"CreateProcess " + path);
    CloseHandle(pi.hThread);
    process_.Reset(pi.hProcess);
}

TChildProcess::~TChildProcess() { Kill(); }

std::optional<DWORD> TChildProcess::ExitCode() const {
    DWORD code = 0;
    if (WaitForSingleObject(process_.Get(), 0) != WAIT_OBJECT_0 || !GetExitCodeProcess(process_.Get(), &code))
        return std::nullopt;
    return code;
}

void TChildProcess::Kill() noexcept {
    if (WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.Get(), 0xDEAD);
        WaitForSingleObject(process_.Get(), 5000);
    }
}

}  // namespace testsupport
