/*
 * Covers the Windows wrappers: language ids, user and computer names, foreground windows, layered
 * windows and registry access. Registry tests share a fixture that builds small key trees under a
 * private key in HKCU, calls the wrapper, and then looks at the result with plain registry
 * functions. Much of the weight lies on OpenAppRootKey, which picks the subkey of the running
 * version or else the newest older one and reports its name through an output argument. Wrappers
 * that take an error object are checked for setting it on failure and clearing it on success.
 */
#include <gtest/gtest.h>

#include <windows.h>
#define SECURITY_WIN32
#include <secext.h>

#include <string>
#include <vector>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsWindows.h"
#include "tests/support/OwnDesktop.h"
#include "tests/support/TestPaths.h"

namespace {

// A fresh key under HKCU for one test, deleted afterwards.
class RegistryFixture : public ::testing::Test {
protected:
    testsupport::TestRegistryKey key;
    // Initialised from key, so it has to stay declared after it.
    const std::wstring root = key.Path();

    // Missing parent keys are created along the way, so "\\A\\Deep" also makes A. The assertion
    // ends only this helper, not the calling test.
    void Create(const std::wstring& sub) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (root + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    bool Exists(const std::wstring& sub) {
        HKEY k = nullptr;
        // A key that cannot be opened for another reason, such as access rights, also counts as
        // absent.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (root + sub).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
        RegCloseKey(k);
        return true;
    }
};

}  // namespace

// The ids name the locales the system knows them by, and split back into their parts.
TEST(VsWindows, LanguageIds) {
    struct Case {
        uint16_t primary, sub;
        const wchar_t* locale;
    };
    const Case cases[] = {{LANG_POLISH, SUBLANG_POLISH_POLAND, L"pl-PL"},
                          {LANG_ENGLISH, SUBLANG_ENGLISH_UK, L"en-GB"},
                          {LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN, L"de-AT"},
                          {LANG_SPANISH, SUBLANG_SPANISH_MODERN, L"es-ES"}};
    for (const Case& c : cases) {
        // An id keeps the primary language in the low 10 bits and the sublanguage in the 6 above:
        // Polish 0x15 with sublanguage 1 gives 0x0415.
        const uint16_t id = TVsWindows::MAKELANGID(c.primary, c.sub);
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        EXPECT_GT(LCIDToLocaleName(MAKELCID(id, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0), 0) << c.locale;
        EXPECT_STREQ(name, c.locale);
        EXPECT_EQ(TVsWindows::PRIMARYLANGID(id), c.primary) << c.locale;
        EXPECT_EQ(TVsWindows::SUBLANGID(id), c.sub) << c.locale;
    }
    const uint16_t user = GetUserDefaultLangID();
    EXPECT_EQ(TVsWindows::MAKELANGID(TVsWindows::PRIMARYLANGID(user), TVsWindows::SUBLANGID(user)), user);
    // The largest parts fill all 16 bits: 0x3F << 10 is 0xFC00, and 0x3FF completes it to 0xFFFF.
    EXPECT_EQ(TVsWindows::MAKELANGID(0x3FF, 0x3F), 0xFFFF);
}

TEST(VsWindows, NamesFillTheErrorObject) {
    TVsError error;
    // Starts from a failed state, so the success below has to clear the object and not merely
    // leave it alone.
    error.SetError(vseFailed);
    std::wstring computer = TVsWindows::GetComputerName(&error);
    EXPECT_FALSE(computer.empty());
    EXPECT_FALSE(error.IsError());

    // Plants an old error code before a call without an error object; the name must still equal
    // the one from the call that has an object.
    SetLastError(ERROR_INVALID_HANDLE);
    std::wstring user = TVsWindows::GetUserName(nullptr);
    TVsError userError;
    EXPECT_EQ(TVsWindows::GetUserName(&userError), user);
    EXPECT_EQ(userError.IsError(), user.empty());

    TVsError guidError;
    std::wstring guid = TVsWindows::GetUserGUID(&guidError);
    // Not every account has a GUID to report, so either outcome passes as long as an empty result
    // and a set error go together.
    EXPECT_EQ(guidError.IsError(), guid.empty());
}

TEST(VsWindows, UserNamesAreTheSecurityLibrarysOwn) {
    // The library loads it on first use; the test asks it directly.
    wchar_t name[512] = {};
    ULONG size = 512;
    const std::wstring expected = GetUserNameExW(NameSamCompatible, name, &size) ? name : L"";
    EXPECT_EQ(TVsWindows::GetUserName(nullptr), expected);
    // Without this, two failed lookups would compare equal as empty strings and the test would
    // prove nothing.
    EXPECT_FALSE(expected.empty());
}

TEST(VsWindows, ForceForegroundWindowBringsAWindowToTheFront) {
    // The foreground belongs to the desktop, which the other tests of a parallel run share: this one
    // takes a desktop of its own (its thread has no window yet).
    testsupport::OwnDesktop desktop(L"TorvelForeground");
    ASSERT_TRUE(desktop.Taken());
    HWND first = CreateWindowExW(0, L"STATIC", L"first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND second = CreateWindowExW(0, L"STATIC", L"second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(TVsWindows::ForceForegroundWindow(first));
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_TRUE(TVsWindows::ForceForegroundWindow(first));  // already in front
    // Being in front is not enough for a minimised window: the call must also restore it.
    ShowWindow(second, SW_MINIMIZE);
    EXPECT_TRUE(TVsWindows::ForceForegroundWindow(second));
    EXPECT_FALSE(IsIconic(second));
    DestroyWindow(second);
    DestroyWindow(first);
}

TEST_F(RegistryFixture, SHDeleteKeyReportsAMissingKey) {
    // Tree has a subkey, so the deletion below has to be recursive to succeed.
    Create(L"\\Tree\\Leaf");
    TVsError error;
    EXPECT_TRUE(TVsWindows::SHDeleteKey(HKEY_CURRENT_USER, root + L"\\Tree", &error));
    EXPECT_FALSE(Exists(L"\\Tree"));
    EXPECT_FALSE(TVsWindows::SHDeleteKey(HKEY_CURRENT_USER, root + L"\\Tree", &error));
    EXPECT_EQ(error.ErrCode(), vseWindows);
    // Windows error 2 is ERROR_FILE_NOT_FOUND. A missing key is thus reported as a failure, not as
    // a deletion already done.
    EXPECT_EQ(error.WinErrCode(), 2u);
}

TEST_F(RegistryFixture, ReadsWithDefaults) {
    TVsRegistry reg;
    // The leading backslash makes the path start at the registry root instead of the current key,
    // and true creates the key if it is missing.
    ASSERT_TRUE(reg.OpenKey(L"\\" + root, true));
    reg.WriteInteger(L"Int", 7);
    reg.WriteString(L"Text", L"seven");
    reg.WriteFloat(L"Float", 2.5);
    reg.WriteInt64(L"Big", int64_t{1} << 40);
    reg.WriteBool(L"Flag", true);

    EXPECT_EQ(reg.ReadIntegerDef(L"Int", -1), 7);
    EXPECT_EQ(reg.ReadIntegerDef(L"Text", -1), -1);  // wrong type
    EXPECT_EQ(reg.ReadIntegerDef(L"Missing", -1), -1);
    EXPECT_EQ(reg.ReadStringDef(L"Text", L"d"), L"seven");
    EXPECT_EQ(reg.ReadStringDef(L"Int", L"d"), L"d");
    EXPECT_EQ(reg.ReadStringDef(L"Missing", L"d"), L"d");
    EXPECT_EQ(reg.ReadFloatDef(L"Float", 0), 2.5L);
    EXPECT_EQ(reg.ReadFloatDef(L"Int", 1.5L), 1.5L);
    EXPECT_EQ(reg.ReadInt64Def(L"Big", 0), int64_t{1} << 40);
    // Int exists and holds 7, but as a 32-bit value. The 64-bit reader does not widen it and falls
    // back to the default 3, just as the float reader above returns 1.5.
    EXPECT_EQ(reg.ReadInt64Def(L"Int", 3), 3);
    EXPECT_TRUE(reg.ReadBoolDef(L"Flag", false));
    EXPECT_TRUE(reg.ReadBoolDef(L"Text", true));
}

TEST_F(RegistryFixture, DeleteTreeFromTheRootOrTheCurrentKey) {
    Create(L"\\A\\Deep");
    Create(L"\\B\\A");
    TVsRegistry reg;
    // A exists both beside B and inside it, so resolving a name from the wrong base would delete
    // the wrong tree and show up in the checks.
    ASSERT_TRUE(reg.OpenKey(L"\\" + root + L"\\B", false));
    EXPECT_TRUE(reg.DeleteTree(L"\\" + root + L"\\A"));  // from the root though B is open
    EXPECT_FALSE(Exists(L"\\A"));
    EXPECT_TRUE(Exists(L"\\B\\A"));
    EXPECT_TRUE(reg.DeleteTree(L"A"));  // relative to B
    EXPECT_FALSE(Exists(L"\\B\\A"));
    // A is already gone, and a missing tree gives false.
    EXPECT_FALSE(reg.DeleteTree(L"A"));
}

namespace {

struct AppKeyCase {
    const char* name;
    std::vector<std::wstring> subkeys;
    uint16_t major, minor;
    bool found;
    // Expected output even when found is false: the running version is then reported, such as 2.5.
    std::wstring version;
};

// RegistryFixture already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class OpenAppRootKeyTest : public RegistryFixture, public ::testing::WithParamInterface<AppKeyCase> {};

}  // namespace

TEST_P(OpenAppRootKeyTest, FindsTheRunningOrNewestOlderVersion) {
    const AppKeyCase& c = GetParam();
    Create(L"\\App");
    for (const auto& s : c.subkeys) Create(L"\\App\\" + s);
    TVsRegistry reg;
    std::wstring version;
    EXPECT_EQ(reg.OpenAppRootKey(L"\\" + root + L"\\App", version, c.major, c.minor), c.found);
    EXPECT_EQ(version, c.version);
    if (c.found) {
        // The current path comes back without the leading backslash that was passed in.
        EXPECT_EQ(reg.CurrentPath(), root + L"\\App\\" + c.version);
    }
}

// Major and minor compare as numbers: 10.0 beats 9.0 and 2.10 beats 2.9, where text order would
// choose the opposite. A name needs exactly two numeric parts, so "2.", ".3" and "2.4.1" are
// passed over. 70000 exceeds the 16-bit range of a version part and must not displace 1.0 as the
// older version.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenAppRootKeyTest,
    ::testing::Values(AppKeyCase{"OlderOne", {L"2.3", L"2.4"}, 2, 5, true, L"2.4"},
                      AppKeyCase{"Running", {L"2.3", L"2.4", L"2.5"}, 2, 5, true, L"2.5"},
                      AppKeyCase{"OnlyNewer", {L"3.0"}, 2, 5, false, L"2.5"},
                      AppKeyCase{"NewestOlderOfMany", {L"1.9", L"2.1", L"2.2", L"3.0"}, 2, 5, true, L"2.2"},
                      AppKeyCase{"NumericOrder", {L"9.0", L"10.0"}, 11, 0, true, L"10.0"},
                      AppKeyCase{"MinorAsNumber", {L"2.9", L"2.10"}, 2, 11, true, L"2.10"},
                      AppKeyCase{"NoVersionNames", {L"Window Sizes", L"a.b", L"2.4.1", L"2.", L".3"}, 2, 5, false, L"2.5"},
                      AppKeyCase{"NonVersionsSkipped", {L"2.4.1", L"x.y", L"2.3"}, 2, 5, true, L"2.3"},
                      AppKeyCase{"TooLargeIsNotOlder", {L"70000.0", L"1.0"}, 2, 5, true, L"1.0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryFixture, OpenAppRootKeyOfAMissingApplicationKey) {
    TVsRegistry reg;
    std::wstring version = L"x";
    EXPECT_FALSE(reg.OpenAppRootKey(L"\\" + root + L"\\NoApp", version, 1, 0));
    // The output is overwritten even on failure, so the preset "x" must not survive.
    EXPECT_EQ(version, L"1.0");
}

TEST(VsWindows, SetLayeredWindowAttributesNeedsTheUnitsInitialisation) {
    HWND w = CreateWindowExW(WS_EX_LAYERED, L"STATIC", L"layered", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(w);
    FinalizeWindowsUnit();
    // After finalising, the call reports failure instead of reaching the system. Initialising
    // again restores it, which also leaves the unit usable for tests that follow.
    EXPECT_FALSE(TVsWindows::SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA));
    InitializeWindowsUnit();
    EXPECT_TRUE(TVsWindows::SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA));
    DestroyWindow(w);
}

TEST_F(RegistryFixture, OpenAppRootKeyTakesTheRunningVersionFromTheApplicationInformation) {
    TVsApplicationInfo* app = VsApplicationInfo();
    ASSERT_NE(app, nullptr);
    Create(L"\\App\\" + app->BaseVersion());
    // An older version beside the running one, so the result shows that the exact match is
    // preferred.
    Create(L"\\App\\0.1");
    TVsRegistry reg;
    std::wstring version;
    // Without version arguments the running version comes from the application information object,
    // which therefore has to exist first.
    EXPECT_TRUE(reg.OpenAppRootKey(L"\\" + root + L"\\App", version));
    EXPECT_EQ(version, app->BaseVersion());
    EXPECT_EQ(reg.CurrentPath(), root + L"\\App\\" + app->BaseVersion());
}
