#include "platform/rtl/SysUtils.h"

#include <windows.h>

#include "platform/rtl/ClassName.h"

namespace rtl {

namespace {

std::string WideToMultiByte(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::wstring MultiByteToWide(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) { return WideToMultiByte(CP_UTF8, text); }

std::wstring Utf8ToWide(std::string_view text) { return MultiByteToWide(CP_UTF8, text); }

std::wstring AnsiToWide(std::string_view text) { return MultiByteToWide(CP_ACP, text); }

std::string WideToAnsi(std::wstring_view text) { return WideToMultiByte(CP_ACP, text); }

int CompareText(std::wstring_view A, std::wstring_view B) {
    // The system refuses a text without characters when it comes without a pointer.
    if (A.empty() || B.empty()) return static_cast<int>(!A.empty()) - static_cast<int>(!B.empty());
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, A.data(), static_cast<int>(A.size()), B.data(),
                          static_cast<int>(B.size())) -
           CSTR_EQUAL;
}

bool SameText(std::wstring_view A, std::wstring_view B) { return CompareText(A, B) == 0; }

Exception::Exception(std::wstring message) : message_(std::move(message)), narrow_(WideToUtf8(message_)) {}

std::string Exception::ClassName() const { return ClassNameOf(*this); }

void Exception::SetMessage(std::wstring message) {
    message_ = std::move(message);
    narrow_ = WideToUtf8(message_);
}

EOSError::EOSError(std::wstring message, unsigned long errorCode)
    : Exception(std::move(message)), errorCode_(errorCode) {}

std::wstring SysErrorMessage(unsigned long errorCode) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                             nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (n && buffer) {
        text.assign(buffer, n);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                                 text.back() == L'.'))
            text.pop_back();
    }
    if (buffer) LocalFree(buffer);
    return text;
}

void RaiseLastOSError(std::wstring_view call) {
    DWORD code = GetLastError();
    std::wstring message = L"System Error.  Code: " + std::to_wstring(code) + L".\r\n" + SysErrorMessage(code);
    if (!call.empty()) message += L" (" + std::wstring(call) + L")";
    throw EOSError(message, code);
}

void CheckListIndex(int aIndex, int aCount) {
    if (aIndex < 0 || aIndex >= aCount) throw EListError(L"List index out of bounds (" + std::to_wstring(aIndex) + L")");
}

std::wstring ExceptionMessage(const std::exception& e) {
    if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->Message();
    return Utf8ToWide(e.what());
}

}
