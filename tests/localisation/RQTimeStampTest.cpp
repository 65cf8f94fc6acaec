/*
 * Checks how time stamps are moved, compared and turned into whole or fractional units of time.
 * Most cases pick the counter frequency themselves, which makes the rounding predictable; the
 * cases about the present moment use the real counter and check lower bounds only. The frequency
 * is shared by all stamps, so the fixture sets it before each case and recomputes it afterwards,
 * and cases without the fixture initialise it themselves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "localisation/drawing/uRQTimeStamp.h"

namespace {

// Differences are worked out for a counter of a chosen frequency; the real one is put back afterwards.
class TimeStampTest : public ::testing::Test {
protected:
    // At 10 MHz a tick is 100 ns, so the shifts used in the plain cases are whole numbers of
    // ticks.
    void SetUp() override { SetTimeStampFrequency(10'000'000); }
    void TearDown() override { InitializeTimeStampUnit(); }
};

// The period is the length of one tick in picoseconds.
struct PeriodCase {
    const char* name;
    int64_t frequency;
    int64_t period;
};
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class TimeStampPeriodTest : public TimeStampTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(TimeStampPeriodTest, PeriodIsRoundedToWholePicoseconds) {
    SetTimeStampFrequency(GetParam().frequency);
    EXPECT_EQ(TimeStampPeriod(), GetParam().period);
}

// The period is 10^12 / frequency: 2.4 GHz gives 416.67 and so 417, 400 GHz gives 2.5, which goes
// to the even 2. A frequency of 0 gives 0 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Frequencies, TimeStampPeriodTest,
                         ::testing::Values(PeriodCase{"TenMegahertz", 10'000'000, 100'000},
                                           PeriodCase{"TwoPointFourGigahertz", 2'400'000'000, 417},
                                           PeriodCase{"AcpiTimer", 3'579'545, 279'365},
                                           PeriodCase{"HalfGoesToEven", 400'000'000'000, 2},
                                           PeriodCase{"NoCounter", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The constructor's flag chooses between an empty stamp and one that takes a reading.
TEST_F(TimeStampTest, EmptyCopyCompareAndMoves) {
    EXPECT_TRUE(TRQTimeStamp(false).IsEmpty());
    EXPECT_FALSE(TRQTimeStamp(true).IsEmpty());

    TRQTimeStamp a(true);
    TRQTimeStamp b(a);
    EXPECT_EQ(a.Compare(b), 0);
    b.AddSeconds(1);
    EXPECT_EQ(b.Compare(a), 1);
    EXPECT_EQ(a.Compare(b), -1);

    TRQTimeStamp back(a);
    back.AddSeconds(-0.5);
    EXPECT_EQ(back.GetDiffFromUs(a), -500'000);

    TRQTimeStamp later(a);
    later.AddSeconds(2.0);
    EXPECT_EQ(later.GetDiffFromMs(a), 2000);
    EXPECT_EQ(a.GetDiffFromMs(later), -2000);
    EXPECT_NEAR(static_cast<double>(later.GetDiffFromS(a)), 2.0, 1e-12);

    // Replaces the reading that was moved by one second above, so the two are equal again.
    b.Assign(a);
    EXPECT_EQ(b.Compare(a), 0);
}

TEST_F(TimeStampTest, UpdateTakesALaterReading) {
    TRQTimeStamp a(false);
    a.Update();
    EXPECT_FALSE(a.IsEmpty());
    TRQTimeStamp before(a);
    a.Update();
    // Equality is allowed, because two readings can fall within the same tick.
    EXPECT_GE(a.Compare(before), 0);
}

struct DiffCase {
    const char* name;
    int64_t frequency;
    long double seconds;  // how far the later stamp is moved
    int32_t us;
    int32_t ms;
};
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

class TimeStampDiffTest : public TimeStampTest, public ::testing::WithParamInterface<DiffCase> {};

// Halves go to the even neighbour: 5 ticks of 0.5 us are 2.5 us and give 2. Beyond 32 bits only
// the low part stays: 2147.483648 s is 2^31 us and reads as INT32_MIN, while 2^31 ms is 1000 *
// 2^31 us, a multiple of 2^32, and reads as 0. In the last case 1.0008 s at the rounded period of
// 417 ps is exactly 2,400,000,000 ticks.
TEST_P(TimeStampDiffTest, IntegerDifferencesRoundAndKeepTheLow32Bits) {
    const DiffCase& c = GetParam();
    SetTimeStampFrequency(c.frequency);
    TRQTimeStamp a(true), b(a);
    b.AddSeconds(c.seconds);
    EXPECT_EQ(b.GetDiffFromUs(a), c.us);
    EXPECT_EQ(b.GetDiffFromMs(a), c.ms);
}

// At 2 MHz a tick is exactly 0.5 us, so halves show their rounding.
INSTANTIATE_TEST_SUITE_P(
    Differences, TimeStampDiffTest,
    ::testing::Values(DiffCase{"HalfMicrosecondToZero", 2'000'000, 0.5e-6L, 0, 0},
                      DiffCase{"OneAndAHalfToTwo", 2'000'000, 1.5e-6L, 2, 0},
                      DiffCase{"TwoAndAHalfToTwo", 2'000'000, 2.5e-6L, 2, 0},
                      DiffCase{"NegativeHalfToZero", 2'000'000, -0.5e-6L, 0, 0},
                      DiffCase{"NegativeOneAndAHalf", 2'000'000, -1.5e-6L, -2, 0},
                      DiffCase{"LargestMicroseconds", 10'000'000, 2147.483647L, 2147483647, 2147484},
                      DiffCase{"MicrosecondsWrap", 10'000'000, 2147.483648L, INT32_MIN, 2147484},
                      DiffCase{"MillisecondsWrap", 10'000'000, 2147483.648L, 0, INT32_MIN},
                      DiffCase{"ConversionCarriesThePeriodsRounding", 2'400'000'000, 1.0008L, 1'000'800, 1001}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeStampTest, WithoutAFrequencyEveryDifferenceIsZero) {
    SetTimeStampFrequency(0);
    TRQTimeStamp a(true), b(a);
    // With a zero period there is no tick count for five seconds, so the stamp must stay where it
    // is.
    b.AddSeconds(5);
    EXPECT_EQ(b.Compare(a), 0);
    // An empty stamp against a real reading: the counter values differ, but a zero period turns
    // the difference into 0.
    TRQTimeStamp past(false);
    EXPECT_EQ(a.GetDiffFromUs(past), 0);
    EXPECT_EQ(a.GetDiffFromMs(past), 0);
    EXPECT_EQ(a.GetDiffFromS(past), 0);
    EXPECT_EQ(past.GetDiffFromNowMs(), 0);
}

TEST(TimeStampNowTest, DifferencesFromNowCountFromThisReading) {
    InitializeTimeStampUnit();
    // With a zero period all the differences below would be 0, so the case stops here if the
    // counter was not set up.
    ASSERT_GT(TimeStampPeriod(), 0);
    TRQTimeStamp earlier(true);
    earlier.AddSeconds(-10);
    EXPECT_GE(earlier.GetDiffFromNowMs(), 10'000);
    EXPECT_GE(earlier.GetDiffFromNowUs(), 10'000'000);
    // The small allowance covers the rounding of the ten seconds to ticks and back.
    EXPECT_GE(earlier.GetDiffFromNowS(), 10 - 1e-6L);
}

struct SleepCase {
    const char* name;
    long double seconds;
    uint32_t ms;
};
void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }

class TimeStampSleepTest : public ::testing::TestWithParam<SleepCase> {};

TEST_P(TimeStampSleepTest, SleepsAreRoundedToWholeMilliseconds) {
    // Only the length of the sleep is worked out here; nothing sleeps.
    EXPECT_EQ(TRQTimeStamp::SleepMilliseconds(GetParam().seconds), GetParam().ms);
}

// 1.6 ms rounds up to 2 and 0.4 ms down to 0. A negative length must become 0, because as an
// unsigned number it would turn into a wait of many days.
INSTANTIATE_TEST_SUITE_P(Durations, TimeStampSleepTest,
                         ::testing::Values(SleepCase{"ThreeMilliseconds", 3 * 0.001L, 3},
                                           SleepCase{"SixteenHundredMicroseconds", 1600 * 0.000001L, 2},
                                           SleepCase{"FourHundredMicrosecondsOnlyYield", 400 * 0.000001L, 0},
                                           SleepCase{"Zero", 0, 0},
                                           SleepCase{"NegativeDoesNotWrap", -0.25L, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeStampSleepToTest, AReadingInThePastReturnsAtOnce) {
    InitializeTimeStampUnit();
    TRQTimeStamp past(true);
    past.AddSeconds(-3600);
    // Sleeping for the hour instead would meet the test's time-out.
    TRQTimeStamp::SleepTo(past);
    // An empty stamp also counts as a moment already past.
    TRQTimeStamp::SleepTo(TRQTimeStamp(false));
}

}  // namespace
