#include "Plugins/Torvel/uSafeFile.h"

#include <windows.h>

#include <cwchar>
#include <iterator>
#include <utility>

#include "platform/rtl/SysUtils.h"

namespace {

// Same folder, so the final rename stays on one volume and is atomic.
std::wstring TempNameBeside(const std::wstring& aPath, unsigned aAttempt) {
    wchar_t suffix[40];
    swprintf(suffix, std::size(suffix), L".%lx-%lx-%u.tmp", GetCurrentProcessId(), GetTickCount(), aAttempt);
    return aPath + suffix;
}

HANDLE CreateBeside(const std::wstring& aPath, std::wstring& aTemp) {
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        aTemp = TempNameBeside(aPath, attempt);
        HANDLE file = CreateFileW(aTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

TReplacingFile::TReplacingFile(std::wstring aPath)
    : path_(std::move(aPath)), file_(CreateBeside(path_, temp_)), stream_(file_.Get()) {
    if (!file_) rtl::RaiseLastOSError(L"Cannot create " + path_);
}

TReplacingFile::~TReplacingFile() {
    if (!file_) return;
    file_.Reset();
    DeleteFileW(temp_.c_str());
}

void TReplacingFile::Commit() {
    if (!FlushFileBuffers(file_.Get())) rtl::RaiseLastOSError(L"Cannot write " + path_);
    file_.Reset();
    if (!MoveFileExW(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp_.c_str());
        SetLastError(error);
        rtl::RaiseLastOSError(L"Cannot replace " + path_);
    }
}
