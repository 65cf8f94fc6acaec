// kvhost's commands run in-process, as a user runs them from the command line.
#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/HostCommands.h"
#include "platform/rtl/Format.h"
#include "tests/support/OwnDesktop.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

std::vector<std::string> Lines(const std::string& aText) {
    std::vector<std::string> lines;
    std::istringstream in(aText);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(HostCommands, AnExportOfSheetsThatAllFailReadsAndClosesEveryBox) {
    constexpr int kSheets = 1000;
    testsupport::TempDir dir;
    std::string plan = R"({"sheets": [)";
    for (int i = 0; i < kSheets; ++i)
        plan += std::string(i ? "," : "") + R"({"width": 1000, "height": 1000, "material": {"name": "F", "kind": "mk2D",
            "thickness": 400}, "panes": [{"width": 10, "height": 10, "name": "P", "x": 0, "y": 0, "angle": 450}]})";
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"failing.json"), plan + "]}"));

    // A thousand boxes would take the foreground from every other test on the desktop: they come up
    // on a desktop of their own, from a thread that has no window yet.
    std::string out;
    int code = -1;
    std::thread run([&] {
        testsupport::OwnDesktop desktop(L"TorvelBoxes");
        ASSERT_TRUE(desktop.Taken());
        code = kvhost::RunCommand(kvhost::ParseCommandLine({L"export", testsupport::PluginPath(), dir.File(L"failing.json"),
                                                            dir.File(L"failing.xml"), L"--lang", L"1033"}),
                                  out);
    });
    run.join();
    EXPECT_EQ(code, 0);
    const std::string reason = rtl::WideToUtf8(rtl::Format(
        L"Torvel export supports rectangles only. Unsupported rotation angle: %.6f degrees.", {45.0},
        rtl::UserFormatSettings()));
    std::vector<std::string> expected;
    for (int i = 1; i <= kSheets; ++i) {
        const std::string n = std::to_string(i);
        expected.push_back("Sheet " + n + ": failed: Sheet " + n + " could not be exported: " + reason);
    }
    expected.push_back("Result: vprOK");
    expected.push_back("Written to: " + rtl::WideToUtf8(dir.File(L"failing.xml")));
    EXPECT_EQ(Lines(out), expected);
}

}  // namespace
