#pragma once
// The run-time library's exception classes and a few text helpers.
#include <exception>
#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == 2, "wide strings are UTF-16 on this target");

namespace rtl {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
// Bytes in the system's ANSI code page.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

// Compares two texts ignoring case by the user's locale: below, equal to or above 0.
int CompareText(std::wstring_view A, std::wstring_view B);
bool SameText(std::wstring_view A, std::wstring_view B);

// Base of every exception the system raises; carries a wide message.
class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const noexcept { return message_; }
    void SetMessage(std::wstring message);
    // The class name of the exception's dynamic type, as reports and the host show it.
    std::string ClassName() const;
    const char* what() const noexcept override { return narrow_.c_str(); }
private:
    std::wstring message_;
    std::string narrow_;
};

#define RTL_EXCEPTION_CLASS(Name, Base) \
    class Name : public Base {          \
    public:                             \
        using Base::Base;               \
    }

RTL_EXCEPTION_CLASS(EAbort, Exception);
RTL_EXCEPTION_CLASS(EConvertError, Exception);
RTL_EXCEPTION_CLASS(EArgumentException, Exception);
RTL_EXCEPTION_CLASS(EListError, Exception);
RTL_EXCEPTION_CLASS(ERangeError, Exception);
RTL_EXCEPTION_CLASS(EOutOfResources, Exception);
RTL_EXCEPTION_CLASS(EOutOfMemory, Exception);
RTL_EXCEPTION_CLASS(EInvalidOperation, Exception);
RTL_EXCEPTION_CLASS(EInvalidCast, Exception);
RTL_EXCEPTION_CLASS(EStreamError, Exception);
RTL_EXCEPTION_CLASS(EReadError, EStreamError);
RTL_EXCEPTION_CLASS(EWriteError, EStreamError);
RTL_EXCEPTION_CLASS(EFOpenError, EStreamError);
RTL_EXCEPTION_CLASS(EFCreateError, EStreamError);

// A failed Windows call, with its error code.
class EOSError : public Exception {
public:
    EOSError(std::wstring message, unsigned long errorCode);
    unsigned long ErrorCode() const noexcept { return errorCode_; }
private:
    unsigned long errorCode_;
};

// The system's text for a Windows error code ("" when it has none).
std::wstring SysErrorMessage(unsigned long errorCode);
// Raises EOSError for GetLastError(), naming the failed call.
[[noreturn]] void RaiseLastOSError(std::wstring_view call = {});

// Raises EListError "List index out of bounds (aIndex)" unless 0 <= aIndex < aCount: every list's check.
void CheckListIndex(int aIndex, int aCount);

// The text of any exception: Message() of ours, what() of the standard ones.
std::wstring ExceptionMessage(const std::exception& e);

}
