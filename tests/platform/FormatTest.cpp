// Format's output set against the system's own formatting: the C runtime's printf (msvcrt, as Windows ships
// it) for what printf also does, and the locale functions' number and currency formats for grouping.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

using rtl::Format;
using rtl::TFormatSettings;
using rtl::TVarRec;

namespace {

// The system C runtime's printf, not the toolchain's own: its exponent has at least three digits.
std::wstring Crt(const wchar_t* aFormat, ...) {
    using TPrint = int(__cdecl*)(wchar_t*, size_t, const wchar_t*, va_list);
    // Looked up once, on the first call; the static keeps the address for the later ones.
    static const auto print = reinterpret_cast<TPrint>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "_vsnwprintf")));
    std::wstring out(4096, L'\0');
    va_list args;
    va_start(args, aFormat);
    // The result is the length without a terminator, or negative when the text does not fit in
    // 4096 characters. That second case becomes an empty string.
    const int n = print(out.data(), out.size(), aFormat, args);
    va_end(args);
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

// %g: the C runtime's %G with the exponent written without leading zeros ("1E+20", "1.5E-5").
std::wstring General(int aDigits, double aValue) {
    std::wstring s = Crt(L"%.*G", aDigits, aValue);
    // With "1E+020" the E is at index 1 and the exponent digits start at index 3. One zero goes,
    // leaving "1E+20", and the 2 ends the loop. The size test keeps the last digit even if it is a
    // zero, so "1.5E-005" stops at "1.5E-5".
    const size_t e = s.find(L'E');
    if (e != std::wstring::npos)
        while (s.size() > e + 3 && s[e + 2] == L'0') s.erase(e + 2, 1);
    return s;
}

// Replaces every point, so it suits text that holds numbers and blanks but no other use of a
// point.
std::wstring Separated(std::wstring aText, const TFormatSettings& aSettings) {
    for (wchar_t& c : aText)
        if (c == L'.') c = aSettings.DecimalSeparator;
    return aText;
}

// %n: the locale functions' grouping by three of the C runtime's fixed text, with the settings' separators.
std::wstring Grouped(int aDigits, double aValue, const TFormatSettings& aSettings) {
    // The C runtime does the rounding here, and the text then already has aDigits decimals, so
    // GetNumberFormatW has only separators left to place. With kPolish and two digits, -1234567.5
    // becomes "-1234567.50" and then "-1 234 567,50", the gaps being no-break spaces.
    const std::wstring plain = Crt(L"%.*f", aDigits, aValue);
    wchar_t decimal[] = {aSettings.DecimalSeparator, 0}, thousand[] = {aSettings.ThousandSeparator, 0};
    NUMBERFMTW f{static_cast<UINT>(aDigits), 1, 3, decimal, thousand, 1};
    wchar_t out[512];
    // The count includes the terminator, hence n - 1. On failure it is 0 and the result is empty.
    const int n = GetNumberFormatW(LOCALE_INVARIANT, 0, plain.c_str(), &f, out, 512);
    return std::wstring(out, n > 0 ? n - 1 : 0);
}

// %m: grouped likewise, the currency string after the number (positive order 1) and the minus in front of it
// all (negative order 5).
std::wstring Currency(int aDigits, double aValue, const TFormatSettings& aSettings) {
    const std::wstring plain = Crt(L"%.*f", aDigits, aValue);
    wchar_t decimal[] = {aSettings.DecimalSeparator, 0}, thousand[] = {aSettings.ThousandSeparator, 0};
    // The structure takes a pointer to writable characters, so the symbol needs a copy of its own
    // that lives until the call returns.
    std::wstring symbol = aSettings.CurrencyString;
    CURRENCYFMTW f{static_cast<UINT>(aDigits), 1, 3, decimal, thousand, 5, 1, symbol.data()};
    wchar_t out[512];
    // Orders 1 and 5 put nothing between number and symbol; a gap has to come from the currency
    // string itself, as in kPolish. There 1000.0 with one digit gives "1 000,0 zł".
    const int n = GetCurrencyFormatW(LOCALE_INVARIANT, 0, plain.c_str(), &f, out, 512);
    return std::wstring(out, n > 0 ? n - 1 : 0);
}

const TFormatSettings kPolish{L',', L'\u00A0', L" z\u0142"};
const TFormatSettings kNoGrouping{L',', 0, L""};

// Expected is a function, so building the table calls nothing in the system; the text is made when
// the case runs. Settings left out of a row are the default ones.
struct TFormatCase {
    const char* Name;
    const wchar_t* Format;
    std::vector<TVarRec> Args;
    std::function<std::wstring()> Expected;
    TFormatSettings Settings = {};
};

// GoogleTest finds this by argument type and prints the case's name in its messages in place of
// the raw bytes of the struct.
void PrintTo(const TFormatCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class FormatTest : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(FormatTest, WritesWhatTheSystemWrites) {
    const TFormatCase& c = GetParam();
    EXPECT_EQ(Format(c.Format, c.Args.data(), c.Args.size(), c.Settings), c.Expected());
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// The leading zeros and the letter digits make both the padding and the letter case of %p show in
// the comparison.
const void* const kPointer = reinterpret_cast<const void*>(uintptr_t{0x00ABCDEF});

// The two format strings of a row differ where the conventions do. Format's %x matches %X, %f
// without a precision has two decimals, and the precision of %e counts all digits, so %.3e is set
// against %.2E: -0.00012345 gives "-1.23E-004". An unsigned 64-bit argument stays unsigned under
// %d, so 1 << 63 is expected as 9223372036854775808. An index also moves the position for what
// follows: in "%1:s %0:s %s" the last %s takes argument 1, which gives "b a b".
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatTest,
    ::testing::ValuesIn(std::vector<TFormatCase>{
        {"Decimal", L"%d|%.5d|%.5d", {42, 42, -42}, [] { return Crt(L"%d|%.5d|%.5d", 42, 42, -42); }},
        {"UnsignedOfANegative", L"%u", {-1}, [] { return Crt(L"%u", -1); }},
        {"SixtyFourBits", L"%d %d", {INT64_MIN, INT64_MAX},
         [] { return Crt(L"%I64d %I64d", INT64_MIN, INT64_MAX); }},
        {"UnsignedPastSixtyThreeBits", L"%u %d", {UINT64_MAX, uint64_t{1} << 63},
         [] { return Crt(L"%I64u %I64u", UINT64_MAX, uint64_t{1} << 63); }},
        {"Hexadecimal", L"%x %.8x %x %x", {0xBEEF, 0xBEEF, -2, UINT64_MAX},
         [] { return Crt(L"%X %.8X %X %I64X", 0xBEEF, 0xBEEF, -2, UINT64_MAX); }},
        {"Fixed", L"%f %.3f %.1f", {1.005, -2.5, 999.95}, [] { return Crt(L"%.2f %.3f %.1f", 1.005, -2.5, 999.95); }},
        {"FixedOfAHugeValue", L"%.0f", {1e300}, [] { return Crt(L"%.0f", 1e300); }},
        {"FixedWithAHundredDigits", L"%.100f", {1.0 / 3}, [] { return Crt(L"%.100f", 1.0 / 3); }},
        {"Scientific", L"%e", {1234.5}, [] { return Crt(L"%.14E", 1234.5); }},
        {"ScientificWithPrecision", L"%.3e|%.1e|%.4e|%.2e", {-0.00012345, 9.96, 0.0, 1e300},
         [] { return Crt(L"%.2E|%.0E|%.3E|%.1E", -0.00012345, 9.96, 0.0, 1e300); }},
        {"GeneralFixed", L"%g %g %.3g %g", {1234.5, 0.0001, 123.0, double(0.1f)},
         [] { return General(15, 1234.5) + L" " + General(15, 0.0001) + L" " + General(3, 123.0) + L" " +
                     General(15, double(0.1f)); }},
        {"GeneralNeedingAnExponent", L"%g %g %.3g %g", {1e20, -1.25e-5, 12345.0, 1e-300},
         [] { return General(15, 1e20) + L" " + General(15, -1.25e-5) + L" " + General(3, 12345.0) + L" " +
                     General(15, 1e-300); }},
        {"Pointer", L"%p", {kPointer}, [] { return Crt(L"%p", kPointer); }},
        {"Strings", L"%s|%.2s|%s", {L"abc", L"abcdef", L""}, [] { return Crt(L"%s|%.2s|%s", L"abc", L"abcdef", L""); }},
        {"RightJustified", L"[%6d][%6s][%8.2f][%2s]", {42, L"ab", 3.14159, L"abcdef"},
         [] { return Crt(L"[%6d][%6s][%8.2f][%2s]", 42, L"ab", 3.14159, L"abcdef"); }},
        {"LeftJustified", L"[%-6d][%-6s]", {42, L"ab"}, [] { return Crt(L"[%-6d][%-6s]", 42, L"ab"); }},
        {"StarWidthAndPrecision", L"[%*d][%-*s][%.*f][%*.*s]", {5, 42, 4, L"a", 3, 3.14159, 6, 2, L"abcdef"},
         [] { return Crt(L"[%*d][%-*s][%.*f][%*.*s]", 5, 42, 4, L"a", 3, 3.14159, 6, 2, L"abcdef"); }},
        {"Percent", L"100%% of %d%%", {5}, [] { return Crt(L"100%% of %d%%", 5); }},
        {"DecimalSeparator", L"%.2f %.3e %g", {-1.5, 1234.5, 0.25},
         [] { return Separated(Crt(L"%.2f %.2E ", -1.5, 1234.5) + General(15, 0.25), kPolish); }, kPolish},
        {"ThousandSeparators", L"%n|%.0n|%.1n|%n", {1234567.891, -999999.4, 999.95, 12.0},
         [] { return Grouped(2, 1234567.891, {}) + L"|" + Grouped(0, -999999.4, {}) + L"|" + Grouped(1, 999.95, {}) +
                     L"|" + Grouped(2, 12.0, {}); }},
        {"ThousandSeparatorsOfTheSettings", L"%n|%.3n", {-1234567.5, 1e15},
         [] { return Grouped(2, -1234567.5, kPolish) + L"|" + Grouped(3, 1e15, kPolish); }, kPolish},
        {"NoThousandSeparator", L"%n", {1234567.5}, [] { return Grouped(2, 1234567.5, kNoGrouping); }, kNoGrouping},
        {"Currency", L"%m|%.0m|%m", {1234.5, -1234567.0, 0.5},
         [] { return Currency(2, 1234.5, {}) + L"|" + Currency(0, -1234567.0, {}) + L"|" + Currency(2, 0.5, {}); }},
        {"CurrencyOfTheSettings", L"%m|%.1m", {-9876543.21, 1000.0},
         [] { return Currency(2, -9876543.21, kPolish) + L"|" + Currency(1, 1000.0, kPolish); }, kPolish},
        // What printf has no form for.
        {"IndexSetsTheNextArgument", L"%1:s %0:s %s", {L"a", L"b"}, [] { return std::wstring(L"b a b"); }},
        {"IndexWithWidth", L"[%0:4d][%0:-4d][%1:.3d]", {7, 8}, [] { return std::wstring(L"[   7][7   ][008]"); }},
        {"NotANumber", L"%e %g %f %n %m", {kInf, -kInf, std::numeric_limits<double>::quiet_NaN(), kInf, -kInf},
         [] { return std::wstring(L"INF -INF NAN INF -INF"); }},
    }),
    [](const auto& aInfo) { return std::string(aInfo.param.Name); });

// A row has to say which of two messages it expects, since both kinds of mismatch raise the same
// exception type.
struct TErrorCase {
    const char* Name;
    const wchar_t* Format;
    std::vector<TVarRec> Args;
    bool MissingArgument;  // else: invalid or incompatible
};

void PrintTo(const TErrorCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class FormatErrorTest : public ::testing::TestWithParam<TErrorCase> {};

// Format texts come from language files too: every mismatch is the format error, naming the format.
TEST_P(FormatErrorTest, RaisesTheFormatError) {
    const TErrorCase& c = GetParam();
    const std::wstring format = c.Format;
    // The message quotes the whole format, not the conversion that failed: "Sheet %d: %s" with one
    // argument gives "No argument for format 'Sheet %d: %s'".
    const std::wstring expected = c.MissingArgument ? L"No argument for format '" + format + L"'"
                                                    : L"Format '" + format + L"' invalid or incompatible with argument";
    try {
        Format(c.Format, c.Args.data(), c.Args.size(), TFormatSettings{});
        // Reached only when Format returns. An exception of another type passes the handler below
        // and is left to GoogleTest to report.
        ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), expected);
    }
}

// The line between the two messages runs through the index. With two arguments, %2:s points just
// behind the last one and counts as a missing argument, while %3:s lies further out and counts as
// invalid. A star takes its argument before the value does, so {L"5", 1} offers a string as the
// width. Widths of 100001 are refused alike whether they stand in the format or come from the
// arguments.
INSTANTIATE_TEST_SUITE_P(
    Mismatches, FormatErrorTest,
    ::testing::ValuesIn(std::vector<TErrorCase>{
        {"FewerArgumentsThanConversions", L"Sheet %d: %s", {1}, true},
        {"NoArgumentForTheWidth", L"%*d", {}, true},
        {"IndexAtTheEnd", L"%2:s", {L"a", L"b"}, true},
        {"IndexPastTheEnd", L"%3:s", {L"a", L"b"}, false},
        {"UnknownConversion", L"%q", {1}, false},
        {"UnknownConversionAfterWidth", L"%5.2k", {1.0}, false},
        {"PercentAtTheEnd", L"50%", {}, false},
        {"NoConversionAfterTheWidth", L"%5", {1}, false},
        {"IntegerForAString", L"%s", {1}, false},
        {"StringForAnInteger", L"%d", {L"1"}, false},
        {"IntegerForAFloat", L"%f", {1}, false},
        {"FloatForAnInteger", L"%x", {1.0}, false},
        {"IntegerForAPointer", L"%p", {1}, false},
        {"PointerForAString", L"%s", {kPointer}, false},
        {"StringForTheWidth", L"%*d", {L"5", 1}, false},
        {"WidthPastTheLimit", L"%100001d", {1}, false},
        {"WidthFromTheArgumentsPastTheLimit", L"%*d", {100001, 1}, false},
        {"PrecisionFromTheArgumentsPastTheLimit", L"%.*d", {1000000000, 1}, false},
    }),
    [](const auto& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace
