#include "foundation/uVsError.h"

#include <windows.h>

#include "foundation/uVsWindows.h"

void TVsError::SetWindowsError(uint32_t aErrCode) {
    theErrCode = vseWindows;
    theWinErrCode = aErrCode;
    theDescriptionValid = false;
}

void TVsError::SetWindowsLastError() { SetWindowsError(GetLastError()); }

void TVsError::SetError(TVsErrorCode aError) {
    theErrCode = aError;
    theDescriptionValid = false;
}

void TVsError::SetOK() { SetError(vseOK); }

bool TVsError::IsError() const noexcept {
    if (theErrCode == vseWindows) return theWinErrCode != 0;
    return theErrCode != vseOK;
}

const std::wstring& TVsError::Description() {
    if (theDescriptionValid) return theDescription;
    theDescription.clear();
    if (theErrCode == vseWindows) {
        wchar_t* buffer = nullptr;
        DWORD n = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            theWinErrCode, TVsWindows::MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer),
            0, nullptr);
        if (buffer) {
            theDescription.assign(buffer, n);
            LocalFree(buffer);
        }
    }
    theDescriptionValid = true;
    return theDescription;
}
