/*
 * Tests the application information object and the logging behind it: module and version data, the
 * data folder, the log file with its rotation, and the search for the registry key of the running
 * or an older version. Files are written to temporary folders, apart from one test that uses the
 * real application data folder and removes what it made. Registry tests work below a key of their
 * own. The log tests read the file back as bytes, because line ends, encoding and exact sizes
 * matter.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <regex>
#include <thread>
#include <string>
#include <vector>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsModule.h"
#include "foundation/uVsSystemInfo.h"
#include "platform/rtl/Format.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

bool Exists(const std::wstring& aPath) { return GetFileAttributesW(aPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that cannot be read gives an empty string, so tests that care about absence ask Exists
// instead.
std::string ReadAll(const std::wstring& aPath) { return testsupport::ReadFileBytes(aPath).value_or(""); }

// A failed ASSERT leaves just this helper: the failure is recorded, but the calling test runs on.
void WriteAll(const std::wstring& aPath, const std::string& aData) {
    ASSERT_TRUE(testsupport::WriteFileBytes(aPath, aData));
}

std::wstring ExecutableFolder() {
    wchar_t name[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, name, MAX_PATH * 2);
    std::wstring s = name;
    // The last backslash stays, as in the path the object reports: "C:\bin\t.exe" gives "C:\bin\".
    return s.substr(0, s.find_last_of(L'\\') + 1);
}

std::vector<std::wstring> FilesIn(const std::wstring& aDir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    rtl::UniqueFind find(FindFirstFileW((aDir + L"\\*").c_str(), &fd));
    // A folder that cannot be listed looks like an empty one. The order of the names is the file
    // system's, so the tests use just their number.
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
    // Held by pointer so that the test can end the object, and with it the open log file, before
    // it deletes the folder.
    auto owner = std::make_unique<TVsApplicationInfo>();
    TVsApplicationInfo& info = *owner;
    try {
        info.GetDataPath();
        FAIL() << "no exception";
    } catch (const EVsApplicationInfo& e) {
        EXPECT_EQ(e.Message(), L"Application id is not set!");
    }
    EXPECT_THROW(info.LogToFile(), EVsApplicationInfo);

    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::wstring id = rtl::Format(L"TorvelTest%d", {GetCurrentProcessId()});
    info.SetId(id);
    const std::wstring velmar = VsSystemInfo()->AppDataPath() + L"Velmar\\";
    const std::wstring expected = velmar + id + L"\\";
    EXPECT_EQ(info.GetDataPath(), expected);
    EXPECT_TRUE(Exists(expected));

    info.LogToFile();
    info.LogToDebugView();
    ASSERT_EQ(info.Log().OutputCount(), 2);
    // The file output gets lines that already carry time and level; the debug output takes the
    // bare message.
    EXPECT_TRUE(info.Log().GetOutput(0).ExpectsFormattedMessages());
    EXPECT_FALSE(info.Log().GetOutput(1).ExpectsFormattedMessages());
    info.Log().Error(L"first %d", {1});
    info.Log().Warning(L"second");
    const std::string text = ReadAll(expected + L"Log.txt");
    const std::regex lines(
        "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} ERROR\\[[0-9A-F]{8}\\]: first 1\r\n"
        "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} WARNING\\[[0-9A-F]{8}\\]: second\r\n");
    // The whole text has to match, so the file holds exactly these two lines in this order and
    // nothing before or after them.
    EXPECT_TRUE(std::regex_match(text, lines)) << text;

    owner.reset();  // closes the log file
    DeleteFileW((expected + L"Log.txt").c_str());
    // Removes a folder only when it is empty, so the log has to be deleted first.
    RemoveDirectoryW(expected.c_str());
}

TEST(ApplicationInfo, FileLogAppendsInTheAnsiCodePage) {
    testsupport::TempDir dir;
    const std::wstring log = dir.File(L"Log.txt");
    WriteAll(log, "old\r\n");
    {
        // Printing straight to the output adds no time or level, just the line end. The bytes
        // already in the file stay in front.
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
    // The file starts 4 bytes below the limit. "a" with its line end adds 3 and leaves it 1 below;
    // "crossing" with its line end adds 10 and takes it 9 past. Together that is the 13 checked
    // further down.
    WriteAll(log, NearlyFull);
    WriteAll(old, "older log");
    TVsFileLogOutput output(log);

    output.Print(L"a", llError);  // ends exactly at the limit: no rotation yet
    EXPECT_EQ(ReadAll(log).size(), static_cast<size_t>(TVsFileLogOutput::RotationSize) - 1);
    output.Print(L"crossing", llError);
    // Rotation follows the line that crosses the limit, so that line goes into the old log whole.
    // No new log exists until the next line is printed.
    EXPECT_FALSE(Exists(log));
    const std::string rotated = ReadAll(old);
    EXPECT_EQ(rotated.size(), NearlyFull.size() + 13);
    EXPECT_TRUE(rotated.ends_with("xa\r\ncrossing\r\n"));

    output.Print(L"fresh", llError);
    EXPECT_EQ(ReadAll(log), "fresh\r\n");
    // The former old log was replaced, not kept under a further name: two files remain.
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
        // Sharing mode 0 keeps others from opening, replacing or deleting the old log while this
        // handle lives, so the rotation has to fail.
        rtl::UniqueFile lock(CreateFileW(old.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        // A failed rotation must not reach the code that logs; the line is still written to the
        // current log.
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
    // The first line has 18 characters and the second 4, each with 2 bytes of line end: 20 and 6
    // make 26.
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
    // Just a dot in the file name itself starts an extension, and the last one counts:
    // "data.d\Log" gets ".old" at its end, while "a.b.log" becomes "a.b.old.log".
    for (auto& [name, expected] : cases) EXPECT_EQ(TVsFileLogOutput::OldLogName(name), expected) << name;
}

TEST(ApplicationInfo, FileStreamNamesTheFileItCannotCreate) {
    testsupport::TempDir dir;
    // OPEN_ALWAYS creates a file but not the folder it belongs in, so the missing folder makes the
    // call fail.
    const std::wstring name = dir.File(L"missing\\Log.txt");
    try {
        TVsFileStream stream(name, GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        FAIL() << "no exception";
    } catch (const rtl::EFCreateError& e) {
        EXPECT_EQ(e.Message(), L"Failed to create file \"" + name + L"\"!");
    }
    // Constructing the output does not open the file; the first Print does, and that is where the
    // error appears.
    TVsFileLogOutput output(name);
    EXPECT_THROW(output.Print(L"x", llError), rtl::EFCreateError);
}

TEST(ApplicationInfo, WritableDataDirectoryIsProbedAndLeftClean) {
    testsupport::TempDir dir;
    // None of the three folders exists yet, so the call has to make the parents too.
    const std::wstring nested = dir.File(L"a\\b\\c");
    EXPECT_NO_THROW(TVsApplicationInfo::EnsureWritableDataDirectory(nested));
    EXPECT_TRUE(Exists(nested));
    EXPECT_TRUE(FilesIn(nested).empty());

    struct Case {
        std::wstring Directory;
        std::wstring Message;
    };
    // A plain file stands where the third case needs a folder, so "file\sub" cannot be made. The
    // first two cases fail earlier: a path that starts with a backslash but names no drive is not
    // absolute.
    WriteAll(dir.File(L"file"), "x");
    const Case failures[] = {
        {L"relative\\dir", L"Application data directory must be absolute: relative\\dir"},
        {L"\\rooted\\only", L"Application data directory must be absolute: \\rooted\\only"},
        {dir.File(L"file\\sub"), L"Cannot create application data directory: " + dir.File(L"file\\sub")},
    };
    for (const Case& c : failures) {
        try {
            TVsApplicationInfo::EnsureWritableDataDirectory(c.Directory);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception for " << rtl::WideToUtf8(c.Directory);
        } catch (const EVsApplicationInfo& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

namespace {

// An application information whose running version the test chooses.
class VersionedInfo : public TVsApplicationInfo {
public:
    VersionedInfo(uint16_t aMajor, uint16_t aMinor) { SetVersion(aMajor, aMinor, 0, 0); }
};

// Application keys under HKCU made for one test and deleted afterwards.
class AppRootKeyTest : public ::testing::Test {
protected:
    // The order of these members matters: base is taken from key and app from base, and members
    // are initialised in the order they are declared.
    testsupport::TestRegistryKey key;
    const std::wstring base = key.Path();
    const std::wstring app = L"\\" + base + L"\\App";

    // "2.3" or "2.3\Window Sizes"; with a value name the value is written there too.
    void Make(const std::wstring& aPath, const std::wstring& aValue = L"") {
        TVsRegistry reg;
        // Creates the missing keys along the path as well, so "2.4\Window Sizes" also makes the
        // version key 2.4.
        ASSERT_TRUE(reg.OpenKey(app + L"\\" + aPath, true));
        if (!aValue.empty()) reg.WriteInteger(aValue, 1);
    }
};

}  // namespace

TEST_F(AppRootKeyTest, OpensTheRunningOrTheNewestOlderVersionByNumber) {
    struct Case {
        const char* name;
        std::vector<std::wstring> keys;
        uint16_t major, minor;
        bool found;
        std::wstring version;
    };
    // Versions compare by their numbers: as text "9.0" would beat "10.0" and "3.9" would beat
    // "3.10". Names that are not two numbers with a dot between them are passed over, and so is
    // "0.0". Where nothing fits, the result is false and the version is the running one.
    const Case cases[] = {
        {"NewestOlder", {L"1.9", L"2.1", L"2.2", L"3.0"}, 2, 5, true, L"2.2"},
        {"OnlyNewer", {L"3.0"}, 2, 5, false, L"2.5"},
        {"Running", {L"2.4", L"2.5"}, 2, 5, true, L"2.5"},
        {"NumbersNotTexts", {L"9.0", L"10.0"}, 11, 0, true, L"10.0"},
        {"MinorAsNumber", {L"3.9", L"3.10"}, 3, 12, true, L"3.10"},
        {"NotVersions", {L"Window Sizes", L"a.b", L"2.4.1", L"2.", L".1", L"2.3"}, 2, 5, true, L"2.3"},
        {"NothingOlder", {L"Window Sizes", L"0.0"}, 2, 5, false, L"2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes the keys of the previous case with everything below them, or its versions would
        // be found again.
        SHDeleteKeyW(HKEY_CURRENT_USER, base.c_str());
        for (const auto& k : c.keys) Make(k);
        VersionedInfo info(c.major, c.minor);
        TVsRegistry reg;
        // The text must be replaced even when no key is found, so that a caller can rely on it
        // either way.
        std::wstring version = L"untouched";
        EXPECT_EQ(info.OpenAppRootKey(reg, app, version), c.found);
        EXPECT_EQ(version, c.version);
        if (c.found) {
            EXPECT_EQ(reg.CurrentPath(), base + L"\\App\\" + c.version);
        }
    }
}

TEST_F(AppRootKeyTest, SubKeyAndRequiredValueMustBeThere) {
    Make(L"2.5");                               // running version, but without the subkey
    Make(L"2.4\\Window Sizes");                 // newest older, without the value
    Make(L"2.3\\Window Sizes", L"Left");
    Make(L"2.2\\Window Sizes", L"Left");
    VersionedInfo info(2, 5);
    TVsRegistry reg;
    std::wstring version;
    // An empty value name asks for the subkey alone. 2.5 has no such subkey and is passed over,
    // although it is the running version.
    EXPECT_TRUE(info.OpenAppRootKey(reg, app, L"Window Sizes", L"", version));
    EXPECT_EQ(version, L"2.4");
    EXPECT_EQ(reg.CurrentPath(), base + L"\\App\\2.4\\Window Sizes");

    // Now the value counts as well: 2.4 has the subkey without it, and of 2.3 and 2.2, which both
    // have it, the newer wins.
    EXPECT_TRUE(info.OpenAppRootKey(reg, app, L"Window Sizes", L"Left", version));
    EXPECT_EQ(version, L"2.3");
    EXPECT_EQ(reg.ReadIntegerDef(L"Left", 0), 1);

    // Without a subkey the value is looked for in the version key itself.
    EXPECT_FALSE(info.OpenAppRootKey(reg, app, L"Left", version));
    // "Left" exists so far just in the subkeys of 2.3 and 2.2, which does not count here, so the
    // running version is reported.
    EXPECT_EQ(version, L"2.5");
    Make(L"2.5", L"Left");
    EXPECT_TRUE(info.OpenAppRootKey(reg, app, L"Left", version));
    EXPECT_EQ(version, L"2.5");
    EXPECT_EQ(reg.CurrentPath(), base + L"\\App\\2.5");
}

TEST_F(AppRootKeyTest, MissingApplicationKeyGivesFalseAndTheRunningVersion) {
    VersionedInfo info(4, 1);
    TVsRegistry reg;
    std::wstring version;
    EXPECT_FALSE(info.OpenAppRootKey(reg, app, version));
    EXPECT_EQ(version, L"4.1");
    // After a failed search the registry object has no key open.
    EXPECT_EQ(reg.CurrentKey(), nullptr);
}

TEST(ApplicationInfo, TwoThreadsLoggingToTheFileKeepTheirLinesWhole) {
    testsupport::TempDir dir;
    const std::wstring log = dir.File(L"Log.txt");
    {
        // The block ends the logger before the file is read. Both threads are joined inside it,
        // since they use the logger by reference.
        TVsLogger logger;
        logger.AddOutput(std::make_unique<TVsFileLogOutput>(log));
        auto writer = [&logger](char aMark) {
            // Sixty equal letters make a mixed line easy to see: a single foreign letter breaks
            // the pattern below.
            const std::wstring body(60, static_cast<wchar_t>(aMark));
            for (int i = 0; i < 200; ++i) logger.Warning(L"%s %d", {body, i});
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        a.join();
        b.join();
    }
    const std::string text = ReadAll(log);
    const std::regex line("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} WARNING\\[[0-9A-F]{8}\\]: (a{60}|b{60}) \\d+");
    int lines = 0, a = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        size_t end = text.find("\r\n", start);
        // Text without a line end after the last line would mean that a line was cut off.
        ASSERT_NE(end, std::string::npos);
        const std::string one = text.substr(start, end - start);
        ASSERT_TRUE(std::regex_match(one, line)) << one;
        // Adds 1 for a line of the first thread. A small "a" can come from the body alone, as the
        // level and the hexadecimal digits are in capitals.
        a += one.find('a') != std::string::npos;
        start = end + 2;
    }
    // Two threads of 200 lines each: none may be lost, and half must come from the first thread.
    EXPECT_EQ(lines, 400);
    EXPECT_EQ(a, 200);
}
