#pragma once
// Type-safe formatted output in the run-time library's notation:
//   "%" [index ":"] ["-"] [width] ["." precision] type, type one of d u x e f g n m p s, and "%%".
// Width and precision, at most 100000, may be "*" (taken from the arguments). Every mismatch between a
// specifier and its argument raises EConvertError: format texts also come from language files.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace rtl {

struct TFormatSettings {
    wchar_t DecimalSeparator = L'.';
    wchar_t ThousandSeparator = L',';
    std::wstring CurrencyString = L"$";
};

class TVarRec {
public:
    enum class Kind { Integer, Float, String, Pointer };

    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                               !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char>,
                                           int> = 0>
    TVarRec(T v) : kind_(Kind::Integer), int_(static_cast<int64_t>(v)), unsigned_(std::is_unsigned_v<T>) {}
    TVarRec(bool v) : kind_(Kind::Integer), int_(v ? 1 : 0) {}
    TVarRec(float v) : kind_(Kind::Float), float_(v) {}
    TVarRec(double v) : kind_(Kind::Float), float_(v) {}
    TVarRec(long double v) : kind_(Kind::Float), float_(v) {}
    TVarRec(const wchar_t* v) : kind_(Kind::String), str_(v ? v : L"") {}
    TVarRec(std::wstring_view v) : kind_(Kind::String), str_(v) {}
    TVarRec(const std::wstring& v) : kind_(Kind::String), str_(v) {}
    TVarRec(wchar_t v) : kind_(Kind::String), str_(1, v) {}
    TVarRec(const void* v) : kind_(Kind::Pointer), ptr_(v) {}

    Kind kind() const { return kind_; }
    int64_t AsInteger() const { return int_; }
    bool IsUnsigned() const { return unsigned_; }
    long double AsFloat() const { return float_; }
    std::wstring_view AsString() const { return str_; }
    const void* AsPointer() const { return ptr_; }

private:
    Kind kind_;
    int64_t int_ = 0;
    bool unsigned_ = false;
    long double float_ = 0;
    std::wstring str_;
    const void* ptr_ = nullptr;
};

// The number format of the user's locale (decimal and thousands separators, currency).
TFormatSettings UserFormatSettings();

std::wstring Format(std::wstring_view format, std::initializer_list<TVarRec> args);
std::wstring Format(std::wstring_view format, std::initializer_list<TVarRec> args,
                    const TFormatSettings& settings);
std::wstring Format(std::wstring_view format, const TVarRec* args, size_t count,
                    const TFormatSettings& settings);

}
