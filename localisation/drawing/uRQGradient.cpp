/*
 * Computes a colour that moves over time through a list of timed steps, and converts and adjusts
 * single colours. GetCurrentColor drives the sequence: it reads the clock, lets Advance find the
 * step in progress, and has GetStepColor blend that step with its neighbours. The position is kept
 * as a step index and that step's start time, so each read continues from the previous one and
 * changes the object. SetCurrentColor restarts the sequence with a fade from a given colour. The
 * static helpers keep no state; they translate between VCL colours, with red in the low byte, and
 * HTML or alpha colours, with blue there.
 */
#include "localisation/drawing/uRQGradient.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/rtl/SysUtils.h"

namespace {

// Values are 0xRRGGBB, the reverse byte order of a TColor. Names must be lower case, because
// HTML2Color lowers its input and the comparison is exact. Where two names share a value the first
// row wins in Color2HTML: 0x00FFFF is written as aqua, not cyan, and 0xFF00FF as fuchsia, not
// magenta.
constexpr TRQColorName kColorNames[] = {
    {L"aliceblue", 0xF0F8FF}, {L"antiquewhite", 0xFAEBD7}, {L"aqua", 0x00FFFF}, {L"aquamarine", 0x7FFFD4},
    {L"azure", 0xF0FFFF}, {L"beige", 0xF5F5DC}, {L"bisque", 0xFFE4C4}, {L"black", 0x000000},
    {L"blanchedalmond", 0xFFEBCD}, {L"blue", 0x0000FF}, {L"blueviolet", 0x8A2BE2}, {L"brown", 0xA52A2A},
    {L"burlywood", 0xDEB887}, {L"cadetblue", 0x5F9EA0}, {L"chartreuse", 0x7FFF00}, {L"chocolate", 0xD2691E},
    {L"coral", 0xFF7F50}, {L"cornflowerblue", 0x6495ED}, {L"cornsilk", 0xFFF8DC}, {L"crimson", 0xDC143C},
    {L"cyan", 0x00FFFF}, {L"darkblue", 0x00008B}, {L"darkcyan", 0x008B8B}, {L"darkgoldenrod", 0xB8860B},
    {L"darkgray", 0xA9A9A9}, {L"darkgreen", 0x006400}, {L"darkkhaki", 0xBDB76B}, {L"darkmagenta", 0x8B008B},
    {L"darkolivegreen", 0x556B2F}, {L"darkorange", 0xFF8C00}, {L"darkorchid", 0x9932CC}, {L"darkred", 0x8B0000},
    {L"darksalmon", 0xE9967A}, {L"darkseagreen", 0x8FBC8F}, {L"darkslateblue", 0x483D8B},
    {L"darkslategray", 0x2F4F4F}, {L"darkturquoise", 0x00CED1}, {L"darkviolet", 0x9400D3}, {L"deeppink", 0xFF1493},
    {L"deepskyblue", 0x00BFFF}, {L"dimgray", 0x696969}, {L"dodgerblue", 0x1E90FF}, {L"firebrick", 0xB22222},
    {L"floralwhite", 0xFFFAF0}, {L"forestgreen", 0x228B22}, {L"fuchsia", 0xFF00FF}, {L"gainsboro", 0xDCDCDC},
    {L"ghostwhite", 0xF8F8FF}, {L"gold", 0xFFD700}, {L"goldenrod", 0xDAA520}, {L"gray", 0x808080},
    {L"green", 0x008000}, {L"greenyellow", 0xADFF2F}, {L"honeydew", 0xF0FFF0}, {L"hotpink", 0xFF69B4},
    {L"indianred", 0xCD5C5C}, {L"indigo", 0x4B0082}, {L"ivory", 0xFFFFF0}, {L"khaki", 0xF0E68C},
    {L"lavender", 0xE6E6FA}, {L"lavenderblush", 0xFFF0F5}, {L"lawngreen", 0x7CFC00}, {L"lemonchiffon", 0xFFFACD},
    {L"lightblue", 0xADD8E6}, {L"lightcoral", 0xF08080}, {L"lightcyan", 0xE0FFFF},
    {L"lightgoldenrodyellow", 0xFAFAD2}, {L"lightgreen", 0x90EE90}, {L"lightgrey", 0xD3D3D3},
    {L"lightpink", 0xFFB6C1}, {L"lightsalmon", 0xFFA07A}, {L"lightseagreen", 0x20B2AA}, {L"lightskyblue", 0x87CEFA},
    {L"lightslategray", 0x778899}, {L"lightsteelblue", 0xB0C4DE}, {L"lightyellow", 0xFFFFE0}, {L"lime", 0x00FF00},
    {L"limegreen", 0x32CD32}, {L"linen", 0xFAF0E6}, {L"magenta", 0xFF00FF}, {L"maroon", 0x800000},
    {L"mediumaquamarine", 0x66CDAA}, {L"mediumblue", 0x0000CD}, {L"mediumorchid", 0xBA55D3},
    {L"mediumpurple", 0x9370DB}, {L"mediumseagreen", 0x3CB371}, {L"mediumslateblue", 0x7B68EE},
    {L"mediumspringgreen", 0x00FA9A}, {L"mediumturquoise", 0x48D1CC}, {L"mediumvioletred", 0xC71585},
    {L"midnightblue", 0x191970}, {L"mintcream", 0xF5FFFA}, {L"mistyrose", 0xFFE4E1}, {L"moccasin", 0xFFE4B5},
    {L"navajowhite", 0xFFDEAD}, {L"navy", 0x000080}, {L"oldlace", 0xFDF5E6}, {L"olive", 0x808000},
    {L"olivedrab", 0x6B8E23}, {L"orange", 0xFFA500}, {L"orangered", 0xFF4500}, {L"orchid", 0xDA70D6},
    {L"palegoldenrod", 0xEEE8AA}, {L"palegreen", 0x98FB98}, {L"paleturquoise", 0xAFEEEE},
    {L"palevioletred", 0xDB7093}, {L"papayawhip", 0xFFEFD5}, {L"peachpuff", 0xFFDAB9}, {L"peru", 0xCD853F},
    {L"pink", 0xFFC0CB}, {L"plum", 0xDDA0DD}, {L"powderblue", 0xB0E0E6}, {L"purple", 0x800080}, {L"red", 0xFF0000},
    {L"rosybrown", 0xBC8F8F}, {L"royalblue", 0x4169E1}, {L"saddlebrown", 0x8B4513}, {L"salmon", 0xFA8072},
    {L"sandybrown", 0xF4A460}, {L"seagreen", 0x2E8B57}, {L"seashell", 0xFFF5EE}, {L"sienna", 0xA0522D},
    {L"silver", 0xC0C0C0}, {L"skyblue", 0x87CEEB}, {L"slateblue", 0x6A5ACD}, {L"slategray", 0x708090},
    {L"snow", 0xFFFAFA}, {L"springgreen", 0x00FF7F}, {L"steelblue", 0x4682B4}, {L"tan", 0xD2B48C},
    {L"teal", 0x008080}, {L"thistle", 0xD8BFD8}, {L"tomato", 0xFF6347}, {L"turquoise", 0x40E0D0},
    {L"violet", 0xEE82EE}, {L"wheat", 0xF5DEB3}, {L"white", 0xFFFFFF}, {L"whitesmoke", 0xF5F5F5},
    {L"yellow", 0xFFFF00}, {L"yellowgreen", 0x9ACD32},
};
static_assert(std::size(kColorNames) == 140);

// Channels are ints from 0 to 255, so that sums and products do not wrap as bytes would.
struct TRgb {
    int r, g, b;
};

// Red is the lowest byte and the top byte is dropped: 0x0000A5FF gives r 255, g 165, b 0.
TRgb Channels(uint32_t aRgb) noexcept {
    return {static_cast<int>(aRgb & 0xFF), static_cast<int>((aRgb >> 8) & 0xFF), static_cast<int>((aRgb >> 16) & 0xFF)};
}

// System colours are turned into real RGB values first, as their own bytes are not channels.
TRgb Resolved(vcl::TColor aColor) noexcept { return Channels(vcl::ColorToRGB(aColor)); }

// Nothing is masked here: a channel outside 0 to 255 would spill into its neighbours, so callers
// limit the values first.
vcl::TColor FromChannels(int aR, int aG, int aB) noexcept { return aR | (aG << 8) | (aB << 16); }

// Red and blue change places; the top byte stays.
uint32_t SwapRedBlue(uint32_t aValue) noexcept {
    // 0x00FFA500 becomes 0x0000A5FF. A second call restores the start value, so the same function
    // serves both directions.
    return (aValue & 0xFF00FF00u) | ((aValue & 0xFFu) << 16) | ((aValue >> 16) & 0xFFu);
}

// All three are fractions from 0 to 1; hue is a share of the colour circle, not degrees, so pure
// green has 1/3.
struct THsl {
    float h, s, l;
};

// The largest channel picks the third of the colour circle, and the difference of the other two
// gives the place within it. For 255, 165, 0 red is largest, so h is (0.647 - 0) / 1 = 0.647, and
// a sixth of that is 0.108; s is 1 and l is 0.5.
THsl ToHsl(TRgb aRgb) noexcept {
    const float r = aRgb.r / 255.0f, g = aRgb.g / 255.0f, b = aRgb.b / 255.0f;
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const float l = (hi + lo) / 2;
    // Greys, black and white leave here with no hue or saturation; below, d and both divisors of s
    // are therefore never zero.
    if (hi == lo) return {0, 0, l};
    const float d = hi - lo;
    const float s = l > 0.5f ? d / (2 - hi - lo) : d / (hi + lo);
    float h;
    // When blue exceeds green, 6 is added to keep the hue from going negative.
    if (hi == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (hi == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    return {h / 6, s, l};
}

// One channel as a function of the hue: it climbs from p to q in the first sixth of the circle,
// stays at q up to the half, falls back to p by two thirds and stays there. Callers shift the hue
// by at most a third, so one wrap on either side is enough.
float HueToChannel(float p, float q, float t) noexcept {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0f / 6) return p + (q - p) * 6 * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
    return p;
}

// p and q are the lowest and highest channel and lie evenly around the lightness. With l 0.5 and s
// 1, q is 1 and p is 0, which gives a pure colour; with s 0 all channels equal the lightness.
vcl::TColor FromHsl(THsl aHsl) noexcept {
    float r = aHsl.l, g = aHsl.l, b = aHsl.l;
    if (aHsl.s != 0) {
        const float q = aHsl.l < 0.5f ? aHsl.l * (1 + aHsl.s) : aHsl.l + aHsl.s - aHsl.l * aHsl.s;
        const float p = 2 * aHsl.l - q;
        r = HueToChannel(p, q, aHsl.h + 1.0f / 3);
        g = HueToChannel(p, q, aHsl.h);
        b = HueToChannel(p, q, aHsl.h - 1.0f / 3);
    }
    auto channel = [](float v) { return static_cast<int>(std::lrintf(v * 255)); };
    return FromChannels(channel(r), channel(g), channel(b));
}

// Exactly two hexadecimal digits at aPos; -1 when there are fewer characters or others.
int HexByte(const std::wstring& aText, size_t aPos) noexcept {
    // Also covers a position past the end, so HTML2Color can ask for all three bytes of a short
    // text.
    if (aPos + 2 > aText.size()) return -1;
    int value = 0;
    for (size_t i = aPos; i < aPos + 2; ++i) {
        const wchar_t c = aText[i];
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            return -1;
        // The first digit is the high one: "A5" gives 10 * 16 + 5 = 165.
        value = value * 16 + digit;
    }
    return value;
}

// Only A to Z change, whatever the locale; the table's names need no more. The argument is a copy,
// so the caller's text stays as it is.
std::wstring AsciiLower(std::wstring aText) {
    for (wchar_t& c : aText)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return aText;
}

}  // namespace

// Starts smooth and not cyclic; aColor is also what GetCurrentColor returns while there are no
// steps.
TRQGradient::TRQGradient(vcl::TColor aColor, TRQGradientClock aClock)
    : theStartUpColor(aColor), theLastColor(aColor), theSmooth(true), theCyclic(false), theFadeTime(100),
      theClock(std::move(aClock)) {
    // The initialisers have already stored the clock, so this first reading comes from the same
    // source as later ones.
    ReadNow();
    theLastStepStart.Assign(theNow);
}

// No colour is given here, so clNone stands in until steps or a start colour supply one.
TRQGradient::TRQGradient(bool aSmooth, bool aCyclic, int32_t aFadeTime, TRQGradientClock aClock)
    : theStartUpColor(vcl::clNone), theLastColor(vcl::clNone), theSmooth(aSmooth), theCyclic(aCyclic),
      theFadeTime(aFadeTime), theClock(std::move(aClock)) {
    ReadNow();
    theLastStepStart.Assign(theNow);
}

// One reading is kept in theNow and shared by the whole calculation, so the elapsed time and the
// new step start refer to the same moment.
void TRQGradient::ReadNow() {
    if (theClock)
        theClock(theNow);
    else
        theNow.Update();
}

// Steps play in the order they are added. Each is a heap object of its own, so a reference from
// GetStep survives later additions, until that step is deleted.
void TRQGradient::AddStep(int32_t aTime, vcl::TColor aTargetColor) {
    theSteps.push_back(std::make_unique<TRQGradientStep>(aTime, aTargetColor));
}

void TRQGradient::DeleteStep(int aIndex) {
    rtl::CheckListIndex(aIndex, GetStepCount());
    theSteps.erase(theSteps.begin() + aIndex);
    // The step in progress must stay one of the list, or the next read would index past it.
    if (theLastStep >= GetStepCount()) theLastStep = 0;
}

void TRQGradient::DeleteAllSteps() noexcept {
    theSteps.clear();
    theLastStep = 0;
}

int TRQGradient::FindStepByTime(int32_t aTime) const noexcept {
    for (int i = 0; i < GetStepCount(); ++i)
        if (theSteps[i]->Time() == aTime) return i;
    return -1;
}

int TRQGradient::FindStepByColor(vcl::TColor aColor) const noexcept {
    for (int i = 0; i < GetStepCount(); ++i)
        if (theSteps[i]->TargetColor() == aColor) return i;
    return -1;
}

int TRQGradient::FindStep(int32_t aTime, vcl::TColor aColor) const noexcept {
    for (int i = 0; i < GetStepCount(); ++i)
        if (theSteps[i]->Time() == aTime && theSteps[i]->TargetColor() == aColor) return i;
    return -1;
}

TRQGradientStep& TRQGradient::GetStep(int aIndex) const {
    rtl::CheckListIndex(aIndex, GetStepCount());
    return *theSteps[aIndex];
}

// Restarts the sequence at its first step, with time counted from now; the next reads fade from
// Value into it. The step start set here stays in place through the fade, because the fade's end
// is calculated from it.
void TRQGradient::SetCurrentColor(vcl::TColor Value) {
    theLastStep = 0;
    ReadNow();
    theLastStepStart.Assign(theNow);
    theStartUp = true;
    theStartUpColor = Value;
}

// The fade is centred on the boundary between two steps, half of it on either side. With a fade
// time of 100 and a step of 1000, the step's own colour has a weight of 0.7 at 20 ms and 1 from 50
// ms; at 980 ms the next colour has 0.3, and at the boundary both have 0.5. aIndex must be valid,
// so the list must not be empty.
vcl::TColor TRQGradient::GetStepColor(int aIndex, int32_t aElapsed) const {
    const int count = GetStepCount();
    const TRQGradientStep& step = *theSteps[aIndex];
    // Without a fade time there is no transition to divide into.
    if (!theSmooth || theFadeTime <= 0) return step.TargetColor();
    const int32_t half = theFadeTime / 2;
    const long double fade = theFadeTime;
    // Tested before the outgoing fade, so it takes precedence in a step too short to hold both
    // halves. Adding count keeps the index from going negative at step 0.
    if (aElapsed < half) {
        const TRQGradientStep& previous = *theSteps[(aIndex - 1 + count) % count];
        return VectorInterpolate(aElapsed / fade + 0.5L, step.TargetColor(), previous.TargetColor());
    }
    // Widened to 64 bits, so that subtracting from a very low step time cannot overflow.
    if (static_cast<int64_t>(aElapsed) > static_cast<int64_t>(step.Time()) - half) {
        // The last step of a sequence that does not repeat has no successor to fade into and holds
        // its colour.
        if (aIndex == count - 1 && !theCyclic) return step.TargetColor();
        const TRQGradientStep& next = *theSteps[(aIndex + 1) % count];
        return VectorInterpolate(0.5L - (static_cast<long double>(step.Time()) - aElapsed) / fade, next.TargetColor(),
                                 step.TargetColor());
    }
    return step.TargetColor();
}

// Moves theLastStep forward until aElapsed lies within that step, and reduces aElapsed to the time
// spent in it. Returns false, with nothing changed, when a cyclic sequence has no positive total
// length, since the loop below could then run forever.
bool TRQGradient::Advance(int64_t& aElapsed) {
    const int count = GetStepCount();
    const int64_t before = aElapsed;
    if (theCyclic) {
        // Whole turns of the sequence are skipped at once; every one is passed through in full only while
        // the elapsed time is beyond every step boundary of the turn (the peak), also with odd step times.
        int64_t turn = 0, peak = 0;
        for (int k = 0; k < count; ++k) {
            turn += theSteps[(theLastStep + k) % count]->Time();
            peak = std::max(peak, turn);
        }
        if (turn <= 0) return false;
        // Steps of 300 and 200 ms with 1250 ms elapsed: turn and peak are 500, (1250 - 500 - 1) /
        // 500 + 1 is 2, so 1000 ms are taken off and 250 ms remain in the first step.
        if (aElapsed > peak) aElapsed -= ((aElapsed - peak - 1) / turn + 1) * turn;
    }
    // At most one turn is left, so this ends within one pass over the steps.
    while (aElapsed > theSteps[theLastStep]->Time()) {
        // The last step stays current for good here, while its elapsed time keeps growing.
        if (theLastStep == count - 1 && !theCyclic) break;
        aElapsed -= theSteps[theLastStep]->Time();
        theLastStep = (theLastStep + 1) % count;
    }
    // The start moves back from now by the time already spent in the step, so the next read
    // measures from the step's real beginning and no time is lost between reads.
    if (aElapsed != before) {
        theLastStepStart.Assign(theNow);
        theLastStepStart.AddSeconds(-static_cast<long double>(aElapsed) / 1000);
    }
    return true;
}

// Handles its cases in order: no steps, the fade in, a single step, then the running sequence.
// Each result goes to theLastColor, which is what remains visible if the steps are deleted later.
vcl::TColor TRQGradient::GetCurrentColor() {
    const int count = GetStepCount();
    if (count == 0) {
        theStartUp = false;
        return theLastColor;
    }
    ReadNow();
    int64_t elapsed = theNow.GetDiffFromMs(theLastStepStart);
    if (theStartUp) {
        // Where the sequence stands once the fade in is over.
        int32_t t = theStartUpFadeTime;
        int i = 0;
        // With a fade in of 500 ms and steps of 300 and 400, t ends as 200 in the second step.
        // Advance reaches the same place from 500 ms elapsed, so the colour does not jump when the
        // fade ends. A step without positive time stops the walk, which could otherwise go round
        // forever.
        while (t >= theSteps[i]->Time() && theSteps[i]->Time() > 0) {
            t -= theSteps[i]->Time();
            i = (i + 1) % count;
        }
        const vcl::TColor target = GetStepColor(i, t);
        // A fade time of zero or less does not get in here at a normal elapsed time, so the
        // division is never by zero.
        if (elapsed < theStartUpFadeTime) {
            theLastColor = VectorInterpolate(elapsed / static_cast<long double>(theStartUpFadeTime), target,
                                             theStartUpColor);
            return theLastColor;
        }
        // The step start is left alone: the elapsed time still includes the fade in, and Advance
        // counts it from step 0.
        theStartUp = false;
        theLastStep = 0;
        theLastColor = target;
    }
    // A single step has no neighbour to blend with, so time plays no part.
    if (count == 1) {
        theLastColor = theSteps[0]->TargetColor();
        return theLastColor;
    }
    // A cyclic sequence without length has nowhere to go; its step in progress is shown as it is.
    if (!Advance(elapsed) || !theSmooth)
        theLastColor = theSteps[theLastStep]->TargetColor();
    else
        theLastColor = GetStepColor(theLastStep, static_cast<int32_t>(elapsed));
    return theLastColor;
}

// aMix is the weight of aColor1, the rest goes to aColor2. The plain mix is then stretched to the
// weighted length of both colour vectors, which keeps the middle of a fade from turning dark: red
// and green at 0.5 mix to 127.5 each, and the factor 255 / 180.3 raises both to 180.
vcl::TColor TRQGradient::VectorInterpolate(long double aMix, vcl::TColor aColor1, vcl::TColor aColor2) {
    const uint32_t c1 = vcl::ColorToRGB(aColor1), c2 = vcl::ColorToRGB(aColor2);
    if (c1 == c2) return static_cast<vcl::TColor>(c1);
    const TRgb a = Channels(c1), b = Channels(c2);
    const long double l1 = std::sqrt(static_cast<long double>(a.r * a.r + a.g * a.g + a.b * a.b));
    const long double l2 = std::sqrt(static_cast<long double>(b.r * b.r + b.g * b.g + b.b * b.b));
    const long double k = 1 - aMix;
    const long double r = aMix * a.r + k * b.r, g = aMix * a.g + k * b.g, bl = aMix * a.b + k * b.b;
    const long double length = std::sqrt(r * r + g * g + bl * bl);
    // The mix is black, and there is no length to divide by.
    if (length == 0) return vcl::clBlack;
    const long double f = (aMix * l1 + k * l2) / length;
    return FromChannels(Clamp(r * f), Clamp(g * f), Clamp(bl * f));
}

uint8_t TRQGradient::Clamp(long double aValue) noexcept {
    // Limited first: rounding a value beyond 64 bits would give the integer-indefinite value.
    if (!(aValue > 0)) return 0;
    // The test above also catches NaN, which compares false with everything and so becomes 0.
    if (aValue >= 255) return 255;
    return static_cast<uint8_t>(std::llrintl(aValue));
}

TRQAlphaColor TRQGradient::ColorToAlphaColor(vcl::TColor aColor) noexcept { return ColorToAlphaColor(aColor, 0xFF); }

TRQAlphaColor TRQGradient::ColorToAlphaColor(vcl::TColor aColor, uint8_t aAlpha) noexcept {
    return RGBToAlphaColor(static_cast<int32_t>(vcl::ColorToRGB(aColor)), aAlpha);
}

// The source's top byte is cleared to make room for aAlpha: 0x000000FF, red, with alpha 0x80 gives
// 0x80FF0000.
TRQAlphaColor TRQGradient::RGBToAlphaColor(int32_t aColor, uint8_t aAlpha) noexcept {
    return (static_cast<uint32_t>(aAlpha) << 24) | (SwapRedBlue(static_cast<uint32_t>(aColor)) & 0xFFFFFFu);
}

// Here the source's own top byte is kept as the alpha.
TRQAlphaColor TRQGradient::RGBAToAlphaColor(int32_t aColor) noexcept {
    return SwapRedBlue(static_cast<uint32_t>(aColor));
}

// The change is relative to the present lightness: 0.4 with aValue 0.5 becomes 0.6. Black has none
// to scale and stays black; the limit of 1 is white.
vcl::TColor TRQGradient::Lighten(vcl::TColor aColor, long double aValue) noexcept {
    THsl hsl = ToHsl(Resolved(aColor));
    hsl.l = std::min(1.0f, hsl.l + static_cast<float>(aValue) * hsl.l);
    return FromHsl(hsl);
}

// Relative too: 0.4 with aValue 0.5 becomes 0.2, and an aValue of 1 or more gives black.
vcl::TColor TRQGradient::Darken(vcl::TColor aColor, long double aValue) noexcept {
    THsl hsl = ToHsl(Resolved(aColor));
    hsl.l = std::max(0.0f, hsl.l - static_cast<float>(aValue) * hsl.l);
    return FromHsl(hsl);
}

vcl::TColor TRQGradient::AddColor(vcl::TColor aColor, int32_t aR, int32_t aG, int32_t aB) noexcept {
    const TRgb c = Resolved(aColor);
    auto add = [](int aChannel, int32_t aAddend) {
        // Added in 64 bits, so that an extreme addend is limited instead of overflowing: 250 + 10
        // gives 255.
        return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(aChannel) + aAddend, 0, 255));
    };
    return FromChannels(add(c.r, aR), add(c.g, aG), add(c.b, aB));
}

// Factors work on each channel alone; Clamp rounds the products and holds them within 0 to 255.
vcl::TColor TRQGradient::MulColor(vcl::TColor aColor, long double aR, long double aG, long double aB) noexcept {
    const TRgb c = Resolved(aColor);
    return FromChannels(Clamp(c.r * aR), Clamp(c.g * aG), Clamp(c.b * aB));
}

// A known name is preferred to digits: 0x000000FF gives "red", or "#red" with the hash, while
// 0x00563412 has no name and gives "123456".
std::wstring TRQGradient::Color2HTML(vcl::TColor aColor, bool aIncludeHash) {
    const uint32_t c = vcl::ColorToRGB(aColor);
    // The top byte takes part, so that a value that is no colour is never given a colour's name.
    const uint32_t rgb = SwapRedBlue(c);
    std::wstring text;
    for (const TRQColorName& row : kColorNames)
        if (row.Value == rgb) {
            text = row.Name;
            break;
        }
    if (text.empty()) {
        static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
        const TRgb ch = Channels(c);
        for (int v : {ch.r, ch.g, ch.b}) {
            text += kDigits[v >> 4];
            text += kDigits[v & 0xF];
        }
    }
    return aIncludeHash ? L"#" + text : text;
}

// Needs the exact lower-case name. An unknown one gives black, which the caller cannot tell from a
// real "black".
vcl::TColor TRQGradient::TranslateColorName(const std::wstring& aName) {
    for (const TRQColorName& row : kColorNames)
        if (aName == row.Name) return static_cast<vcl::TColor>(SwapRedBlue(row.Value));
    return vcl::clBlack;
}

// Digits are tried before names; no name in the table starts with six hexadecimal digits, so none
// is hidden by this. Characters after the sixth digit are ignored.
vcl::TColor TRQGradient::HTML2Color(const std::wstring& aHTML) {
    const size_t o = !aHTML.empty() && aHTML[0] == L'#' ? 1 : 0;
    const int red = HexByte(aHTML, o), green = HexByte(aHTML, o + 2), blue = HexByte(aHTML, o + 4);
    if (red >= 0 && green >= 0 && blue >= 0) return FromChannels(red, green, blue);
    // Behind "#" too, since Color2HTML writes a named colour with the hash as "#name".
    return TranslateColorName(AsciiLower(aHTML.substr(o)));
}

// A view of the constant table, valid for the whole run of the program.
std::span<const TRQColorName> TRQGradient::ColorNames() noexcept { return kColorNames; }
