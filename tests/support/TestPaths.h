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
}
