#pragma once
// One reading of the performance counter; differences of readings in micro-, milli- and whole seconds;
// sleeps for a duration or up to a reading.
#include <cstdint>

#include "platform/rtl/SysUtils.h"

class ERQTimeStamp : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Integer differences are rounded to nearest (halves to even) and keep the low 32 bits, so they wrap:
// microseconds past about 35.8 minutes, milliseconds past about 24.9 days.
class TRQTimeStamp {
public:
    // The current reading when aUpdate, else empty; ERQTimeStamp when the counter cannot be read.
    explicit TRQTimeStamp(bool aUpdate);
    TRQTimeStamp(const TRQTimeStamp& aOther) noexcept;
    TRQTimeStamp& operator=(const TRQTimeStamp&) = delete;

    void Assign(const TRQTimeStamp& aOther) noexcept { theValue = aOther.theValue; }
    // -1, 0 or 1 as this reading is below, equal to or above aOther's.
    int Compare(const TRQTimeStamp& aOther) const noexcept;
    bool IsEmpty() const noexcept { return theValue == 0; }
    // Takes the current reading; the old one stays when the counter cannot be read.
    void Update();
    // Moves the reading by aValue seconds (either way); without a counter frequency it stays.
    void AddSeconds(long double aValue) noexcept;

    // This reading minus aOther's.
    int32_t GetDiffFromUs(const TRQTimeStamp& aOther) const noexcept;
    int32_t GetDiffFromMs(const TRQTimeStamp& aOther) const noexcept;
    long double GetDiffFromS(const TRQTimeStamp& aOther) const noexcept;
    // Now minus this reading.
    int32_t GetDiffFromNowUs() const;
    int32_t GetDiffFromNowMs() const;
    long double GetDiffFromNowS() const;

    // The counter's reading; ERQTimeStamp when it cannot be read.
    static int64_t GetTimeStamp();
    static void SleepUs(int32_t aValue);
    static void SleepMs(int32_t aValue);
    // The system's Sleep for the duration in whole milliseconds; below half a millisecond it only yields.
    static void SleepS(long double aValue);
    // Returns at once when the counter has already reached aValue.
    static void SleepTo(const TRQTimeStamp& aValue);
    // What SleepS hands to Sleep for aValue seconds; a negative duration sleeps 0.
    static uint32_t SleepMilliseconds(long double aValue) noexcept;

private:
    alignas(8) int64_t theValue = 0;
};

// Unit start-up: the tick period from the counter's frequency; a failing query is logged and leaves none.
void InitializeTimeStampUnit();
void FinalizeTimeStampUnit() noexcept;
// The tick period and conversion factors for a counter of aFrequency ticks a second; 0 or less gives a
// period of 0, with which every difference is 0 and every sleep returns at once.
void SetTimeStampFrequency(int64_t aFrequency) noexcept;
// Picoseconds per tick, rounded to whole picoseconds.
int64_t TimeStampPeriod() noexcept;
