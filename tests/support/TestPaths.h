#pragma once
#include <string>

namespace testsupport {
// Folders of the build, the test corpora (tests/data) and the sources, as Windows paths.
std::wstring BuildDir();
std::wstring TestDataDir();
std::wstring SourceDir();
// The built plug-in, Torvel.plg.
std::wstring PluginPath();
// A fresh, empty folder under the build's temp area, removed by the caller's TempDir.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
private:
    std::wstring path_;
};
// A key of this process's own under HKEY_CURRENT_USER (Software\TorvelTests\<process>-<n>, given without a
// leading backslash), not yet made; deleted with everything under it when this object goes. Test processes run
// side by side, so no test touches a key of fixed name.
class TestRegistryKey {
public:
    TestRegistryKey();
    ~TestRegistryKey();
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;
    const std::wstring& Path() const { return path_; }
private:
    std::wstring path_;
};
}
