#include "Plugins/Torvel/uSafeFile.h"

#include <windows.h>

#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Same folder, so the final rename stays on one volume and is atomic.
std::wstring TempNameBeside(const std::wstring& aPath, unsigned aAttempt) {
    wchar_t suffix[40];
    swprintf(suffix, std::size(suffix), L".%lx-%lx-%u.tmp", GetCurrentProcessId(), GetTickCount(), aAttempt);
    return aPath + suffix;
}

}  // namespace

void WriteFileReplacing(const std::wstring& aPath, const std::function<void(rtl::TStream&)>& aWrite) {
    std::wstring temp;
    rtl::UniqueFile file;
    for (unsigned attempt = 0; !file && attempt < 16; ++attempt) {
        temp = TempNameBeside(aPath, attempt);
        file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file) rtl::RaiseLastOSError(L"Cannot create " + aPath);
    try {
        rtl::THandleStream stream(file.Get());
        aWrite(stream);
        if (!FlushFileBuffers(file.Get())) rtl::RaiseLastOSError(L"Cannot write " + aPath);
        file.Reset();
        if (!MoveFileExW(temp.c_str(), aPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            rtl::RaiseLastOSError(L"Cannot replace " + aPath);
    } catch (...) {
        file.Reset();
        DeleteFileW(temp.c_str());
        throw;
    }
}
