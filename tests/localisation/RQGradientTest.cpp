/*
 * Checks the colours that TRQGradient plays over time and the static colour helpers beside it. The
 * timed tests build a gradient on a clock that reads the fixture's own time, move that time with
 * Advance, and compare GetCurrentColor with a colour worked out by hand. Advances add up within a
 * test, so an expected colour belongs to the sum of the advances so far. One test leaves the clock
 * out and reads the real counter. The helper tests cover mixing, clamping, alpha order, lightness
 * and the name table, then send colours to HTML text and back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cwctype>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "localisation/drawing/uRQGradient.h"
#include "platform/rtl/SysUtils.h"

namespace {

using vcl::TColor;
constexpr TColor kRed = vcl::clRed, kBlue = vcl::clBlue, kLime = vcl::clLime, kBlack = vcl::clBlack;

// Packs the channels as a TColor holds them, red in the low byte: Rgb(0x12, 0x34, 0x56) is
// 0x563412. Nothing is masked, so an argument outside 0 to 255 would spill into its neighbours.
constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// A "now" that moves only when the test says so, in whole milliseconds from an arbitrary start.
class GradientTest : public ::testing::Test {
protected:
    // Ten million ticks a second make a millisecond 10,000 whole ticks, whatever counter the
    // machine has. The frequency is set by a free function and not on the fixture's stamp, which
    // is why TearDown sets the unit up again.
    void SetUp() override { SetTimeStampFrequency(10'000'000); }
    void TearDown() override { InitializeTimeStampUnit(); }

    // The lambda holds a pointer to the fixture and reads now_ at each call, so a gradient built
    // earlier sees later advances. It must not be called once the fixture is gone.
    TRQGradientClock Clock() {
        return [this](TRQTimeStamp& aNow) { aNow.Assign(now_); };
    }
    // The division is made in long double to keep the fraction: 25 ms is 0.025 s, where an integer
    // division would give 0. A negative value moves the time back.
    void Advance(int64_t aMs) { now_.AddSeconds(static_cast<long double>(aMs) / 1000); }

    // Red for a second, then blue for a second.
    std::unique_ptr<TRQGradient> RedThenBlue(bool aSmooth, bool aCyclic, int32_t aFadeTime) {
        auto g = std::make_unique<TRQGradient>(aSmooth, aCyclic, aFadeTime, Clock());
        g->AddStep(1000, kRed);
        g->AddStep(1000, kBlue);
        return g;
    }

private:
    TRQTimeStamp now_{false};
};

struct ReadCase {
    const char* name;
    int64_t ms;  // since the gradient began, read once
    TColor color;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class GradientReadTest : public GradientTest, public ::testing::WithParamInterface<ReadCase> {};

// With a fade time of 100 the transition at 1000 ms runs from 950 to 1050, so 975 is a quarter of
// the way to blue.
TEST_P(GradientReadTest, TwoStepsWithTransitionsCentredOnTheBoundaries) {
    auto g = RedThenBlue(true, false, 100);
    Advance(GetParam().ms);
    // Half red and half blue is the vector (127.5, 0, 127.5), about 180 long. It is stretched to
    // the length both colours share, 255, which gives (180, 0, 180).
    EXPECT_EQ(g->GetCurrentColor(), GetParam().color);
}

// Blends of red and blue: equal lengths, so the mix only turns the direction (0.25 on blue: 242, 0, 81).
INSTANTIATE_TEST_SUITE_P(
    Times, GradientReadTest,
    ::testing::Values(ReadCase{"StartBlendsWithTheLastStepEvenWhenNotCyclic", 0, Rgb(180, 0, 180)},
                      ReadCase{"MiddleOfTheFirstStep", 500, kRed},
                      ReadCase{"LastMomentBeforeTheFade", 950, kRed},
                      ReadCase{"QuarterOnBlue", 975, Rgb(242, 0, 81)},
                      ReadCase{"HalfAndHalfAtTheBoundary", 1000, Rgb(180, 0, 180)},
                      ReadCase{"ThreeQuartersOnBlue", 1025, Rgb(81, 0, 242)},
                      ReadCase{"LastStepHeldWhenNotCyclic", 2100, kBlue},
                      ReadCase{"StillHeldMuchLater", 90'000, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GradientTest, WithoutSmoothTheColourJumpsAtEachBoundaryAndCyclesBack) {
    TRQGradient g(false, true, 100, Clock());
    g.AddStep(1000, kRed);
    g.AddStep(1000, kBlue);
    g.AddStep(1000, kLime);
    // The first number is the time added since the previous read. The reads fall at 999, 1001,
    // 1999, 2001, 3001 and 8001 ms; a turn takes 3000, so 3001 is 1 ms into red again and 8001
    // stands at 2001 of its turn, in lime.
    const std::vector<std::pair<int64_t, TColor>> reads = {
        {999, kRed}, {2, kBlue}, {998, kBlue}, {2, kLime}, {1000, kRed}, {5000, kLime}};
    for (const auto& [advance, color] : reads) {
        Advance(advance);
        EXPECT_EQ(g.GetCurrentColor(), color) << "after " << advance << " ms more";
    }
}

TEST_F(GradientTest, CyclicTransitionFromTheLastStepIntoTheFirst) {
    auto g = RedThenBlue(true, true, 100);
    Advance(2000);
    EXPECT_EQ(g->GetCurrentColor(), Rgb(180, 0, 180));
    Advance(25);
    EXPECT_EQ(g->GetCurrentColor(), Rgb(242, 0, 81));
}

// The fade begun by SetCurrentColor takes 500 ms, not the 100 given as fade time: after 250 ms
// half is done, and the mix (127.5, 0, 0) rounds to 128. The last read falls 1000 ms after the
// call, on the boundary between red and blue.
TEST_F(GradientTest, SetCurrentColorFadesInFromThatColour) {
    auto g = RedThenBlue(true, false, 100);
    Advance(1500);
    g->SetCurrentColor(kBlack);
    EXPECT_EQ(g->GetCurrentColor(), kBlack);
    // Half way into the fade: half way from black to where the sequence stands at 500 ms (red).
    Advance(250);
    EXPECT_EQ(g->GetCurrentColor(), Rgb(128, 0, 0));
    // The fade is over; the sequence runs from its first step, begun with the fade.
    Advance(350);
    EXPECT_EQ(g->GetCurrentColor(), kRed);
    Advance(400);
    EXPECT_EQ(g->GetCurrentColor(), Rgb(180, 0, 180));
}

// A gradient built from a colour alone comes out smooth, not cyclic and with a fade time of 100.
// While there are no steps, SetCurrentColor does not change the answer.
TEST_F(GradientTest, WithoutStepsTheLastColourIsAnswered) {
    TRQGradient named(kLime, Clock());
    Advance(1000);
    EXPECT_EQ(named.GetCurrentColor(), kLime);
    EXPECT_TRUE(named.Smooth());
    EXPECT_FALSE(named.Cyclic());
    EXPECT_EQ(named.FadeTime(), 100);
    EXPECT_EQ(TRQGradient(true, false, 100, Clock()).GetCurrentColor(), vcl::clNone);

    named.SetCurrentColor(kBlack);
    EXPECT_EQ(named.GetCurrentColor(), kLime);
}

// Reads that once could not end or divided by zero; each must answer from one pass over the steps.
struct BoundedCase {
    const char* name;
    bool cyclic;
    int32_t fadeTime;
    // Times may be zero or negative, as in the cyclic turn of -100 + 50 = -50 ms.
    std::vector<std::pair<int32_t, TColor>> steps;
    int64_t ms;
    TColor color;
};
void PrintTo(const BoundedCase& c, std::ostream* os) { *os << c.name; }

class GradientBoundedTest : public GradientTest, public ::testing::WithParamInterface<BoundedCase> {};

TEST_P(GradientBoundedTest, ReadEndsWithASoundColour) {
    const BoundedCase& c = GetParam();
    TRQGradient g(true, c.cyclic, c.fadeTime, Clock());
    for (const auto& [time, color] : c.steps) g.AddStep(time, color);
    Advance(c.ms);
    EXPECT_EQ(g.GetCurrentColor(), c.color);
    // The first read may have moved the gradient's state, so a second one follows 1 ms later. In
    // the 999 ms case it falls exactly on the boundary, where red still stands with a fade time of
    // 0.
    Advance(1);
    EXPECT_EQ(g.GetCurrentColor(), c.color);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GradientBoundedTest,
    ::testing::Values(
        BoundedCase{"CyclicZeroLengthSteps", true, 100, {{0, kRed}, {0, kBlue}, {0, kLime}}, 1000, kRed},
        BoundedCase{"CyclicTurnOfNegativeLength", true, 100, {{-100, kRed}, {50, kBlue}}, 1000, kRed},
        BoundedCase{"ZeroLengthStepsNotCyclic", false, 100, {{0, kRed}, {0, kBlue}}, 1000, kBlue},
        BoundedCase{"ZeroFadeTimeWithinAStep", false, 0, {{1000, kRed}, {1000, kBlue}}, 500, kRed},
        BoundedCase{"ZeroFadeTimeUpToTheBoundary", true, 0, {{1000, kRed}, {1000, kBlue}}, 999, kRed},
        BoundedCase{"ZeroFadeTimeAtTheStart", true, 0, {{1000, kRed}, {1000, kBlue}}, 0, kRed},
        BoundedCase{"ZeroFadeTimeWithTheClockGoingBack", true, 0, {{1000, kRed}, {1000, kBlue}}, -10, kRed},
        BoundedCase{"ZeroFadeTimePastTheBoundary", false, 0, {{1000, kRed}, {1000, kBlue}}, 1002, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

// The four lengths, the negative one included, add up to 600 ms. At 620 ms the transition from
// lime to red is 70 of 100 ms done, so the mix is (178.5, 76.5, 0), stretched to length 255.
TEST_F(GradientTest, ManyTurnsLaterTheSequenceStandsWhereOneTurnLeavesIt) {
    auto make = [this] {
        auto g = std::make_unique<TRQGradient>(true, true, 100, Clock());
        g->AddStep(100, kRed);
        g->AddStep(200, kBlue);
        g->AddStep(-50, kBlack);
        g->AddStep(350, kLime);
        return g;
    };
    auto shortWay = make(), longWay = make();
    Advance(620);
    const TColor expected = shortWay->GetCurrentColor();
    // One turn of 600 ms on, 20 ms into the first step: blended with the last.
    EXPECT_EQ(expected, Rgb(234, 100, 0));
    // 20 days is 2,880,000 turns.
    Advance(20LL * 24 * 3600 * 1000);
    // longWay has not been read until now, so this single read has to pass over all the turns.
    // They are whole turns, so it stands at the same point of its turn as shortWay did.
    EXPECT_EQ(longWay->GetCurrentColor(), expected);
}

// The searches answer the index of the first match, or -1. FindStep wants time and colour in the
// same step, so 500 with red finds nothing although both occur. Deleting a step moves the later
// ones down by one.
TEST_F(GradientTest, StepsAreAddedFoundAndDeleted) {
    TRQGradient g(true, false, 100, Clock());
    g.AddStep(1000, kRed);
    g.AddStep(500, kBlue);
    g.AddStep(1000, kBlue);
    EXPECT_EQ(g.GetStepCount(), 3);
    EXPECT_EQ(g.FindStepByTime(1000), 0);
    EXPECT_EQ(g.FindStepByColor(kBlue), 1);
    EXPECT_EQ(g.FindStep(1000, kBlue), 2);
    EXPECT_EQ(g.FindStep(500, kRed), -1);
    EXPECT_EQ(g.FindStepByTime(7), -1);
    EXPECT_EQ(g.GetStep(1).Time(), 500);

    EXPECT_THROW(g.GetStep(3), rtl::EListError);
    EXPECT_THROW(g.GetStep(-1), rtl::EListError);
    EXPECT_THROW(g.DeleteStep(3), rtl::EListError);

    g.DeleteStep(0);
    EXPECT_EQ(g.GetStep(0).TargetColor(), kBlue);
    g.DeleteAllSteps();
    EXPECT_EQ(g.GetStepCount(), 0);
}

TEST_F(GradientTest, DeletingTheStepInProgressStartsAgainAtTheFirst) {
    TRQGradient g(false, false, 100, Clock());
    g.AddStep(1000, kRed);
    g.AddStep(1000, kBlue);
    g.AddStep(1000, kLime);
    Advance(2500);
    EXPECT_EQ(g.GetCurrentColor(), kLime);
    // Had the elapsed time been kept, 2500 ms would lie past the remaining 2000 and blue, the last
    // step, would be held. Red shows that the sequence begins anew.
    g.DeleteStep(2);
    EXPECT_EQ(g.GetCurrentColor(), kRed);
}

TEST(GradientClockTest, WithoutAClockTheCounterIsRead) {
    InitializeTimeStampUnit();
    TRQGradient g(false, false, 100);
    // An hour is long enough that the real time passing before the read does not carry it into
    // blue.
    g.AddStep(3'600'000, kRed);
    g.AddStep(1000, kBlue);
    EXPECT_EQ(g.GetCurrentColor(), kRed);
}

// ---------------------------------------------------------------------------------------------------------
// Colour helpers

TEST(ColorHelpersTest, VectorInterpolate) {
    // The mix is the weight of the first colour and the second gets the rest. The weights add up
    // to 1 outside the range 0 to 1 as well, so equal colours stay as they are even at -3, with
    // weights of -3 and 4.
    EXPECT_EQ(TRQGradient::VectorInterpolate(0.5, vcl::clWhite, kBlack), Rgb(128, 128, 128));
    for (long double mix : {-3.0L, 0.0L, 0.3L, 1.0L, 7.0L})
        EXPECT_EQ(TRQGradient::VectorInterpolate(mix, Rgb(12, 34, 56), Rgb(12, 34, 56)), Rgb(12, 34, 56)) << mix;
    EXPECT_EQ(TRQGradient::VectorInterpolate(1, Rgb(12, 34, 56), Rgb(200, 100, 7)), Rgb(12, 34, 56));
    EXPECT_EQ(TRQGradient::VectorInterpolate(0, Rgb(12, 34, 56), Rgb(200, 100, 7)), Rgb(200, 100, 7));
    // Opposite weights that cancel: the mixed vector has no length.
    EXPECT_EQ(TRQGradient::VectorInterpolate(-1, Rgb(128, 0, 0), Rgb(64, 0, 0)), kBlack);
    EXPECT_EQ(TRQGradient::VectorInterpolate(1, vcl::clBtnFace, kBlack),
              static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
}

// 1e30 fits no integer type, so the limit has to be applied before the conversion.
TEST(ColorHelpersTest, ClampRoundsHalvesToEvenWithinAByte) {
    const std::vector<std::pair<long double, int>> cases = {{127.5L, 128}, {128.5L, 128}, {0.5L, 0},  {1.5L, 2},
                                                            {254.5L, 254}, {-3, 0},       {300, 255}, {1e30L, 255}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(TRQGradient::Clamp(value), expected) << value;
}

TEST(ColorHelpersTest, ChannelArithmeticOnTheResolvedColour) {
    EXPECT_EQ(TRQGradient::MulColor(Rgb(48, 32, 16), 0.95, 0.95, 0.95), Rgb(46, 30, 15));
    EXPECT_EQ(TRQGradient::MulColor(Rgb(200, 100, 10), 2, 0, -1), Rgb(255, 0, 0));
    EXPECT_EQ(TRQGradient::AddColor(0x000000FF, 10, -5, 0), Rgb(255, 0, 0));
    // 1 + INT_MAX does not fit an int; if the sum wrapped before being limited to a byte, red
    // would come out as 0 instead of 255.
    EXPECT_EQ(TRQGradient::AddColor(Rgb(1, 2, 3), INT_MAX, INT_MIN, 4), Rgb(255, 0, 7));
    const TColor face = static_cast<TColor>(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(TRQGradient::AddColor(vcl::clBtnFace, 0, 0, 0), face);
}

TEST(ColorHelpersTest, AlphaColoursPutRedHighAndBlueLow) {
    EXPECT_EQ(TRQGradient::ColorToAlphaColor(Rgb(0x12, 0x34, 0x56)), 0xFF123456u);
    EXPECT_EQ(TRQGradient::ColorToAlphaColor(Rgb(0x12, 0x34, 0x56), 0x80), 0x80123456u);
    const TColor face = static_cast<TColor>(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(TRQGradient::ColorToAlphaColor(vcl::clBtnFace, 0), TRQGradient::RGBToAlphaColor(face, 0));
    // Taken as it is: a system colour's index is read as red.
    EXPECT_EQ(TRQGradient::RGBToAlphaColor(vcl::clBtnFace, 0x40), 0x40000000u | (COLOR_BTNFACE << 16));
    // The input has its alpha in the top byte and the channels in TColor order, so only red and
    // blue change places. The cast is there because 0x80563412 exceeds the largest int32_t.
    EXPECT_EQ(TRQGradient::RGBAToAlphaColor(static_cast<int32_t>(0x80563412)), 0x80123456u);
}

// The lightness is multiplied by 1 + amount or 1 - amount and limited to 1. Red has lightness 0.5,
// which becomes 0.75, or (255, 128, 128); black has 0 and stays black.
TEST(ColorHelpersTest, LightenAndDarkenScaleTheLightness) {
    EXPECT_EQ(TRQGradient::Lighten(Rgb(128, 128, 128), 0.5), Rgb(192, 192, 192));
    EXPECT_EQ(TRQGradient::Darken(Rgb(128, 128, 128), 0.5), Rgb(64, 64, 64));
    EXPECT_EQ(TRQGradient::Darken(kRed, 0.5), Rgb(128, 0, 0));
    EXPECT_EQ(TRQGradient::Lighten(kRed, 0.5), Rgb(255, 128, 128));
    EXPECT_EQ(TRQGradient::Lighten(Rgb(200, 60, 30), 5), vcl::clWhite);
    EXPECT_EQ(TRQGradient::Darken(Rgb(200, 60, 30), 1), kBlack);
    EXPECT_EQ(TRQGradient::Lighten(kBlack, 0.5), kBlack);
}

TEST(ColorHelpersTest, NameTable) {
    const auto names = TRQGradient::ColorNames();
    ASSERT_EQ(names.size(), 140u);
    EXPECT_EQ(std::wstring(names.front().Name), L"aliceblue");
    EXPECT_EQ(std::wstring(names.back().Name), L"yellowgreen");
    std::set<std::wstring> seen;
    for (const TRQColorName& row : names) {
        const std::wstring name = row.Name;
        EXPECT_TRUE(seen.insert(name).second) << rtl::WideToUtf8(name);
        for (wchar_t ch : name) EXPECT_TRUE(ch >= L'a' && ch <= L'z') << rtl::WideToUtf8(name);
        EXPECT_EQ(name.find(L"grey") != std::wstring::npos, name == L"lightgrey") << rtl::WideToUtf8(name);
    }
    EXPECT_EQ(TRQGradient::TranslateColorName(L"aliceblue"), Rgb(240, 248, 255));
    EXPECT_EQ(TRQGradient::TranslateColorName(L"crimson"), Rgb(220, 20, 60));
    EXPECT_EQ(TRQGradient::TranslateColorName(L"lightgrey"), Rgb(211, 211, 211));
    // The lookup compares the name as given, and the table is in lower case. A miss gives black,
    // so that answer alone does not tell a miss from the colour.
    EXPECT_EQ(TRQGradient::TranslateColorName(L"Red"), kBlack);
    EXPECT_EQ(TRQGradient::TranslateColorName(L"nosuchcolour"), kBlack);
}

struct HtmlCase {
    const char* name;
    std::wstring text;
    TColor color;
};
void PrintTo(const HtmlCase& c, std::ostream* os) { *os << c.name; }

class HtmlToColorTest : public ::testing::TestWithParam<HtmlCase> {};

// Text that is neither six hex digits nor a known name gives black. "+1+2+3" has the right length,
// and a number parser that takes signs would read its pairs as 1, 2 and 3, so the characters
// themselves have to be digits.
TEST_P(HtmlToColorTest, ReadsDigitsElseAName) { EXPECT_EQ(TRQGradient::HTML2Color(GetParam().text), GetParam().color); }

INSTANTIATE_TEST_SUITE_P(Texts, HtmlToColorTest,
                         ::testing::Values(HtmlCase{"HashAndDigits", L"#FF0000", kRed},
                                           HtmlCase{"DigitsOnly", L"123456", Rgb(0x12, 0x34, 0x56)},
                                           HtmlCase{"LowerCaseDigits", L"#abcdef", Rgb(0xAB, 0xCD, 0xEF)},
                                           HtmlCase{"NameInAnyCase", L"Red", kRed},
                                           HtmlCase{"NameBehindHash", L"#DarkOrange", Rgb(255, 140, 0)},
                                           HtmlCase{"TooShort", L"#12", kBlack},
                                           HtmlCase{"NotADigit", L"#12345G", kBlack},
                                           HtmlCase{"SignIsNoDigit", L"+1+2+3", kBlack},
                                           HtmlCase{"Empty", L"", kBlack}),
                         [](const auto& info) { return std::string(info.param.name); });

// A colour in the table is written as its name, another one as six upper-case digits with red
// first. The hash goes in front of either form, and HTML2Color accepts both.
TEST(ColorHelpersTest, Color2HTMLNamesOrDigits) {
    EXPECT_EQ(TRQGradient::Color2HTML(0x0000FF, false), L"red");
    EXPECT_EQ(TRQGradient::Color2HTML(0x0000FF, true), L"#red");
    EXPECT_EQ(TRQGradient::Color2HTML(Rgb(0x12, 0x34, 0x56), false), L"123456");
    EXPECT_EQ(TRQGradient::Color2HTML(Rgb(0x0A, 0xBC, 0x0D), true), L"#0ABC0D");
    // The first of two names for one colour.
    EXPECT_EQ(TRQGradient::Color2HTML(Rgb(0, 255, 255), false), L"aqua");
    // No colour is never a colour's name.
    EXPECT_EQ(TRQGradient::Color2HTML(vcl::clNone, false), L"FFFFFF");
    const TColor face = static_cast<TColor>(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(TRQGradient::Color2HTML(vcl::clBtnFace, true), TRQGradient::Color2HTML(face, true));
}

TEST(ColorHelpersTest, Color2HTMLReadsBackAsTheSameColour) {
    std::vector<TColor> colours;
    for (const TRQColorName& row : TRQGradient::ColorNames()) colours.push_back(TRQGradient::TranslateColorName(row.Name));
    // The odd stride keeps the low byte changing and samples the whole range with about 16,800
    // colours instead of 16.7 million. The grid below adds channels such as 0x0F, whose leading
    // zero must not be lost in the text.
    for (uint32_t v = 0; v <= 0xFFFFFF; v += 997) colours.push_back(static_cast<TColor>(v));
    for (int r : {0, 1, 0x7F, 0x80, 0xFE, 0xFF})
        for (int g : {0, 0x0F, 0xF0, 0xFF})
            for (int b : {0, 0x10, 0xFF}) colours.push_back(Rgb(r, g, b));
    for (TColor c : colours)
        for (bool hash : {false, true})
            ASSERT_EQ(TRQGradient::HTML2Color(TRQGradient::Color2HTML(c, hash)), c)
                << std::hex << c << " as " << rtl::WideToUtf8(TRQGradient::Color2HTML(c, hash));
    for (int index : {COLOR_BTNFACE, COLOR_WINDOW, COLOR_HIGHLIGHT})
        EXPECT_EQ(TRQGradient::HTML2Color(TRQGradient::Color2HTML(vcl::clSystemColor | index, true)),
                  static_cast<TColor>(GetSysColor(index)));
}

}  // namespace
