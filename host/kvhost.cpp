// kvhost: loads a plug-in as the host program does and drives it from the command line.
//   kvhost info PLUGIN [--lang ID]
//   kvhost extensions PLUGIN [--lang ID]
//   kvhost export PLUGIN PLAN OUT [--lang ID] [--window HWND]
//   kvhost about PLUGIN [--lang ID] [--close-after MS [--screenshot PNG]]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/HostCommands.h"
#include "platform/rtl/SysUtils.h"

namespace {

void Usage() {
    std::fputs(
        "usage: kvhost info PLUGIN [--lang ID]\n"
        "       kvhost extensions PLUGIN [--lang ID]\n"
        "       kvhost export PLUGIN PLAN OUT [--lang ID] [--window HWND]\n"
        "       kvhost about PLUGIN [--lang ID] [--close-after MS [--screenshot PNG]]\n",
        stderr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    try {
        kvhost::TCommandLine line = kvhost::ParseCommandLine(args);
        std::string out;
        int code = kvhost::RunCommand(line, out);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return code;
    } catch (const kvhost::EUsageError& e) {
        std::fprintf(stderr, "kvhost: %s\n", rtl::WideToUtf8(e.Message()).c_str());
        Usage();
        return 2;
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "kvhost: %s\n", rtl::WideToUtf8(e.Message()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvhost: %s\n", e.what());
        return 1;
    }
}
