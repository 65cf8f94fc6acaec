/*
 * Turns raw performance-counter readings into rounded differences and Sleep durations. All stamps
 * share one tick period and the factors derived from it, so SetTimeStampFrequency has to run
 * before differences, AddSeconds or SleepTo can give useful results. A difference is taken in
 * ticks first and scaled afterwards; the integer forms are then rounded and cut to 32 bits.
 */
#include "localisation/drawing/uRQTimeStamp.h"

#include <windows.h>

#include <cmath>
#include <string>

#include "foundation/uVsApplicationInfo.h"

namespace {

int64_t tickPeriod = 0;
long double usPerTick = 0;
long double msPerTick = 0;
long double sPerTick = 0;

// The processor's nearest-integer rounding, halves to even.
int64_t Round(long double aValue) noexcept { return std::llrintl(aValue); }

// The detour through unsigned drops the upper half: 3,000,000,000 microseconds (50 minutes) come
// out as -1,294,967,296.
int32_t Low32(int64_t aValue) noexcept { return static_cast<int32_t>(static_cast<uint32_t>(aValue)); }

// Unsigned so that readings far apart wrap instead of overflowing.
int64_t Ticks(int64_t aLater, int64_t aEarlier) noexcept {
    return static_cast<int64_t>(static_cast<uint64_t>(aLater) - static_cast<uint64_t>(aEarlier));
}

}  // namespace

void SetTimeStampFrequency(int64_t aFrequency) noexcept {
    // Picoseconds keep the period a whole number: 10,000,000 ticks a second give 100,000, hence
    // 0.1 microseconds or 0.0001 milliseconds per tick. The factors below inherit its rounding, as
    // 3,000,000 ticks a second give 333,333.
    tickPeriod = aFrequency > 0 ? Round(1'000'000'000'000.0L / static_cast<long double>(aFrequency)) : 0;
    const long double period = static_cast<long double>(tickPeriod);
    usPerTick = period / 1'000'000.0L;
    msPerTick = period / 1'000'000'000.0L;
    sPerTick = period / 1'000'000'000'000.0L;
}

int64_t TimeStampPeriod() noexcept { return tickPeriod; }

void InitializeTimeStampUnit() {
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency)) {
        // Zeroed so that the call below still runs and clears the period and all factors.
        frequency.QuadPart = 0;
        if (TVsApplicationInfo* info = VsApplicationInfo()) info->Log().Error(L"QueryPerformanceFrequency failed!");
    }
    SetTimeStampFrequency(frequency.QuadPart);
}

void FinalizeTimeStampUnit() noexcept {}

TRQTimeStamp::TRQTimeStamp(bool aUpdate) {
    if (aUpdate) theValue = GetTimeStamp();
}

TRQTimeStamp::TRQTimeStamp(const TRQTimeStamp& aOther) noexcept : theValue(aOther.theValue) {}

int TRQTimeStamp::Compare(const TRQTimeStamp& aOther) const noexcept {
    return theValue < aOther.theValue ? -1 : theValue > aOther.theValue ? 1 : 0;
}

void TRQTimeStamp::Update() {
    const int64_t now = GetTimeStamp();
    // One object may be read by another thread while it is updated; the halves must not tear.
    InterlockedExchange64(reinterpret_cast<volatile LONG64*>(&theValue), now);
}

void TRQTimeStamp::AddSeconds(long double aValue) noexcept {
    // Guards the division below. At 10,000,000 ticks a second, 0.5 seconds add 5,000,000 ticks.
    if (sPerTick == 0) return;
    theValue = static_cast<int64_t>(static_cast<uint64_t>(theValue) + static_cast<uint64_t>(Round(aValue / sPerTick)));
}

int32_t TRQTimeStamp::GetDiffFromUs(const TRQTimeStamp& aOther) const noexcept {
    return Low32(Round(static_cast<long double>(Ticks(theValue, aOther.theValue)) * usPerTick));
}

int32_t TRQTimeStamp::GetDiffFromMs(const TRQTimeStamp& aOther) const noexcept {
    return Low32(Round(static_cast<long double>(Ticks(theValue, aOther.theValue)) * msPerTick));
}

long double TRQTimeStamp::GetDiffFromS(const TRQTimeStamp& aOther) const noexcept {
    return static_cast<long double>(Ticks(theValue, aOther.theValue)) * sPerTick;
}

// The fresh reading is the left operand, so a stamp from the past gives a positive result.
int32_t TRQTimeStamp::GetDiffFromNowUs() const { return TRQTimeStamp(true).GetDiffFromUs(*this); }

int32_t TRQTimeStamp::GetDiffFromNowMs() const { return TRQTimeStamp(true).GetDiffFromMs(*this); }

long double TRQTimeStamp::GetDiffFromNowS() const { return TRQTimeStamp(true).GetDiffFromS(*this); }

int64_t TRQTimeStamp::GetTimeStamp() {
    LARGE_INTEGER counter;
    if (!QueryPerformanceCounter(&counter)) {
        // Fetched before the message is built, because allocating the string could overwrite the
        // thread's last error.
        const DWORD error = GetLastError();
        throw ERQTimeStamp(L"Failed to query performance counter (errno: " + std::to_wstring(error) + L")");
    }
    return counter.QuadPart;
}

void TRQTimeStamp::SleepUs(int32_t aValue) { SleepS(aValue * 0.000001L); }

void TRQTimeStamp::SleepMs(int32_t aValue) { SleepS(aValue * 0.001L); }

void TRQTimeStamp::SleepS(long double aValue) { Sleep(SleepMilliseconds(aValue)); }

// The negated test also turns a NaN into 0. Rounding works on milliseconds: 0.0004 seconds give 0,
// 0.0016 give 2.
uint32_t TRQTimeStamp::SleepMilliseconds(long double aValue) noexcept {
    // A negative duration would become a sleep of weeks (or INFINITE) once taken as unsigned.
    if (!(aValue > 0)) return 0;
    return static_cast<uint32_t>(Round(aValue * 1000));
}

void TRQTimeStamp::SleepTo(const TRQTimeStamp& aValue) {
    // One reading serves both the test and the difference, so the remainder cannot turn negative
    // between them.
    const int64_t now = GetTimeStamp();
    if (now < aValue.theValue) SleepS(static_cast<long double>(Ticks(aValue.theValue, now)) * sPerTick);
}
