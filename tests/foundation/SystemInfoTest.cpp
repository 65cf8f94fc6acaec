/*
 * Compares what TVsSystemInfo reports with direct Windows calls made by the test itself, so the
 * expectations hold on different machines. Path tests steer the lookup by changing environment
 * variables and by redirecting the user's registry hive for the whole process, and both must be
 * put back before the next test relies on them. The processor index is tested through a subclass
 * that supplies made-up processors and counts the queries, which shows rounding, caching and
 * failure without the real query. The process search is also checked for loading its library on
 * demand.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/uVsSystemInfo.h"
#include "platform/rtl/DelayedLibrary.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Handles.h"
#include "tests/support/TestPaths.h"

namespace {

// Sets (or with nullptr removes) an environment variable and puts the old value back.
class ScopedEnvironment {
public:
    // The first call returns the size with the terminator, the second the length without it, so
    // the resize trims the string. An empty variable still reports size 1; size 0 means it does
    // not exist, and old_ then stays unset so that the destructor removes the variable.
    ScopedEnvironment(const wchar_t* aName, const wchar_t* aValue) : name_(aName) {
        DWORD size = GetEnvironmentVariableW(aName, nullptr, 0);
        if (size) {
            std::wstring old(size, L'\0');
            old.resize(GetEnvironmentVariableW(aName, old.data(), size));
            old_ = old;
        }
        SetEnvironmentVariableW(aName, aValue);
    }
    ~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }
    // A copy would restore the old value a second time, possibly over a newer setting.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

// Returns the stored text without expanding %NAME% parts. A missing, unreadable or oversized value
// gives an empty string, which the callers treat as no value.
std::wstring ShellFolderValue(const wchar_t* aName) {
    wchar_t value[MAX_PATH * 2] = {};
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", aName,
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value, &bytes) != ERROR_SUCCESS)
        return {};
    return value;
}

std::wstring ExecutablePath() {
    wchar_t name[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, name, MAX_PATH * 2);
    return name;
}

// Processors given by the test instead of the management instrumentation.
class FakeProcessors : public TVsSystemInfo {
public:
    std::vector<std::pair<uint32_t, uint32_t>> Processors;
    int FailAfter = -1;  // raise after this many processors; -1 never
    int Queries = 0;

protected:
    void QueryProcessors(const std::function<void(uint32_t, uint32_t)>& aVisit) override {
        ++Queries;
        int n = 0;
        for (auto& p : Processors) {
            // Compares before counting: FailAfter 1 lets the first processor through and raises at
            // the second. The check after the loop covers a FailAfter equal to the number of
            // processors, and -1 never matches.
            if (n++ == FailAfter) throw EVsSystemInfo(L"query failed");
            aVisit(p.first, p.second);
        }
        if (n == FailAfter) throw EVsSystemInfo(L"query failed");
    }
};

}

TEST(SystemInfo, CreateCopiesWhatTheSystemReports) {
    TVsSystemInfo info;
    OSVERSIONINFOW version{};
    // Windows uses the size field to recognise the structure version, so it has to be set before
    // the call. The same goes for dwLength below.
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExW(&version));
#pragma GCC diagnostic pop
    EXPECT_EQ(info.MajorVersion(), version.dwMajorVersion);
    EXPECT_EQ(info.MinorVersion(), version.dwMinorVersion);
    EXPECT_EQ(info.BuildNumber(), version.dwBuildNumber);
    EXPECT_EQ(info.Platform(), vspWindowsNT);
    EXPECT_EQ(info.Description(), version.szCSDVersion);

    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    // For a 32-bit process, running under WOW64 means that Windows itself is 64-bit.
    EXPECT_EQ(info.Architecture(), wow64 ? vsaWin64 : vsaWin32);

    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    EXPECT_EQ(info.TotalPhysicalMemory(), memory.ullTotalPhys);
    EXPECT_EQ(info.TotalVirtualMemory(), memory.ullTotalVirtual);

    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    EXPECT_GE(info.NumberOfCPUs(), 1);
    // Checked as a range: at least one, and no more than the logical processors Windows reports to
    // this process.
    EXPECT_LE(info.NumberOfCPUs(), static_cast<int32_t>(system.dwNumberOfProcessors));

    const SYSTEM_INFO zero{};
    // The structure behind SystemInfo() is expected to hold nothing but zero bytes, although the
    // other accessors return real values.
    EXPECT_EQ(memcmp(&info.SystemInfo(), &zero, sizeof zero), 0);
}

TEST(SystemInfo, AppDataPathFallsBackFromEnvironmentToRegistryToExecutable) {
    testsupport::TempDir dir;
    {
        // The variable is set before the object is created, so the test holds whether the path is
        // read in the constructor or on request.
        ScopedEnvironment env(L"AppData", dir.Path().c_str());
        TVsSystemInfo info;
        EXPECT_EQ(info.AppDataPath(), dir.Path() + L"\\");
    }
    {
        std::wstring withSlash = dir.Path() + L"\\";
        ScopedEnvironment env(L"AppData", withSlash.c_str());
        TVsSystemInfo info;
        EXPECT_EQ(info.AppDataPath(), withSlash);
    }
    // Stays removed until the end of the test, so the registry and executable steps below cannot
    // be answered from the environment.
    ScopedEnvironment env(L"AppData", nullptr);
    {
        TVsSystemInfo info;
        std::wstring registry = ShellFolderValue(L"AppData");
        EXPECT_EQ(info.AppDataPath(), registry.empty() ? std::wstring() : rtl::IncludeTrailingPathDelimiter(registry));
    }
    // With the user's hive redirected to an empty key, the executable's folder is left.
    testsupport::TestRegistryKey emptyHive;
    // Declared after the test key so that this handle is closed before the key itself is cleaned
    // up.
    rtl::UniqueKey empty;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, emptyHive.Path().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              empty.Put(), nullptr),
              ERROR_SUCCESS);
    // The redirection applies to the whole process, not to this object or thread, and lasts until
    // the call with nullptr below.
    if (RegOverridePredefKey(HKEY_CURRENT_USER, empty.Get()) != ERROR_SUCCESS)
        GTEST_SKIP() << "the user's hive cannot be redirected here";
    std::wstring path;
    {
        TVsSystemInfo info;
        // The path is kept in a variable so that the hive is restored before anything is compared.
        path = info.AppDataPath();
    }
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    std::wstring exe = ExecutablePath();
    // The + 1 keeps the backslash, so C:\dir\app.exe gives C:\dir\.
    EXPECT_EQ(path, exe.substr(0, exe.find_last_of(L'\\') + 1));
}

// Without the variables the paths come from the shell-folder values of the user's hive, here a test key.
TEST(SystemInfo, PathsWithoutVariablesComeFromTheShellFolderValues) {
    testsupport::TestRegistryKey base;
    rtl::UniqueKey hive, folders;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, base.Path().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, hive.Put(),
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(hive.Get(), L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, folders.Put(), nullptr),
              ERROR_SUCCESS);
    // One value lacks the final backslash and the other has it, which covers both adding it and
    // leaving it alone.
    const std::wstring roaming = L"C:\\from-registry\\roaming", local = L"C:\\from-registry\\local\\";
    // The registry takes the size in bytes including the terminator, hence (size + 1) *
    // sizeof(wchar_t). The second value is stored as REG_EXPAND_SZ to show that this type is
    // accepted too.
    RegSetValueExW(folders.Get(), L"AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(roaming.c_str()),
                   static_cast<DWORD>((roaming.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(folders.Get(), L"Local AppData", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(local.c_str()),
                   static_cast<DWORD>((local.size() + 1) * sizeof(wchar_t)));
    folders.Reset();

    // Both variables have to go, as either would win over the registry value under test.
    ScopedEnvironment noRoaming(L"AppData", nullptr);
    ScopedEnvironment noLocal(L"LocalAppData", nullptr);
    if (RegOverridePredefKey(HKEY_CURRENT_USER, hive.Get()) != ERROR_SUCCESS)
        GTEST_SKIP() << "the user's hive cannot be redirected here";
    std::wstring roamingPath, localPath;
    {
        TVsSystemInfo info;
        roamingPath = info.AppDataPath();
        localPath = info.LocalAppDataPath();
    }
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    EXPECT_EQ(roamingPath, roaming + L"\\");
    EXPECT_EQ(localPath, local);  // already ends in a backslash
}

TEST(SystemInfo, LocalAppDataPathUsesItsOwnVariableThenAppData) {
    testsupport::TempDir dir;
    std::wstring local = dir.File(L"local");
    ScopedEnvironment localEnv(L"LocalAppData", local.c_str());
    {
        TVsSystemInfo info;
        EXPECT_EQ(info.LocalAppDataPath(), local + L"\\");
    }
    // Saves the test's own value, not the original one. Destructors run in reverse order, so this
    // one puts the test value back first and localEnv then restores the original.
    ScopedEnvironment noLocal(L"LocalAppData", nullptr);
    TVsSystemInfo info;
    std::wstring registry = ShellFolderValue(L"Local AppData");
    // The last resort is the roaming path, used when neither the variable nor the registry value
    // exists.
    EXPECT_EQ(info.LocalAppDataPath(), registry.empty() ? info.AppDataPath() : rtl::IncludeTrailingPathDelimiter(registry));
}

TEST(SystemInfo, SystemPathEndsInOneBackslash) {
    wchar_t expected[MAX_PATH] = {};
    GetSystemDirectoryW(expected, MAX_PATH);
    TVsSystemInfo info;
    EXPECT_EQ(info.SystemPath(), rtl::IncludeTrailingPathDelimiter(expected));
}

TEST(SystemInfo, CpuSpeedIndexSumsRoundedTermsOnce) {
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> Processors;
        int32_t Expected;
    };
    // A term is first * second / 100, rounded before it is added. Two terms of 36.5 give 36 + 36 =
    // 72, not 73. 3333 * 3 / 100 = 99.99 gives 100, whereas rounding 33.33 first would give 99. No
    // processors give 0.
    const Case cases[] = {
        {{{2400, 4}}, 96},
        {{{3650, 1}, {3650, 1}}, 72},  // 36.5 rounds to the even 36
        {{{3750, 1}}, 38},             // 37.5 rounds to the even 38
        {{{3333, 3}}, 100},
        {{}, 0},
    };
    for (const Case& c : cases) {
        FakeProcessors info;
        info.Processors = c.Processors;
        EXPECT_EQ(info.CpuSpeedIndex(), c.Expected);
        // The second call must answer from the stored result, which the query count of 1 confirms.
        EXPECT_EQ(info.CpuSpeedIndex(), c.Expected);
        EXPECT_EQ(info.Queries, 1);
    }
}

TEST(SystemInfo, FailingCpuQueryRaisesOnceThenKeepsPartialSum) {
    FakeProcessors failing;
    failing.Processors = {{2400, 4}};
    failing.FailAfter = 0;
    EXPECT_THROW(failing.CpuSpeedIndex(), EVsSystemInfo);
    // A failed query counts as done: the next call does not raise or query again but returns the
    // sum reached so far, here 0.
    EXPECT_EQ(failing.CpuSpeedIndex(), 0);
    EXPECT_EQ(failing.Queries, 1);

    FakeProcessors partial;
    partial.Processors = {{2400, 4}, {1000, 2}};
    partial.FailAfter = 1;
    EXPECT_THROW(partial.CpuSpeedIndex(), EVsSystemInfo);
    // The first processor added 2400 * 4 / 100 = 96 before the failure, and that part is kept.
    EXPECT_EQ(partial.CpuSpeedIndex(), 96);
}

TEST(SystemInfo, CpuSpeedIndexFromManagementInstrumentation) {
    // Also on a thread whose COM apartment the host already chose differently, and COM is left as it was.
    for (DWORD model : {DWORD(0), DWORD(COINIT_MULTITHREADED)}) {
        SCOPED_TRACE(model);
        bool ok = false;
        // COM is initialised per thread, so a new thread starts with none of the state that other
        // tests may have left on the main one.
        std::thread worker([&] {
            if (model) {
                ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, model)));
            }
            TVsSystemInfo info;
            EXPECT_NO_THROW(info.CpuSpeedIndex());
            EXPECT_GE(info.CpuSpeedIndex(), 0);
            if (model) {
                // Still initialised in the host's model, with one reference of ours.
                EXPECT_EQ(CoInitializeEx(nullptr, model), S_FALSE);
                CoUninitialize();
                CoUninitialize();
            } else {
                // Our own initialisation was undone: another model can be chosen now.
                HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                // S_OK means this was the thread's first live initialisation. One left behind by
                // the index query would give S_FALSE or a changed-mode error instead.
                EXPECT_EQ(hr, S_OK);
                if (SUCCEEDED(hr)) CoUninitialize();
            }
            ok = true;
        });
        worker.join();
        EXPECT_TRUE(ok);
    }
}

TEST(SystemInfo, IsProcessRunningComparesTheFileNameIgnoringCase) {
    TVsSystemInfo info;
    std::wstring exe = ExecutablePath();
    std::wstring name = exe.substr(exe.find_last_of(L'\\') + 1);
    std::wstring flipped = name;
    // Swaps the case of the letters, so the name differs from the real one whatever case the
    // executable uses.
    for (wchar_t& c : flipped) c = iswupper(c) ? towlower(c) : towupper(c);
    EXPECT_TRUE(info.IsProcessRunning(name));
    EXPECT_TRUE(info.IsProcessRunning(flipped));
    // The argument has to be a bare file name; a full path matches nothing, even for a process
    // that is running.
    EXPECT_FALSE(info.IsProcessRunning(exe));
    EXPECT_FALSE(info.IsProcessRunning(L"no-such-program-here.exe"));
}

// The plug-in's Finalize frees the first-use libraries, so that its unload frees none under the loader lock.
TEST(SystemInfo, TheProcessSearchLoadsItsLibraryOnFirstUseAndFreeAllUnloadsIt) {
    TVsSystemInfo info;
    const std::wstring exe = ExecutablePath();
    const std::wstring name = exe.substr(exe.find_last_of(L'\\') + 1);
    // A precondition: an earlier process search in the same process leaves the library loaded
    // unless FreeAll has run since.
    ASSERT_EQ(GetModuleHandleW(L"psapi.dll"), nullptr);
    EXPECT_TRUE(info.IsProcessRunning(name));
    EXPECT_NE(GetModuleHandleW(L"psapi.dll"), nullptr);
    rtl::TDelayedLibrary::FreeAll();
    EXPECT_EQ(GetModuleHandleW(L"psapi.dll"), nullptr);
    // Freeing is not final, as the next search loads the library again.
    EXPECT_TRUE(info.IsProcessRunning(name));
}
