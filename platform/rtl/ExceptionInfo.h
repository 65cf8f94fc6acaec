#pragma once
// What an exception becomes where it must not go on: at the host boundary, in a window procedure, in the
// crash report. Every such place describes the exception through this one mapping.
#include <windows.h>

#include <string>

namespace rtl {

struct TExceptionInfo {
    std::string ClassName;  // "" when the exception is not a class we can name
    std::wstring Message;
    HRESULT Status = E_FAIL;  // the status the exception carries, E_FAIL when it carries none
};

// Describes the exception being handled; call it inside a catch block. Never throws.
TExceptionInfo CurrentExceptionInfo() noexcept;

}  // namespace rtl
