// What a message box costs the stand-in host: kvhost's export of a plan whose sheets all fail
// (each one box, read and closed by the host's watcher), against boxes that are closed as soon as
// they are up and nothing else (a box's own creation and destruction).
//   bench_message_boxes PLUGIN [FOLDER]   (FOLDER: where the files go, default: the current folder)
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "host/HostCommands.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int kBoxes = 300;

void WritePlan(const std::wstring& aPath) {
    std::string plan = R"({"sheets": [)";
    for (int i = 0; i < kBoxes; ++i)
        plan += std::string(i ? "," : "") +
                R"({"width": 1000, "height": 1000, "material": {"name": "F", "kind": "mk2D", "thickness": 400},
                    "panes": [{"width": 10, "height": 10, "name": "P", "x": 0, "y": 0, "angle": 450}]})";
    plan += "]}";
    rtl::UniqueFile f(CreateFileW(aPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (!f || !WriteFile(f.Get(), plan.data(), static_cast<DWORD>(plan.size()), &written, nullptr))
        rtl::RaiseLastOSError(aPath);
}

HHOOK closer = nullptr;

LRESULT CALLBACK CloseWhenUp(int aCode, WPARAM aWParam, LPARAM aLParam) {
    if (aCode == HCBT_ACTIVATE) PostMessageW(reinterpret_cast<HWND>(aWParam), WM_COMMAND, IDOK, 0);
    return CallNextHookEx(closer, aCode, aWParam, aLParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_message_boxes PLUGIN [FOLDER]\n", stderr);
        return 2;
    }
    const std::wstring folder = argc > 2 ? std::wstring(argv[2]) + L"\\" : std::wstring();
    return RunBench([&] {
        WritePlan(folder + L"bench-failing.json");
        std::string out;
        const double start = Now();
        const int code = kvhost::RunCommand(kvhost::ParseCommandLine({L"export", argv[1], folder + L"bench-failing.json",
                                                                      folder + L"bench-failing.xml", L"--lang", L"1033"}),
                                            out);
        const double exported = Now() - start;
        if (code != 0 || out.find("Sheet " + std::to_string(kBoxes) + ": failed") == std::string::npos)
            throw rtl::Exception(L"the export did not report every sheet");

        closer = SetWindowsHookExW(WH_CBT, &CloseWhenUp, nullptr, GetCurrentThreadId());
        const double own = Now();
        for (int i = 0; i < kBoxes; ++i) MessageBoxW(nullptr, L"Sheet could not be exported", L"Torvel", MB_OK | MB_ICONERROR);
        const double bare = Now() - own;
        UnhookWindowsHookEx(closer);

        std::printf("kvhost export of %d sheets that all fail: %.1f ms, %.2f ms a box\n", kBoxes, exported * 1000,
                    exported * 1000 / kBoxes);
        std::printf("a box closed as soon as it is up, nothing else: %.2f ms a box\n", bare * 1000 / kBoxes);
        std::printf("ratio: %.2f\n", exported / bare);
    });
}
