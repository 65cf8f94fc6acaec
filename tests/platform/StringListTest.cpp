/*
 * Checks the string list's sorting, searching, splitting and saving, and the text comparison that
 * ignores case.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

using rtl::TStringList;

TEST(StringList, SortIgnoresCaseAndComparesAsText) {
    TStringList list;
    for (const wchar_t* s : {L"beta", L"10.0", L"Alpha", L"9.0", L"alpha2", L"2.4"}) list.Add(s);
    list.Sort();
    // Numbers sort by their characters, so 10.0 comes before 2.4; Alpha comes before beta despite
    // its capital.
    EXPECT_EQ(list.Text(), L"10.0\r\n2.4\r\n9.0\r\nAlpha\r\nalpha2\r\nbeta\r\n");
    EXPECT_EQ(list.IndexOf(L"BETA"), 5);
    EXPECT_EQ(list.IndexOf(L"gamma"), -1);
    // Six strings have the indexes 0 to 5, so 6 is the first one refused.
    EXPECT_THROW(list[6], rtl::EListError);
    EXPECT_THROW(list.Delete(-1), rtl::EListError);
}

TEST(StringList, TextsCompareIgnoringCaseEvenWithoutCharacters) {
    // A default string_view has a null data pointer and length 0, and must still compare as the
    // empty text.
    EXPECT_EQ(rtl::CompareText(std::wstring_view(), L""), 0);
    EXPECT_LT(rtl::CompareText(std::wstring_view(), L"a"), 0);
    EXPECT_GT(rtl::CompareText(L"a", std::wstring_view()), 0);
    EXPECT_LT(rtl::CompareText(L"alpha", L"BETA"), 0);
    EXPECT_TRUE(rtl::SameText(L"\u0141\u00f3d\u017a", L"\u0142\u00d3D\u0179"));
    EXPECT_FALSE(rtl::SameText(L"abc", L"abd"));
    EXPECT_FALSE(rtl::SameText(L"abc", std::wstring_view()));
}

TEST(StringList, TextSplitsAtEveryLineBreak) {
    TStringList list;
    list.SetText(L"a\r\nb\nc\rd\r\n\r\ne");
    // The doubled break after d keeps an empty line, while a break at the very end, as in the next
    // text, adds none.
    EXPECT_EQ(list.Text(), L"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
    list.SetText(L"one\r\n");
    EXPECT_EQ(list.Count(), 1);
    list.Insert(0, L"zero");
    list.Put(1, L"uno");
    EXPECT_EQ(list.Text(), L"zero\r\nuno\r\n");
}

TEST(StringList, SaveToStreamInAnsiOrUtf8WithMark) {
    TStringList list;
    list.Add(L"x\u00e9");
    rtl::TMemoryStream ansi, utf8;
    list.SaveToStream(utf8, rtl::TStringEncoding::seUtf8);
    // The first three bytes are the UTF-8 mark; 0xC3 0xA9 is the accented letter.
    EXPECT_EQ(utf8.Bytes(), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 'x', 0xC3, 0xA9, '\r', '\n'}));
    list.SaveToStream(ansi);
    ASSERT_EQ(ansi.Bytes().size(), 4u);  // one byte per character in any ANSI code page here
    EXPECT_EQ(ansi.Bytes()[0], 'x');
}

TEST(StringList, ALongUtf8SaveGivesTheSameBytesAsItsText) {
    // Many lines, one longer than any piece the save converts at a time, and characters outside the BMP.
    TStringList list;
    for (int i = 0; i < 20000; ++i) list.Add(L"line " + std::to_wstring(i) + L" \u0142\U0001F600");
    // Each of these characters takes two bytes in UTF-8, so this line alone becomes 140000 bytes.
    list.Insert(777, std::wstring(70000, L'\u00e9'));
    // An empty last line still has to add its line break.
    list.Add(L"");
    rtl::TMemoryStream saved;
    list.SaveToStream(saved, rtl::TStringEncoding::seUtf8);
    const std::string expected = "\xEF\xBB\xBF" + rtl::WideToUtf8(list.Text());
    EXPECT_EQ(std::string(saved.Bytes().begin(), saved.Bytes().end()), expected);
}
