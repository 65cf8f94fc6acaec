#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsModule.h"
#include "foundation/uVsSystemInfo.h"
#include "platform/rtl/Format.h"
#include "tests/support/TestPaths.h"

namespace {

bool Exists(const std::wstring& aPath) { return GetFileAttributesW(aPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAll(const std::wstring& aPath) {
    rtl::UniqueFile file(CreateFileW(aPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string data(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    ReadFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &read, nullptr);
    data.resize(read);
    return data;
}

void WriteAll(const std::wstring& aPath, const std::string& aData) {
    rtl::UniqueFile file(CreateFileW(aPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), aData.data(), static_cast<DWORD>(aData.size()), &written, nullptr));
}

std::wstring ExecutableFolder() {
    wchar_t name[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, name, MAX_PATH * 2);
    std::wstring s = name;
    return s.substr(0, s.find_last_of(L'\\') + 1);
}

std::vector<std::wstring> FilesIn(const std::wstring& aDir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    rtl::UniqueFind find(FindFirstFileW((aDir + L"\\*").c_str(), &fd));
    if (!find) return names;
    do {
        std::wstring n = fd.cFileName;
        if (n != L"." && n != L"..") names.push_back(n);
    } while (FindNextFileW(find.Get(), &fd));
    return names;
}

// Size at which the next line of the file output crosses the rotation limit.
const std::string NearlyFull(TVsFileLogOutput::RotationSize - 4, 'x');

}

TEST(ApplicationInfo, CreateDescribesTheModule) {
    TVsApplicationInfo info;
    EXPECT_EQ(info.ModuleName(), GetModuleName());
    EXPECT_EQ(info.AppPath(), ExecutableFolder());
    uint16_t major = 9, minor = 9, release = 9, build = 9;
    GetProductVersion(info.ModuleName(), major, minor, release, build);
    EXPECT_EQ(info.VersionMajor(), major);
    EXPECT_EQ(info.VersionMinor(), minor);
    EXPECT_EQ(info.VersionRelease(), release);
    EXPECT_EQ(info.VersionBuild(), build);
    EXPECT_EQ(info.BaseVersion(), rtl::Format(L"%d.%d", {major, minor}));
    EXPECT_EQ(info.Log().OutputCount(), 0);
    EXPECT_EQ(info.Log().LogLevel(), llWarning);
    EXPECT_EQ(info.CodePage().Charset(), 1);
    EXPECT_EQ(info.CodePage().CodePage(), 0u);
    EXPECT_TRUE(info.Name().empty());
    EXPECT_TRUE(info.Id().empty());
}

TEST(ApplicationInfo, DataPathNeedsAnIdAndIsMadeUnderAppData) {
    auto owner = std::make_unique<TVsApplicationInfo>();
    TVsApplicationInfo& info = *owner;
    try {
        info.GetDataPath();
        FAIL() << "no exception";
    } catch (const EVsApplicationInfo& e) {
        EXPECT_EQ(e.Message(), L"Application id is not set!");
    }
    EXPECT_THROW(info.LogToFile(), EVsApplicationInfo);

    const std::wstring id = rtl::Format(L"TorvelTest%d", {GetCurrentProcessId()});
    info.SetId(id);
    const std::wstring velmar = VsSystemInfo()->AppDataPath() + L"Velmar\\";
    const std::wstring expected = velmar + id + L"\\";
    EXPECT_EQ(info.GetDataPath(), expected);
    EXPECT_TRUE(Exists(expected));

    info.LogToFile();
    info.LogToDebugView();
    ASSERT_EQ(info.Log().OutputCount(), 2);
    EXPECT_TRUE(info.Log().GetOutput(0).ExpectsFormattedMessages());
    EXPECT_FALSE(info.Log().GetOutput(1).ExpectsFormattedMessages());
    info.Log().Error(L"first %d", {1});
    info.Log().Warning(L"second");
    const std::string text = ReadAll(expected + L"Log.txt");
    const std::regex lines(
        "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} ERROR\\[[0-9A-F]{8}\\]: first 1\r\n"
        "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} WARNING\\[[0-9A-F]{8}\\]: second\r\n");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;

    owner.reset();  // closes the log file
    DeleteFileW((expected + L"Log.txt").c_str());
    RemoveDirectoryW(expected.c_str());
}

TEST(ApplicationInfo, FileLogAppendsInTheAnsiCodePage) {
    testsupport::TempDir dir;
    const std::wstring log = dir.File(L"Log.txt");
    WriteAll(log, "old\r\n");
    {
        TVsFileLogOutput output(log);
        output.Print(L"caf\x00E9", llError);
        output.Print(L"two", llDebug);
        // Others may read while the log is open.
        EXPECT_EQ(ReadAll(log), "old\r\n" + TVsCodePage::WideStringToCodePage(L"caf\x00E9\r\ntwo\r\n", CP_ACP));
    }
}

TEST(ApplicationInfo, FileLogRotatesPastFourMebibytes) {
    testsupport::TempDir dir;
    const std::wstring log = dir.File(L"Log.txt");
    const std::wstring old = dir.File(L"Log.old.txt");
    WriteAll(log, NearlyFull);
    WriteAll(old, "older log");
    TVsFileLogOutput output(log);

    output.Print(L"a", llError);  // ends exactly at the limit: no rotation yet
    EXPECT_EQ(ReadAll(log).size(), static_cast<size_t>(TVsFileLogOutput::RotationSize) - 1);
    output.Print(L"crossing", llError);
    EXPECT_FALSE(Exists(log));
    const std::string rotated = ReadAll(old);
    EXPECT_EQ(rotated.size(), NearlyFull.size() + 13);
    EXPECT_TRUE(rotated.ends_with("xa\r\ncrossing\r\n"));

    output.Print(L"fresh", llError);
    EXPECT_EQ(ReadAll(log), "fresh\r\n");
    EXPECT_EQ(FilesIn(dir.Path()).size(), 2u);
}

TEST(ApplicationInfo, LockedOldLogKeepsTheLogAndAppendsLater) {
    testsupport::TempDir dir;
    const std::wstring log = dir.File(L"Log.txt");
    const std::wstring old = dir.File(L"Log.old.txt");
    WriteAll(log, NearlyFull);
    WriteAll(old, "locked");
    TVsFileLogOutput output(log);
    {
        rtl::UniqueFile lock(CreateFileW(old.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_NO_THROW(output.Print(L"crossing the limit", llError));
        // The log was closed: it can be opened exclusively.
        rtl::UniqueFile exclusive(CreateFileW(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(exclusive);
    }
    EXPECT_EQ(ReadAll(old), "locked");
    // The next line reopens the log, appends, and, still over the limit, rotates it now.
    output.Print(L"next", llError);
    EXPECT_FALSE(Exists(log));
    const std::string text = ReadAll(old);
    EXPECT_EQ(text.size(), NearlyFull.size() + 26);
    EXPECT_TRUE(text.ends_with("xcrossing the limit\r\nnext\r\n"));
}

TEST(ApplicationInfo, OldLogNameInsertsBeforeTheExtension) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\data\\Log.txt", L"C:\\data\\Log.old.txt"},
        {L"C:\\data.d\\Log", L"C:\\data.d\\Log.old"},
        {L"C:\\data\\a.b.log", L"C:\\data\\a.b.old.log"},
        {L"Log", L"Log.old"},
    };
    for (auto& [name, expected] : cases) EXPECT_EQ(TVsFileLogOutput::OldLogName(name), expected) << name;
}

TEST(ApplicationInfo, FileStreamNamesTheFileItCannotCreate) {
    testsupport::TempDir dir;
    const std::wstring name = dir.File(L"missing\\Log.txt");
    try {
        TVsFileStream stream(name, GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        FAIL() << "no exception";
    } catch (const rtl::EFCreateError& e) {
        EXPECT_EQ(e.Message(), L"Failed to create file \"" + name + L"\"!");
    }
    TVsFileLogOutput output(name);
    EXPECT_THROW(output.Print(L"x", llError), rtl::EFCreateError);
}

TEST(ApplicationInfo, WritableDataDirectoryIsProbedAndLeftClean) {
    testsupport::TempDir dir;
    const std::wstring nested = dir.File(L"a\\b\\c");
    EXPECT_NO_THROW(TVsApplicationInfo::EnsureWritableDataDirectory(nested));
    EXPECT_TRUE(Exists(nested));
    EXPECT_TRUE(FilesIn(nested).empty());

    struct Case {
        std::wstring Directory;
        std::wstring Message;
    };
    WriteAll(dir.File(L"file"), "x");
    const Case failures[] = {
        {L"relative\\dir", L"Application data directory must be absolute: relative\\dir"},
        {L"\\rooted\\only", L"Application data directory must be absolute: \\rooted\\only"},
        {dir.File(L"file\\sub"), L"Cannot create application data directory: " + dir.File(L"file\\sub")},
    };
    for (const Case& c : failures) {
        try {
            TVsApplicationInfo::EnsureWritableDataDirectory(c.Directory);
            ADD_FAILURE() << "no exception for " << rtl::WideToUtf8(c.Directory);
        } catch (const EVsApplicationInfo& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}
