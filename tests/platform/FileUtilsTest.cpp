/*
 * Checks the splitting of file names as plain text, then directory creation and the existence
 * tests on a real temporary folder.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/FileUtils.h"
#include "tests/support/TestPaths.h"

using namespace rtl;

TEST(FileUtils, NameParts) {
    // The cases sit where the rules meet: the dot in "Data.d" belongs to a folder and gives no
    // extension, the last of two dots starts the extension, and in "C:x.y" the colon ends the path
    // as a backslash would.
    struct {
        const wchar_t* name;
        const wchar_t* path;
        const wchar_t* file;
        const wchar_t* ext;
    } cases[] = {
        {L"C:\\Data\\Log.txt", L"C:\\Data\\", L"Log.txt", L".txt"},
        {L"C:\\Data.d\\Log", L"C:\\Data.d\\", L"Log", L""},
        {L"Log.old.txt", L"", L"Log.old.txt", L".txt"},
        {L"C:x.y", L"C:", L"x.y", L".y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter(L"C:\\a"), L"C:\\a\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter(L"C:\\a\\"), L"C:\\a\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(L"C:\\a\\"), L"C:\\a");
}

TEST(FileUtils, ForceDirectoriesMakesEveryMissingParent) {
    testsupport::TempDir temp;
    const std::wstring deep = temp.File(L"one\\two\\three\\");
    EXPECT_FALSE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));  // already there
    // The stream creates the file and closes it at the end of its block, so the checks below see a
    // finished file with no open handle.
    const std::wstring file = temp.File(L"one\\f.txt");
    { TFileStream f(file, fmCreate); }
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(FileExists(temp.File(L"one")));
    EXPECT_FALSE(ForceDirectories(file + L"\\sub"));  // a file is in the way
    EXPECT_FALSE(ForceDirectories(file));
}
