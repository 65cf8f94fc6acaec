/*
 * Moves whole files between disk and byte strings, builds a resource-only view of a copy of the
 * running program, and lists and names test inputs. Handles sit in owning wrappers, so early
 * returns close them, and failures come back as an empty result or false rather than as exceptions
 * raised here.
 */
#include "tests/support/TestFiles.h"

#include <algorithm>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace testsupport {

std::optional<std::string> ReadFileBytes(const std::wstring& aPath) {
    // Sharing read, write and delete lets a file be read while another handle still has it open
    // for writing.
    rtl::UniqueFile file(CreateFileW(aPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return std::nullopt;
    // Fewer bytes than the queried size may arrive if the file shrinks in between, so the count
    // read decides the length.
    bytes.resize(read);
    return bytes;
}

bool WriteFileBytes(const std::wstring& aPath, const std::string& aBytes) {
    rtl::UniqueFile file(CreateFileW(aPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), aBytes.data(), static_cast<DWORD>(aBytes.size()), &written, nullptr) &&
           written == aBytes.size();
}

rtl::UniqueModule ModuleWithResource(const std::wstring& aFolder, std::string_view aBytes, const wchar_t* aName,
                                     WORD aId) {
    const std::wstring path = aFolder + L"\\resources.dll";
    // The running program serves as a ready, valid module to add resources to; FALSE replaces a
    // copy left from an earlier call.
    if (!CopyFileW(rtl::ModuleFileName(nullptr).c_str(), path.c_str(), FALSE)) return {};
    HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
    if (!update) return {};
    void* data = const_cast<char*>(aBytes.data());
    const DWORD size = static_cast<DWORD>(aBytes.size());
    const bool added = UpdateResourceW(update, RT_RCDATA, aName, 0, data, size) &&
                       UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(aId), 0, data, size);
    // The update handle has to be ended in either case: a failed addition passes TRUE, which
    // discards the changes.
    if (!EndUpdateResourceW(update, !added) || !added) return {};
    return rtl::UniqueModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

std::vector<std::wstring> SortedFileNames(const std::wstring& aPattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    rtl::UniqueFind find(FindFirstFileW(aPattern.c_str(), &fd));
    if (!find) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileW(find.Get(), &fd));
    // The order of a directory search depends on the file system, so sorting keeps the list
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

// "a.b.txt" gives "a"; without a dot, find returns npos and the whole name is kept.
std::string FileStem(std::string_view aName) { return std::string(aName.substr(0, aName.find('.'))); }

std::string FileStem(std::wstring_view aName) { return FileStem(rtl::WideToUtf8(aName)); }

}  // namespace testsupport
