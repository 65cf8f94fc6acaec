#include "tests/support/TestFiles.h"

#include <windows.h>

#include "platform/rtl/Handles.h"

namespace testsupport {

std::optional<std::string> ReadFileBytes(const std::wstring& aPath) {
    rtl::UniqueFile file(CreateFileW(aPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return std::nullopt;
    bytes.resize(read);
    return bytes;
}

bool WriteFileBytes(const std::wstring& aPath, const std::string& aBytes) {
    rtl::UniqueFile file(CreateFileW(aPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), aBytes.data(), static_cast<DWORD>(aBytes.size()), &written, nullptr) &&
           written == aBytes.size();
}

}  // namespace testsupport
