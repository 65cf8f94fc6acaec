/*
 * Checks the conversion of Booleans to text and back. Both directions share two global word lists:
 * writing takes the first word of a list, reading accepts any of them or a number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/BoolWords.h"
#include "platform/rtl/SysUtils.h"

namespace {

class BoolWordsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The lists outlive a test; emptied, they are filled with the default words again when
        // next needed.
        rtl::TrueBoolStrs().clear();
        rtl::FalseBoolStrs().clear();
    }
};

TEST_F(BoolWordsTest, WritingUsesTheFirstWordOrTheNumbers) {
    EXPECT_EQ(rtl::BoolToStr(true), L"-1");
    EXPECT_EQ(rtl::BoolToStr(false), L"0");
    // Empty lists get the run-time library's own words when first needed.
    EXPECT_EQ(rtl::BoolToStr(true, true), L"True");
    EXPECT_EQ(rtl::BoolToStr(false, true), L"False");
    EXPECT_EQ(rtl::TrueBoolStrs(), std::vector<std::wstring>{L"True"});

    rtl::TrueBoolStrs() = {L"Prawda", L"Tak"};
    // A list holding one empty word is not an empty list, so the default is not put back.
    rtl::FalseBoolStrs() = {L""};
    EXPECT_EQ(rtl::BoolToStr(true, true), L"Prawda");
    EXPECT_EQ(rtl::BoolToStr(false, true), L"");
    EXPECT_EQ(rtl::BoolToStr(true), L"-1");
}

TEST_F(BoolWordsTest, ReadingAcceptsAnyWordOfEitherListOrANumber) {
    rtl::TrueBoolStrs() = {L"Prawda", L"Tak"};
    rtl::FalseBoolStrs() = {L"Fa\u0142sz", L"Nie"};
    // Words match whole and regardless of case, beyond ASCII too. Replaced lists no longer know
    // "True". Numbers may have spaces around them, and any but zero is true.
    struct {
        const wchar_t* Text;
        bool Ok;
        bool Value;
    } cases[] = {
        {L"Prawda", true, true}, {L"tak", true, true},   {L"FA\u0141SZ", true, false}, {L"Nie", true, false},
        {L"0", true, false},     {L"-1", true, true},    {L" 2 ", true, true},         {L"0.0", true, false},
        {L"True", false, false}, {L"Prawdaa", false, false}, {L"", false, false},      {L"1x", false, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite, so a result that was never written fails.
        bool value = !c.Value;
        EXPECT_EQ(rtl::TryStrToBool(c.Text, value), c.Ok) << rtl::WideToUtf8(c.Text);
        if (c.Ok) {
            EXPECT_EQ(value, c.Value) << rtl::WideToUtf8(c.Text);
        }
    }
    EXPECT_TRUE(rtl::StrToBool(L"TAK"));
    EXPECT_THROW(rtl::StrToBool(L"maybe"), rtl::EConvertError);
}

}  // namespace
