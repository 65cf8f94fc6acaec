#pragma once
// File-name and folder helpers of the run-time library.
#include <windows.h>

#include <string>
#include <string_view>

namespace rtl {

// The full file name of a loaded module (nullptr: the program); empty when the system gives none.
std::wstring ModuleFileName(HMODULE aModule);

bool FileExists(const std::wstring& FileName);
bool DirectoryExists(const std::wstring& Directory);
// Creates the folder with every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::wstring& Directory);

std::wstring IncludeTrailingPathDelimiter(std::wstring_view Path);
std::wstring ExcludeTrailingPathDelimiter(std::wstring_view Path);
// The folder part with its trailing backslash; empty when there is none.
std::wstring ExtractFilePath(std::wstring_view FileName);
std::wstring ExtractFileName(std::wstring_view FileName);
// The extension with its dot; empty when the name has none.
std::wstring ExtractFileExt(std::wstring_view FileName);

}  // namespace rtl
