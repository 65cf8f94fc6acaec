#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/uVsCodePage.h"
#include "platform/rtl/Format.h"
#include "tests/foundation/LogCapture.h"

namespace {

// What the system itself answers, for comparison.
std::optional<CHARSETINFO> SystemTranslate(uintptr_t aSource, DWORD aFlags) {
    CHARSETINFO info{};
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(aSource), &info, aFlags)) return std::nullopt;
    return info;
}

std::wstring SystemToWide(UINT aCodePage, const std::string& aText) {
    int n = MultiByteToWideChar(aCodePage, 0, aText.data(), static_cast<int>(aText.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(aCodePage, 0, aText.data(), static_cast<int>(aText.size()), out.data(), n);
    return out;
}

std::string SystemToBytes(UINT aCodePage, const std::wstring& aText) {
    int n = WideCharToMultiByte(aCodePage, 0, aText.data(), static_cast<int>(aText.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(aCodePage, 0, aText.data(), static_cast<int>(aText.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A code page that no system knows.
constexpr uint32_t UnknownCodePage = 12345;

}

TEST(CodePage, CharsetAndCodePageFollowEachOther) {
    TVsCodePage cp;
    EXPECT_EQ(cp.Charset(), 1);
    EXPECT_EQ(cp.CodePage(), 0u);

    cp.SetCodePage(1250);
    EXPECT_EQ(cp.CodePage(), 1250u);
    EXPECT_EQ(cp.Charset(), 238);

    cp.SetCharset(204);
    EXPECT_EQ(cp.Charset(), 204);
    EXPECT_EQ(cp.CodePage(), 1251u);

    cp.SetCharset(99);  // no such character set: the code page stays
    EXPECT_EQ(cp.Charset(), 99);
    EXPECT_EQ(cp.CodePage(), 1251u);

    cp.SetCodePage(UnknownCodePage);  // and the other way round
    EXPECT_EQ(cp.CodePage(), UnknownCodePage);
    EXPECT_EQ(cp.Charset(), 99);

    EXPECT_EQ(TVsCodePage::CharsetToCodePage(238), 1250u);
    EXPECT_EQ(TVsCodePage::CharsetToCodePage(99), 0u);
}

TEST(CodePage, LocaleGivesTheSystemsCharsetAndCodePage) {
    for (uint16_t langId : {0x0409, 0x0415, 0x0419, 0x0408, 0x0411, 0x041F}) {
        SCOPED_TRACE(langId);
        wchar_t text[10] = {};
        ASSERT_GT(GetLocaleInfoW(langId, LOCALE_IDEFAULTANSICODEPAGE, text, 10), 0);
        uint32_t expectedCodePage = static_cast<uint32_t>(_wtoi(text));
        auto expected = SystemTranslate(expectedCodePage, TCI_SRCCODEPAGE);
        ASSERT_TRUE(expected);

        TVsCodePage cp;
        cp.SetLocale(langId);
        EXPECT_EQ(cp.CodePage(), expectedCodePage);
        EXPECT_EQ(cp.Charset(), expected->ciCharset);
        EXPECT_EQ(TVsCodePage::LocaleToCharset(langId), expected->ciCharset);
    }
}

TEST(CodePage, UnknownLocaleKeepsFieldsAndGivesDefaultCharset) {
    uint16_t unknown = 0;
    for (uint16_t candidate : {0x00FF, 0x3FFF, 0x7C7C, 0xABCD}) {
        wchar_t text[10] = {};
        if (GetLocaleInfoW(candidate, LOCALE_IDEFAULTANSICODEPAGE, text, 10) == 0 &&
            !SystemTranslate(candidate, TCI_SRCLOCALE)) {
            unknown = candidate;
            break;
        }
    }
    if (unknown == 0) GTEST_SKIP() << "every candidate locale is known here";
    TVsCodePage cp;
    cp.SetCodePage(1250);
    cp.SetLocale(unknown);
    EXPECT_EQ(cp.CodePage(), 1250u);
    EXPECT_EQ(cp.Charset(), 238);
    EXPECT_EQ(TVsCodePage::LocaleToCharset(unknown), 1);
}

TEST(CodePage, LanguageTableTakesTheFirstMatchingRow) {
    struct Case {
        const wchar_t* Code;
        uint32_t LCID;
    };
    const Case codes[] = {
        {L"en", 0x0409}, {L"en_us", 0x0409}, {L"EN", 0}, {L"en_gb", 0}, {L"en-gb", 0x0809}, {L"ko", 0x0412},
        {L"no", 0x0414}, {L"sr", 0x0C1A},    {L"hr", 0x101A}, {L"zu", 0x0435}, {L"af", 0x0436}, {L"", 0},
    };
    for (const Case& c : codes) EXPECT_EQ(TVsCodePage::LangCodeToLCID(c.Code), c.LCID) << c.Code;

    struct Back {
        uint32_t LCID;
        const wchar_t* Code;
        const wchar_t* Name;
    };
    const Back lcids[] = {
        {0x0409, L"en", L"English"},          {0x2409, L"en", L"English (Caribbean)"},
        {0x041A, L"", L""},                   {0x0812, L"ko", L"Korean (Johab)"},
        {0x081A, L"sr", L"Serbian (Latin)"},  {0x0435, L"zu", L"Zulu"},
    };
    for (const Back& b : lcids) {
        EXPECT_EQ(TVsCodePage::LCIDToLangCode(b.LCID), b.Code) << b.LCID;
        EXPECT_EQ(TVsCodePage::GetLangNameByLCID(b.LCID), b.Name) << b.LCID;
    }
    EXPECT_EQ(TVsCodePage::GetLangNameByLangCode(L"en"), L"English");
    EXPECT_EQ(TVsCodePage::GetLangNameByLangCode(L"pt"), L"Portuguese (Portugal)");
    EXPECT_EQ(TVsCodePage::GetLangNameByLangCode(L"xx"), L"");
}

TEST(CodePage, ConversionsMatchTheSystemOnBothSidesOfTheScratchBuffer) {
    struct Case {
        uint32_t CodePage;
        std::wstring Text;
    };
    const std::wstring polish = L"Za\x017C\x00F3\x0142\x0107 g\x0119\x015Bl\x0105 ja\x017A\x0144";
    const std::vector<Case> cases = {
        {1250, polish},
        {65001, polish + L" \xD83D\xDE00 \x4E2D\x6587"},
        {1252, L"caf\x00E9 \x00FC\x00DF"},
        {1251, L"\x041F\x0440\x0438\x0432\x0435\x0442"},
        {1252, std::wstring(1023, L'a')},  // fits the scratch buffer with its NUL
        {1252, std::wstring(1024, L'b')},  // needs 1,025 units
        {65001, std::wstring(700, L'\x00E9')},  // 1,400 bytes from 700 units
        {1250, std::wstring(5000, L'\x0142')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::Format(L"code page %d, %d units", {c.CodePage, c.Text.size()}));
        std::string bytes = TVsCodePage::WideStringToCodePage(c.Text, c.CodePage);
        EXPECT_EQ(bytes, SystemToBytes(c.CodePage, c.Text));
        EXPECT_EQ(TVsCodePage::CodePageToUnicode(c.CodePage, bytes), SystemToWide(c.CodePage, bytes));
        EXPECT_EQ(TVsCodePage::CodePageToUnicode(c.CodePage, bytes), c.Text);
    }

    TVsCodePage cp;
    cp.SetCodePage(1250);
    EXPECT_EQ(cp.WideStringToString(polish), SystemToBytes(1250, polish));
    EXPECT_EQ(cp.StringToWideString(SystemToBytes(1250, polish)), polish);
}

TEST(CodePage, ConversionsStopAtTheFirstNul) {
    EXPECT_EQ(TVsCodePage::CodePageToUnicode(1252, std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(TVsCodePage::WideStringToCodePage(std::wstring(L"ab\0cd", 5), 1252), "ab");
    std::string longHead(2000, 'x');
    EXPECT_EQ(TVsCodePage::CodePageToUnicode(1252, longHead + std::string(1, '\0') + "tail"), std::wstring(2000, L'x'));
}

TEST(CodePage, EmptyTextConvertsQuietly) {
    auto& log = GlobalLogCapture();
    EXPECT_EQ(TVsCodePage::CodePageToUnicode(1252, ""), L"");
    EXPECT_EQ(TVsCodePage::WideStringToCodePage(L"", 65001), "");
    EXPECT_TRUE(log.Texts().empty());
}

TEST(CodePage, UnknownCodePageGivesEmptyTextAndLogsOnlyTowardsUnicode) {
    SetLastError(0);
    MultiByteToWideChar(UnknownCodePage, 0, "abc", -1, nullptr, 0);
    const DWORD systemError = GetLastError();
    ASSERT_NE(systemError, 0u);

    auto& log = GlobalLogCapture();
    EXPECT_EQ(TVsCodePage::WideStringToCodePage(L"abc", UnknownCodePage), "");
    EXPECT_TRUE(log.Texts().empty());

    EXPECT_EQ(TVsCodePage::CodePageToUnicode(UnknownCodePage, "abc"), L"");
    auto lines = log.Texts();
    ASSERT_EQ(lines.size(), 1u);
    std::wstring expected = rtl::Format(L"ERROR[%.8x]: TVsCodePage.CodePageToUnicode - Failed to convert with error 0x%.8x",
                                        {static_cast<uint32_t>(GetCurrentThreadId()), systemError});
    EXPECT_NE(lines[0].find(expected), std::wstring::npos) << lines[0];
}

TEST(CodePage, ToAnsiStringAlwaysGoesThroughUnicode) {
    const std::string latin1 = "caf\xE9 \xFC";
    EXPECT_EQ(TVsCodePage::ToAnsiString(latin1, 1252, 65001), "caf\xC3\xA9 \xC3\xBC");
    const std::string utf8 = "\xC5\xBC\xC3\xB3\xC5\x82\xE2\x82\xAC";
    EXPECT_EQ(TVsCodePage::ToAnsiString(utf8, 65001, 65001), utf8);
    // Equal code pages still convert: bytes that are no valid UTF-8 do not pass unchanged.
    EXPECT_NE(TVsCodePage::ToAnsiString(std::string("\xFF\xFE"), 65001, 65001), "\xFF\xFE");
    EXPECT_EQ(TVsCodePage::ToAnsiString(std::wstring(L"\x20AC"), 1252), "\x80");
    EXPECT_EQ(TVsCodePage::ToWideString(std::string("\x80"), 1252), L"\x20AC");
    const std::wstring unpaired(L"a\xD800z", 3);
    EXPECT_EQ(TVsCodePage::ToWideString(unpaired), unpaired);
}

TEST(CodePage, UpperCaseCoversTheWholeLength) {
    EXPECT_EQ(TVsCodePage::UpperCase(std::string("ab\0cd", 5)), std::string("AB\0CD", 5));
    EXPECT_EQ(TVsCodePage::UpperCase(std::wstring(L"\x00E9z\0\x0142", 4)), std::wstring(L"\x00C9Z\0\x0141", 4));
    EXPECT_EQ(TVsCodePage::UpperCase(std::string()), "");
    EXPECT_EQ(TVsCodePage::UpperCase(std::wstring()), L"");
}

TEST(CodePage, ThreadsKeepTheirOwnBuffers) {
    auto worker = [](wchar_t aLetter, bool* aOk) {
        const std::wstring text(600, aLetter);
        for (int i = 0; i < 2000 && *aOk; ++i) {
            std::string bytes = TVsCodePage::WideStringToCodePage(text, 65001);
            *aOk = TVsCodePage::CodePageToUnicode(65001, bytes) == text;
        }
    };
    bool ok1 = true, ok2 = true;
    std::thread t1(worker, L'\x0105', &ok1);
    std::thread t2(worker, L'\x4E2D', &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}
