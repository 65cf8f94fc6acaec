// The plug-in's start as a host sees it (load, KvpInitializeV2 with Initialize, Finalize, unload),
// against the load and unload of a library of the same toolchain with nothing in it.
//   bench_plugin_start PLUGIN TRIVIAL
// Prints the median of many starts in this process, and the first start in a fresh process
// (a child of this one that starts once and reports its time).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "host/HostObjects.h"
#include "host/PluginLibrary.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int kStarts = 50;

double StartPlugin(const std::wstring& aPath) {
    auto script = std::make_shared<kvhost::THostScript>();
    script->SetRecording(false);
    rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(script, false));
    const double start = Now();
    {
        kvhost::TPluginLibrary library(aPath);
        auto plugin = library.Initialize(L"Software\\KalVex\\Plugins", 1033, host.Get());
        TKvpResult result = vprFailed;
        rtl::OleCheck(plugin->Finalize(&result), L"Finalize");
        if (result != vprOK) throw rtl::Exception(L"Finalize answered " + std::to_wstring(result));
    }
    return Now() - start;
}

double LoadTrivial(const std::wstring& aPath) {
    const double start = Now();
    {
        rtl::UniqueModule library(LoadLibraryW(aPath.c_str()));
        if (!library || !GetProcAddress(library.Get(), "TrivialEntry")) rtl::RaiseLastOSError(aPath);
    }
    return Now() - start;
}

// Runs this program again to time one start of each in a process that has started nothing yet.
std::string FirstStarts(const std::wstring& aPlugin, const std::wstring& aTrivial) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --once \"" + aPlugin + L"\" \"" + aTrivial + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) rtl::RaiseLastOSError(L"CreatePipe");
    rtl::UniqueFile reader(readEnd), writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
        rtl::RaiseLastOSError(L"CreateProcessW");
    rtl::UniqueKernelHandle process(child.hProcess), thread(child.hThread);
    writer.Reset();
    std::string out;
    char buffer[256];
    DWORD n = 0;
    while (ReadFile(reader.Get(), buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.Get(), &code);
    if (code != 0) throw rtl::Exception(L"the fresh process failed");
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool once = argc == 4 && std::wcscmp(argv[1], L"--once") == 0;
    if (!once && argc != 3) {
        std::fputs("usage: bench_plugin_start PLUGIN TRIVIAL\n", stderr);
        return 2;
    }
    return RunBench([&] {
        // What a host's process has loaded before any plug-in: the windowed system libraries, and
        // none of those the plug-in loads only on first use.
        GetSystemMetrics(SM_CXSCREEN);
        GetStockObject(WHITE_BRUSH);
        for (const wchar_t* library : {L"secur32.dll", L"shlwapi.dll", L"shell32.dll", L"msimg32.dll"})
            if (GetModuleHandleW(library))
                throw rtl::Exception(std::wstring(L"this process holds ") + library + L" before any start");
        if (once) {
            const double plugin = StartPlugin(argv[2]);
            const double trivial = LoadTrivial(argv[3]);
            std::printf("%.2f %.2f\n", plugin * 1000, trivial * 1000);
            return;
        }
        const std::string first = FirstStarts(argv[1], argv[2]);
        double firstPlugin = 0, firstTrivial = 0;
        if (std::sscanf(first.c_str(), "%lf %lf", &firstPlugin, &firstTrivial) != 2)
            throw rtl::Exception(L"the fresh process reported nothing");

        std::vector<double> plugin, trivial;
        for (int i = 0; i < kStarts; ++i) {
            plugin.push_back(StartPlugin(argv[1]));
            trivial.push_back(LoadTrivial(argv[2]));
        }
        const double pluginMs = Median(plugin) * 1000, trivialMs = Median(trivial) * 1000;
        std::printf("start (load, KvpInitializeV2, Finalize, unload), median of %d: %.2f ms\n", kStarts, pluginMs);
        std::printf("load and unload of a trivial library, median of %d: %.2f ms\n", kStarts, trivialMs);
        std::printf("ratio: %.1f\n", pluginMs / trivialMs);
        std::printf("first start in a fresh process: %.2f ms (trivial library: %.2f ms)\n", firstPlugin, firstTrivial);
    });
}
