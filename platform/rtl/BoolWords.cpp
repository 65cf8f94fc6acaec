#include "platform/rtl/BoolWords.h"

#include <cwchar>

#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

std::vector<std::wstring> trueWords;
std::vector<std::wstring> falseWords;

void VerifyBoolStrs() {
    if (trueWords.empty()) trueWords.emplace_back(L"True");
    if (falseWords.empty()) falseWords.emplace_back(L"False");
}

bool IsWordOf(const std::vector<std::wstring>& words, std::wstring_view text) {
    for (const std::wstring& w : words)
        if (SameText(w, text)) return true;
    return false;
}

// Blanks around the number are allowed, nothing else after it.
bool TryNumber(std::wstring_view text, double& value) {
    std::wstring s(text);
    const wchar_t* begin = s.c_str();
    wchar_t* end = nullptr;
    value = std::wcstod(begin, &end);
    if (end == begin) return false;
    while (*end == L' ') ++end;
    return *end == L'\0';
}

}  // namespace

std::vector<std::wstring>& TrueBoolStrs() { return trueWords; }
std::vector<std::wstring>& FalseBoolStrs() { return falseWords; }

std::wstring BoolToStr(bool aValue, bool aUseBoolStrs) {
    if (!aUseBoolStrs) return aValue ? L"-1" : L"0";
    VerifyBoolStrs();
    return aValue ? trueWords.front() : falseWords.front();
}

bool TryStrToBool(std::wstring_view aText, bool& aValue) {
    VerifyBoolStrs();
    if (IsWordOf(trueWords, aText)) {
        aValue = true;
        return true;
    }
    if (IsWordOf(falseWords, aText)) {
        aValue = false;
        return true;
    }
    double number = 0;
    if (!TryNumber(aText, number)) return false;
    aValue = number != 0;
    return true;
}

bool StrToBool(std::wstring_view aText) {
    bool value = false;
    if (!TryStrToBool(aText, value))
        throw EConvertError(L"'" + std::wstring(aText) + L"' is not a valid boolean value");
    return value;
}

}  // namespace rtl
