// The plan writer's output: the bytes it hands to the file are those that the string list's UTF-8
// save makes of the same lines, whatever the texts hold and wherever the buffer fills.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Plugins/Torvel/uPlanOutput.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The same pieces as lines of a string list, one entry a line, cut back by entries.
class TListLines {
public:
    using TMark = int;

    explicit TListLines(rtl::TStringList& aLines) : lines_(aLines) {}
    void Markup(std::string_view aAscii) { line_.append(aAscii.begin(), aAscii.end()); }
    void Text(std::wstring_view aText) { line_ += aText; }
    void Escaped(std::wstring_view aText) {
        for (wchar_t c : aText) {
            const std::string_view entity = XmlEntity(c);
            if (entity.empty())
                line_ += c;
            else
                line_.append(entity.begin(), entity.end());
        }
    }
    void EndLine() {
        lines_.Add(line_);
        line_.clear();
    }
    TMark Mark() const { return lines_.Count(); }
    void CutBack(TMark aMark) {
        while (lines_.Count() > aMark) lines_.Delete(lines_.Count() - 1);
        line_.clear();
    }

private:
    rtl::TStringList& lines_;
    std::wstring line_;
};

std::string Bytes(const rtl::TMemoryStream& aStream) {
    return std::string(aStream.Bytes().begin(), aStream.Bytes().end());
}

// What the list's save writes for the lines that aWrite gives, and what the byte output writes.
template <typename F>
std::pair<std::string, std::string> BothOutputs(F aWrite) {
    rtl::TStringList lines;
    TListLines asLines(lines);
    aWrite(asLines);
    rtl::TMemoryStream saved;
    lines.SaveToStream(saved, rtl::TStringEncoding::seUtf8);

    rtl::TMemoryStream file;
    TPlanBytes asBytes(&file);
    aWrite(asBytes);
    asBytes.Finish();
    return {Bytes(saved), Bytes(file)};
}

struct TTextCase {
    const char* Name;
    std::wstring Text;
};

void PrintTo(const TTextCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class PlanOutputText : public ::testing::TestWithParam<TTextCase> {};

TEST_P(PlanOutputText, IsWrittenAsTheListSavesIt) {
    const std::wstring& text = GetParam().Text;
    auto [saved, written] = BothOutputs([&](auto& aOut) {
        aOut.Markup("<Nazwa>");
        aOut.Escaped(text);
        aOut.Markup("</Nazwa>");
        aOut.EndLine();
        aOut.Text(text);
        aOut.EndLine();
    });
    EXPECT_EQ(written, saved);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlanOutputText,
    ::testing::ValuesIn(std::vector<TTextCase>{
        {"Empty", L""},
        {"Ascii", L"Float 4 mm"},
        {"Entities", L"A&B <1> \"q\" 'a' &amp;"},
        {"Polish", L"Szk\u0142o hartowane \u017C\u00F3\u0142te"},
        {"WideAndPairs", L"\u4E2D\u6587 \U0001F9CA\U0001F600"},
        {"PairNextToEntity", L"<\U0001F9CA>&"},
        {"LoneHighAtEnd", L"abc\xD83D"},
        {"LoneLowAtStart", L"\xDE00xyz"},
        {"LonesAroundEntity", L"\xD83D&\xDE00"},
        {"ReversedPair", L"\xDE00\xD83D"},
        {"NulAndLineBreaks", std::wstring(L"a\0b\r\nc\rd", 9)},
        {"NonCharacters", L"\uFFFE\uFFFF\u0080\u07FF\u0800"},
    }),
    [](const auto& aInfo) { return std::string(aInfo.param.Name); });

TEST(PlanOutput, TextsLongerThanTheBufferKeepTheirPairsWhole) {
    // Pairs at every position around where a long text is cut into pieces for the buffer.
    for (size_t at : {size_t(52427), size_t(52428), size_t(52429), size_t(104856), size_t(262143)}) {
        std::wstring text(300000, L'\u0142');
        text.replace(at, 2, L"\U0001F9CA");
        text[at + 5] = L'&';
        auto [saved, written] = BothOutputs([&](auto& aOut) {
            aOut.Escaped(text);
            aOut.EndLine();
        });
        EXPECT_EQ(written, saved) << "pair at " << at;
    }
}

TEST(PlanOutput, CuttingBackDropsWhatFollowsTheMarkInTheBufferAndInTheFile) {
    const auto line = [](auto& aOut, int aNumber) {
        aOut.Markup("      <Linia>");
        aOut.Text(std::to_wstring(aNumber));
        aOut.Escaped(L" \u0142 & ");
        aOut.Markup("</Linia>");
        aOut.EndLine();
    };
    auto [saved, written] = BothOutputs([&](auto& aOut) {
        for (int i = 0; i < 20000; ++i) line(aOut, i);
        // Cut back within the buffer.
        auto mark = aOut.Mark();
        for (int i = 0; i < 10; ++i) line(aOut, -i);
        aOut.Markup("half a line");
        aOut.CutBack(mark);
        // Cut back past what already went to the file.
        mark = aOut.Mark();
        for (int i = 0; i < 30000; ++i) line(aOut, -i);
        aOut.Escaped(L"half a line");
        aOut.CutBack(mark);
        for (int i = 20000; i < 40000; ++i) line(aOut, i);
    });
    EXPECT_GT(saved.size(), 3 * TPlanBytes::kCapacity);
    EXPECT_EQ(written, saved);
}

// A file that takes aLimit bytes and then refuses every write.
class TFullDisk : public rtl::TMemoryStream {
public:
    explicit TFullDisk(int64_t aLimit) : limit_(aLimit) {}
    int32_t Write(const void* aBuffer, int32_t aCount) override {
        if (Position() + aCount > limit_) return 0;
        return rtl::TMemoryStream::Write(aBuffer, aCount);
    }

private:
    int64_t limit_;
};

TEST(PlanOutput, AFileThatFailsIsReportedAtTheEndNotMidway) {
    TFullDisk disk(TPlanBytes::kCapacity);
    TPlanBytes out(&disk);
    for (int i = 0; i < 100000; ++i) {
        out.Markup("<X0>1</X0>");
        out.EndLine();
    }
    EXPECT_THROW(out.Finish(), rtl::EWriteError);
}

// A file that takes every write but cannot be cut short.
class TNoTruncation : public rtl::TMemoryStream {
public:
    void SetSize(int64_t aSize) override {
        if (aSize < Size()) throw rtl::EOSError(L"SetEndOfFile", ERROR_ACCESS_DENIED);
        rtl::TMemoryStream::SetSize(aSize);
    }
};

// A sheet that fails after part of it went to the file needs the file cut back: when that fails, nothing
// more is written and the end reports it, so the half sheet never counts as a plan.
TEST(PlanOutput, AFailedTruncationIsReportedAtTheEndAndNothingFollowsIt) {
    TNoTruncation file;
    TPlanBytes out(&file);
    const auto lines = [&](int aCount) {
        for (int i = 0; i < aCount; ++i) {
            out.Markup("      <Linia>0,1</Linia>");
            out.EndLine();
        }
    };
    lines(100);
    const TPlanBytes::TMark mark = out.Mark();
    lines(20000);
    const int64_t written = file.Size();
    ASSERT_GT(written, mark);
    out.CutBack(mark);
    lines(20000);
    try {
        out.Finish();
        ADD_FAILURE() << "no error";
    } catch (const rtl::EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<unsigned long>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(file.Size(), written);
}

}  // namespace
