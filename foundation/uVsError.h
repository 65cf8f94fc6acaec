#pragma once
// An error object that an operation fills in instead of raising: a library code or a Windows code.
#include <cstdint>
#include <string>

enum TVsErrorCode {
    vseWindows,
    vseOK,
    vseFailed,
    vseCannotInitialize,
    vseCannotRead,
    vseCannotWrite,
    vseCannotGetHostName,
    vseCannotSelect,
    vseCannotSetOption,
    vseCannotCreate,
    vseCannotGetHostByName,
    vseCannotConnect,
    vseCannotBind,
    vseCannotListen,
    vseConnectionClosed,
};

class TVsError {
public:
    TVsError() = default;

    void SetWindowsError(uint32_t aErrCode);
    // Takes the calling thread's last Windows error at the moment of the call.
    void SetWindowsLastError();
    void SetError(TVsErrorCode aError);
    void SetOK();

    bool IsError() const noexcept;
    // The system's message for a Windows error (with its closing line break); empty for library codes.
    const std::wstring& Description();

    TVsErrorCode ErrCode() const noexcept { return theErrCode; }
    uint32_t WinErrCode() const noexcept { return theWinErrCode; }

private:
    TVsErrorCode theErrCode = vseOK;
    uint32_t theWinErrCode = 0;
    std::wstring theDescription;
    bool theDescriptionValid = true;
};
