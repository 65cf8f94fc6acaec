// The hardened build proves its checks: each fault planted in a child process must be stopped, so a build that
// lost one of its flags fails here.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Handles.h"
#include "tests/hardening/PlantFault.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

struct TEnded {
    DWORD ExitCode = 0;
    std::string Output;  // what it wrote to standard output and error
};

TEnded PlantFault(const std::wstring& aKind) {
    testsupport::TempDir dir;
    const std::wstring outputName = dir.File(L"output.txt");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    rtl::UniqueFile output(CreateFileW(outputName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(output);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output.Get();
    startup.hStdError = output.Get();
    const std::wstring program = rtl::ExtractFilePath(rtl::ModuleFileName(nullptr)) + L"plant_fault.exe";
    std::wstring commandLine = L"\"" + program + L"\" " + aKind;
    PROCESS_INFORMATION process{};
    TEnded ended;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "plant_fault does not start: " << GetLastError();
        return ended;
    }
    rtl::UniqueKernelHandle child(process.hProcess), thread(process.hThread);
    // ctest's timeout guards against a child that never ends.
    WaitForSingleObject(child.Get(), INFINITE);
    GetExitCodeProcess(child.Get(), &ended.ExitCode);
    output.Reset();
    ended.Output = testsupport::ReadFileBytes(outputName).value_or("");
    return ended;
}

struct FaultCase {
    const wchar_t* Kind;
    DWORD ExitCode;
    const char* Says;  // in the child's output, "" for nothing in particular
};

class HardeningTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(HardeningTest, PlantedFaultIsStopped) {
    const FaultCase& c = GetParam();
    const TEnded ended = PlantFault(c.Kind);
    EXPECT_NE(ended.ExitCode, DWORD(kSurvived)) << "the fault went unnoticed";
    EXPECT_EQ(ended.ExitCode, c.ExitCode) << std::hex << "0x" << ended.ExitCode << ": " << ended.Output;
    EXPECT_NE(ended.Output.find(c.Says), std::string::npos) << ended.Output;
}

INSTANTIATE_TEST_SUITE_P(Faults, HardeningTest,
                         ::testing::Values(FaultCase{L"index", 3, "Assertion '__n < this->size()' failed"},
                                           FaultCase{L"overflow", DWORD(STATUS_ILLEGAL_INSTRUCTION), ""},
                                           FaultCase{L"stack", DWORD(STATUS_ILLEGAL_INSTRUCTION), ""},
                                           FaultCase{L"heap", kHeapDamageSeen, ""}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string name;
                             for (const wchar_t* p = info.param.Kind; *p; ++p) name += static_cast<char>(*p);
                             return name;
                         });

// The same operations within their bounds run to the end: what stops the faults is the fault, not the child.
TEST(Hardening, SoundOperationsRunToTheEnd) {
    const TEnded ended = PlantFault(L"sound");
    EXPECT_EQ(ended.ExitCode, DWORD(kSurvived)) << std::hex << "0x" << ended.ExitCode << ": " << ended.Output;
}

}  // namespace
