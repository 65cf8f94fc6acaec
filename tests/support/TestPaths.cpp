/*
 * Supplies the build's fixed paths and names scratch folders and registry keys that parallel test
 * processes can't collide on. Names join the process id with a counter, and the destructors delete
 * whatever was put under them.
 */
#include "tests/support/TestPaths.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/rtl/Handles.h"

namespace testsupport {

std::wstring BuildDir() { return TORVEL_BUILD_DIR; }
std::wstring TestDataDir() { return TORVEL_TESTDATA_DIR; }
std::wstring SourceDir() { return TORVEL_SOURCE_DIR; }
std::wstring PluginPath() { return BuildDir() + L"\\Torvel.plg"; }

namespace {
// Shared by folders and keys, so numbers within either kind may skip; atomic, so threads get
// different ones.
std::atomic<unsigned> counter{0};

void RemoveTree(const std::wstring& path) {
    std::wstring pattern = path + L"\\*";
    WIN32_FIND_DATAW fd;
    rtl::UniqueFind find(FindFirstFileW(pattern.c_str(), &fd));
    if (find) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = path + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                // DeleteFileW refuses a read-only file, so its attributes are cleared first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(find.Get(), &fd));
        // An open search keeps the folder in use, so it is closed before the folder is removed.
        find.Reset();
    }
    RemoveDirectoryW(path.c_str());
}
}

TempDir::TempDir() {
    std::wstring root = BuildDir() + L"\\testtmp";
    CreateDirectoryW(root.c_str(), nullptr);
    for (;;) {
        path_ = root + L"\\t" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(counter++);
        // A folder left by an earlier process with the same id makes this fail, and the next
        // number is tried.
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
}

TempDir::~TempDir() { RemoveTree(path_); }

TestRegistryKey::TestRegistryKey()
    : path_(L"Software\\TorvelTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++)) {}

TestRegistryKey::~TestRegistryKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
}

}
