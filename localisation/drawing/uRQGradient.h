#pragma once
// A colour that changes with time (steps held for a while, blended into each other, with a fade in from a
// given colour) and the library's colour helpers: blends, conversions to colours with alpha, lightness,
// channel arithmetic and web-page colour notation.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "localisation/drawing/uRQTimeStamp.h"
#include "platform/vcl/Graphics.h"

// Alpha in the top byte, then red, green, and blue in the lowest byte (the reverse of a colour value).
using TRQAlphaColor = uint32_t;

// One row of the web colour names; the value is written 0xRRGGBB.
struct TRQColorName {
    const wchar_t* Name;
    uint32_t Value;
};

class TRQGradientStep {
public:
    TRQGradientStep(int32_t aTime, vcl::TColor aTargetColor) noexcept : theTime(aTime), theTargetColor(aTargetColor) {}

    // Milliseconds the step lasts.
    int32_t Time() const noexcept { return theTime; }
    void SetTime(int32_t Value) noexcept { theTime = Value; }
    vcl::TColor TargetColor() const noexcept { return theTargetColor; }
    void SetTargetColor(vcl::TColor Value) noexcept { theTargetColor = Value; }

private:
    int32_t theTime;
    vcl::TColor theTargetColor;
};

// Where a gradient reads "now": the performance counter, unless a caller drives it.
using TRQGradientClock = std::function<void(TRQTimeStamp& aNow)>;

// Has no timer: reading CurrentColor computes the colour of the moment and moves the step in progress on.
class TRQGradient {
public:
    // Smooth, not cyclic, 100 ms transitions, no steps; aColor is the colour answered while there are none.
    explicit TRQGradient(vcl::TColor aColor, TRQGradientClock aClock = {});
    TRQGradient(bool aSmooth, bool aCyclic, int32_t aFadeTime, TRQGradientClock aClock = {});
    TRQGradient(const TRQGradient&) = delete;
    TRQGradient& operator=(const TRQGradient&) = delete;

    bool Smooth() const noexcept { return theSmooth; }
    void SetSmooth(bool Value) noexcept { theSmooth = Value; }
    // After the last step the sequence starts again with the first.
    bool Cyclic() const noexcept { return theCyclic; }
    void SetCyclic(bool Value) noexcept { theCyclic = Value; }
    // Milliseconds of a transition, centred on the boundary of two steps; 0 or less: none.
    int32_t FadeTime() const noexcept { return theFadeTime; }
    void SetFadeTime(int32_t Value) noexcept { theFadeTime = Value; }

    vcl::TColor GetCurrentColor();
    // Starts the sequence again at its first step, faded in from Value over 500 ms.
    void SetCurrentColor(vcl::TColor Value);

    void AddStep(int32_t aTime, vcl::TColor aTargetColor);
    // EListError for an index outside the list.
    void DeleteStep(int aIndex);
    void DeleteAllSteps() noexcept;
    // The index of the first step with that time, colour, or both; -1 when none.
    int FindStepByTime(int32_t aTime) const noexcept;
    int FindStepByColor(vcl::TColor aColor) const noexcept;
    int FindStep(int32_t aTime, vcl::TColor aColor) const noexcept;
    int GetStepCount() const noexcept { return static_cast<int>(theSteps.size()); }
    // EListError for an index outside the list.
    TRQGradientStep& GetStep(int aIndex) const;

    // aMix 1 gives aColor1, 0 gives aColor2; between them the direction of the colour vector moves
    // linearly and its length follows the blend of the two lengths.
    static vcl::TColor VectorInterpolate(long double aMix, vcl::TColor aColor1, vcl::TColor aColor2);
    // Rounded to nearest (halves to even), limited to 0..255.
    static uint8_t Clamp(long double aValue) noexcept;
    static TRQAlphaColor ColorToAlphaColor(vcl::TColor aColor) noexcept;
    static TRQAlphaColor ColorToAlphaColor(vcl::TColor aColor, uint8_t aAlpha) noexcept;
    // aColor as it is, no system colour resolved.
    static TRQAlphaColor RGBToAlphaColor(int32_t aColor, uint8_t aAlpha) noexcept;
    // aColor's top byte is the alpha.
    static TRQAlphaColor RGBAToAlphaColor(int32_t aColor) noexcept;
    // Lightness (HSL) raised or lowered by aValue times itself, kept within 0..1.
    static vcl::TColor Lighten(vcl::TColor aColor, long double aValue) noexcept;
    static vcl::TColor Darken(vcl::TColor aColor, long double aValue) noexcept;
    static vcl::TColor AddColor(vcl::TColor aColor, int32_t aR, int32_t aG, int32_t aB) noexcept;
    static vcl::TColor MulColor(vcl::TColor aColor, long double aR, long double aG, long double aB) noexcept;
    // The colour's web name, or six upper-case hexadecimal digits RRGGBB; with aIncludeHash behind "#".
    static std::wstring Color2HTML(vcl::TColor aColor, bool aIncludeHash);
    // The colour of a web name (exact, lower case); 0 (black) for an unknown name.
    static vcl::TColor TranslateColorName(const std::wstring& aName);
    // "RRGGBB" or "#RRGGBB", else a web name in any case, with or without "#"; 0 when neither.
    static vcl::TColor HTML2Color(const std::wstring& aHTML);
    static vcl::TColor IfThen(bool aValue, vcl::TColor aTrue, vcl::TColor aFalse) noexcept {
        return aValue ? aTrue : aFalse;
    }
    // The 140 web colour names in the order they are searched.
    static std::span<const TRQColorName> ColorNames() noexcept;

private:
    void ReadNow();
    vcl::TColor GetStepColor(int aIndex, int32_t aElapsed) const;
    // Moves the step in progress on by aElapsed, bounded for any step times; false when a cyclic
    // sequence has no length to move through.
    bool Advance(int64_t& aElapsed);

    bool theStartUp = false;
    vcl::TColor theStartUpColor;
    int32_t theStartUpFadeTime = 500;
    vcl::TColor theLastColor;
    int theLastStep = 0;
    TRQTimeStamp theLastStepStart{false};
    TRQTimeStamp theNow{false};
    bool theSmooth;
    bool theCyclic;
    int32_t theFadeTime;
    std::vector<std::unique_ptr<TRQGradientStep>> theSteps;
    TRQGradientClock theClock;
};
