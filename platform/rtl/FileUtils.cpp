#include "platform/rtl/FileUtils.h"

#include <windows.h>

namespace rtl {

namespace {

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

// Position just after the last path delimiter (0 when there is none).
size_t NameStart(std::wstring_view FileName) {
    size_t i = FileName.size();
    while (i > 0 && !IsDelimiter(FileName[i - 1])) --i;
    return i;
}

}  // namespace

std::wstring ModuleFileName(HMODULE aModule) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(aModule, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return {};
        // A name that fills the buffer may have been cut short: try again with more room.
        if (n < name.size()) {
            name.resize(n);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

bool FileExists(const std::wstring& FileName) {
    DWORD a = GetFileAttributesW(FileName.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& Directory) {
    DWORD a = GetFileAttributesW(Directory.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::wstring& Directory) {
    std::wstring dir = ExcludeTrailingPathDelimiter(Directory);
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    std::wstring parent = ExcludeTrailingPathDelimiter(ExtractFilePath(dir));
    // A drive ("C:") or share root ends the climb.
    if (!parent.empty() && parent != dir && parent.back() != L':' && !ForceDirectories(parent)) return false;
    // A file of that name is in the way, not a directory that exists.
    return CreateDirectoryW(dir.c_str(), nullptr) || DirectoryExists(dir);
}

std::wstring IncludeTrailingPathDelimiter(std::wstring_view Path) {
    std::wstring p(Path);
    if (p.empty() || p.back() != L'\\') p += L'\\';
    return p;
}

std::wstring ExcludeTrailingPathDelimiter(std::wstring_view Path) {
    std::wstring p(Path);
    if (!p.empty() && p.back() == L'\\') p.pop_back();
    return p;
}

std::wstring ExtractFilePath(std::wstring_view FileName) { return std::wstring(FileName.substr(0, NameStart(FileName))); }

std::wstring ExtractFileName(std::wstring_view FileName) { return std::wstring(FileName.substr(NameStart(FileName))); }

std::wstring ExtractFileExt(std::wstring_view FileName) {
    size_t start = NameStart(FileName);
    size_t dot = FileName.rfind(L'.');
    if (dot == std::wstring_view::npos || dot < start) return {};
    return std::wstring(FileName.substr(dot));
}

}  // namespace rtl
