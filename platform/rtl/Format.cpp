#include "platform/rtl/Format.h"

#include <windows.h>

#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rtl {

namespace {

[[noreturn]] void Invalid(std::wstring_view format) {
    throw EConvertError(L"Format '" + std::wstring(format) + L"' invalid or incompatible with argument");
}

[[noreturn]] void NoArgument(std::wstring_view format) {
    throw EConvertError(L"No argument for format '" + std::wstring(format) + L"'");
}

std::wstring Narrow2Wide(const char* s) {
    std::wstring out;
    for (; *s; ++s) out += static_cast<wchar_t>(static_cast<unsigned char>(*s));
    return out;
}

// Widths and precisions, written or taken from the arguments, stay below this.
constexpr int64_t kMaxWidth = 100000;

// printf's text of v, however long: a fixed text of a large value has hundreds of digits.
std::string Printed(const char* format, int precision, long double v) {
    const int n = __mingw_snprintf(nullptr, 0, format, precision, v);
    std::string s(static_cast<size_t>(n < 0 ? 0 : n) + 1, '\0');
    __mingw_snprintf(s.data(), s.size(), format, precision, v);
    s.pop_back();
    return s;
}

std::wstring FixedText(long double v, int precision, const TFormatSettings& fs, bool thousands) {
    std::wstring s = Narrow2Wide(Printed("%.*Lf", precision, v).c_str());
    size_t dot = s.find(L'.');
    if (dot != std::wstring::npos) s[dot] = fs.DecimalSeparator;
    if (thousands && fs.ThousandSeparator) {
        size_t intEnd = dot == std::wstring::npos ? s.size() : dot;
        size_t intBegin = (!s.empty() && s[0] == L'-') ? 1 : 0;
        for (ptrdiff_t i = static_cast<ptrdiff_t>(intEnd) - 3; i > static_cast<ptrdiff_t>(intBegin); i -= 3)
            s.insert(static_cast<size_t>(i), 1, fs.ThousandSeparator);
    }
    return s;
}

// Scientific text with a sign and at least three exponent digits: 1.2345E+003.
std::wstring ScientificText(long double v, int digits, const TFormatSettings& fs) {
    if (digits < 1) digits = 1;
    if (digits > 18) digits = 18;
    const std::string s = Printed("%.*LE", digits - 1, v);
    size_t e = s.find('E');
    std::string mantissa = s.substr(0, e);
    char sign = s[e + 1];
    std::string exp = s.substr(e + 2);
    while (exp.size() < 3) exp.insert(exp.begin(), '0');
    std::wstring out = Narrow2Wide(mantissa.c_str());
    size_t dot = out.find(L'.');
    if (dot != std::wstring::npos) out[dot] = fs.DecimalSeparator;
    return out + L"E" + static_cast<wchar_t>(sign) + Narrow2Wide(exp.c_str());
}

std::wstring GeneralText(long double v, int digits, const TFormatSettings& fs) {
    if (digits < 1 || digits > 18) digits = 15;
    const std::string s = Printed("%.*LG", digits, v);
    size_t e = s.find('E');
    std::wstring out;
    if (e == std::string::npos) {
        out = Narrow2Wide(s.c_str());
    } else {
        std::string exp = s.substr(e + 2);
        while (exp.size() > 1 && exp[0] == '0') exp.erase(exp.begin());
        out = Narrow2Wide(s.substr(0, e).c_str()) + L"E" + static_cast<wchar_t>(s[e + 1]) +
              Narrow2Wide(exp.c_str());
    }
    size_t dot = out.find(L'.');
    if (dot != std::wstring::npos) out[dot] = fs.DecimalSeparator;
    return out;
}

}

TFormatSettings UserFormatSettings() {
    TFormatSettings s;
    wchar_t buf[16];
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 16) > 1) s.DecimalSeparator = buf[0];
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, 16) > 1) s.ThousandSeparator = buf[0];
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SCURRENCY, buf, 16) > 1) s.CurrencyString = buf;
    return s;
}

std::wstring Format(std::wstring_view format, std::initializer_list<TVarRec> args) {
    return Format(format, args.begin(), args.size(), TFormatSettings{});
}

std::wstring Format(std::wstring_view format, std::initializer_list<TVarRec> args,
                    const TFormatSettings& settings) {
    return Format(format, args.begin(), args.size(), settings);
}

std::wstring Format(std::wstring_view format, const TVarRec* args, size_t count,
                    const TFormatSettings& fs) {
    std::wstring out;
    size_t next = 0;
    size_t i = 0;
    const size_t n = format.size();

    auto takeArg = [&]() -> const TVarRec& {
        if (next >= count) NoArgument(format);
        return args[next++];
    };
    auto readNumber = [&](int& value) -> bool {
        if (i < n && format[i] == L'*') {
            const TVarRec& a = takeArg();
            if (a.kind() != TVarRec::Kind::Integer || a.AsInteger() > kMaxWidth || a.AsInteger() < -kMaxWidth)
                Invalid(format);
            value = static_cast<int>(a.AsInteger());
            ++i;
            return true;
        }
        if (i >= n || format[i] < L'0' || format[i] > L'9') return false;
        value = 0;
        while (i < n && format[i] >= L'0' && format[i] <= L'9') {
            value = value * 10 + (format[i] - L'0');
            if (value > kMaxWidth) Invalid(format);
            ++i;
        }
        return true;
    };

    while (i < n) {
        wchar_t c = format[i++];
        if (c != L'%') {
            out += c;
            continue;
        }
        if (i >= n) Invalid(format);
        if (format[i] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        // [index ":"]
        int number = -1;
        if (readNumber(number) && i < n && format[i] == L':') {
            if (number < 0 || static_cast<size_t>(number) > count) Invalid(format);
            next = static_cast<size_t>(number);
            ++i;
            number = -1;
        }
        bool left = false;
        int width = number;
        if (width < 0) {
            if (i < n && format[i] == L'-') {
                left = true;
                ++i;
            }
            readNumber(width);
        }
        int precision = -1;
        if (i < n && format[i] == L'.') {
            ++i;
            if (!readNumber(precision)) precision = 0;
        }
        if (i >= n) Invalid(format);
        wchar_t type = static_cast<wchar_t>(towlower(format[i++]));
        const TVarRec& a = takeArg();
        std::wstring piece;
        switch (type) {
        case L'd':
        case L'u': {
            if (a.kind() != TVarRec::Kind::Integer) Invalid(format);
            int64_t v = a.AsInteger();
            if (type == L'u' && !a.IsUnsigned() && v < 0) v = static_cast<int64_t>(static_cast<uint32_t>(v));
            // An unsigned 64-bit value past 63 bits is stored as a negative one.
            const bool neg = v < 0 && !a.IsUnsigned();
            std::wstring digits = std::to_wstring(neg ? 0ull - static_cast<unsigned long long>(v)
                                                      : static_cast<unsigned long long>(v));
            if (precision > 0 && static_cast<int>(digits.size()) < precision)
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), L'0');
            piece = (neg ? L"-" : L"") + digits;
            break;
        }
        case L'x': {
            if (a.kind() != TVarRec::Kind::Integer) Invalid(format);
            int64_t v = a.AsInteger();
            unsigned long long u = (v < 0 && v >= INT32_MIN && !a.IsUnsigned()) ? static_cast<uint32_t>(v)
                                                                                 : static_cast<unsigned long long>(v);
            wchar_t buf[32];
            swprintf(buf, 32, L"%llX", u);
            piece = buf;
            if (precision > 0 && static_cast<int>(piece.size()) < precision)
                piece.insert(0, static_cast<size_t>(precision) - piece.size(), L'0');
            break;
        }
        case L'e':
        case L'f':
        case L'g':
        case L'n':
        case L'm': {
            if (a.kind() != TVarRec::Kind::Float) Invalid(format);
            long double v = a.AsFloat();
            if (!std::isfinite(v)) piece = std::isnan(v) ? L"NAN" : v < 0 ? L"-INF" : L"INF";
            else if (type == L'f') piece = FixedText(v, precision < 0 ? 2 : precision, fs, false);
            else if (type == L'n') piece = FixedText(v, precision < 0 ? 2 : precision, fs, true);
            else if (type == L'm') piece = FixedText(v, precision < 0 ? 2 : precision, fs, true) + fs.CurrencyString;
            else if (type == L'e') piece = ScientificText(v, precision < 0 ? 15 : precision, fs);
            else piece = GeneralText(v, precision < 0 ? 15 : precision, fs);
            break;
        }
        case L's': {
            if (a.kind() != TVarRec::Kind::String) Invalid(format);
            piece = a.AsString();
            if (precision >= 0 && piece.size() > static_cast<size_t>(precision)) piece.resize(static_cast<size_t>(precision));
            break;
        }
        case L'p': {
            if (a.kind() != TVarRec::Kind::Pointer) Invalid(format);
            wchar_t buf[32];
            swprintf(buf, 32, L"%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(a.AsPointer())));
            piece = buf;
            break;
        }
        default:
            Invalid(format);
        }
        if (width > 0 && static_cast<int>(piece.size()) < width) {
            size_t pad = static_cast<size_t>(width) - piece.size();
            if (left) piece.append(pad, L' ');
            else piece.insert(0, pad, L' ');
        }
        out += piece;
    }
    return out;
}

}
