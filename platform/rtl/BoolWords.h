#pragma once
// The run-time library's words for true and false, and the conversions between Boolean values and
// text that they drive.
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// The accepted words; the first of each list is the one written. An empty list reads as "True" or
// "False" the next time a conversion needs it.
std::vector<std::wstring>& TrueBoolStrs();
std::vector<std::wstring>& FalseBoolStrs();

// With aUseBoolStrs the first word of the matching list, else "-1" or "0".
std::wstring BoolToStr(bool aValue, bool aUseBoolStrs = false);
// Any word of either list (ignoring case), else a number: zero is false, anything else true.
bool TryStrToBool(std::wstring_view aText, bool& aValue);
// Raises EConvertError when the text is neither a word of the lists nor a number.
bool StrToBool(std::wstring_view aText);

}  // namespace rtl
