// The error-diffusion ditherers: per channel, the error of a pixel (its corrected value minus the
// chosen colour) is spread by the kernel's weights over pixels not yet visited, mirrored on rows
// walked right to left.
#include <algorithm>
#include <cstdlib>

#include "images/gif/uVsGIFColorReduction.h"

TVsDitherEngine::TVsDitherEngine(int AWidth, TVsColorLookup& Lookup) : FLookup(Lookup), FWidth(AWidth) {
    // Errors are stored shifted by 255, so -255 sits at index 0 and 255 at 510. The identity stays
    // in force unless a derived constructor calls SetErrorLimitStep.
    for (int e = -255; e <= 255; ++e) FErrorLimit[size_t(e + 255)] = e;
}

// Small errors pass whole, larger ones at half slope, and the result stops at 2 * Step; negative
// errors mirror this. With Step 16, 15 stays 15, 18 gives 16 + 2 / 2 = 17, and everything from 48
// up gives 32.
void TVsDitherEngine::SetErrorLimitStep(int Step) noexcept {
    for (int e = 0; e <= 255; ++e) {
        const int out = e < Step ? e : std::min(Step + (e - Step) / 2, 2 * Step);
        FErrorLimit[size_t(255 + e)] = out;
        FErrorLimit[size_t(255 - e)] = -out;
    }
}

void TVsDitherEngine::Reset() {
    FDirection = 1;
    FColumn = 0;
}

uint8_t TVsDitherEngine::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    const uint8_t index = Map(Red, Green, Blue, R, G, B);
    NextColumn();
    return index;
}

void TVsDitherEngine::NextLine() {
    FDirection = -FDirection;
    // The scan has run one column past the row's end, so the column is set anew: with width 4, a
    // left-to-right row ends at column 4 and the next one starts at 3.
    FColumn = FDirection > 0 ? 0 : FWidth - 1;
}

TVsErrorRows::TVsErrorRows(int Width, int Rows, int Pad) : FPad(Pad) {
    for (auto& channel : FRows) channel.assign(size_t(Rows), std::vector<int>(size_t(std::max(Width, 0) + 2 * Pad)));
}

void TVsErrorRows::NextLine() {
    for (auto& channel : FRows) {
        // The row that was one ahead, with the errors gathered so far, becomes the current one.
        std::rotate(channel.begin(), channel.begin() + 1, channel.end());
        std::fill(channel.back().begin(), channel.back().end(), 0);
    }
}

void TVsErrorRows::Clear() {
    for (auto& channel : FRows)
        for (auto& row : channel) std::fill(row.begin(), row.end(), 0);
}

// The error is taken from the corrected, clamped value, so whatever clamping cut off is not
// spread. For divisor 16, a gathered 160 gives (160 + 8) / 16 = 10; red 100 becomes 110, and an
// entry with red 128 leaves -18.
uint8_t TVsDitherEngine::LookupCorrected(uint8_t Red, uint8_t Green, uint8_t Blue, const int (&Gathered)[3],
                                         int Divisor, uint8_t& R, uint8_t& G, uint8_t& B, int (&Error)[3]) {
    const int r = Corrected(Red, Gathered[0], Divisor);
    const int g = Corrected(Green, Gathered[1], Divisor);
    const int b = Corrected(Blue, Gathered[2], Divisor);
    const uint8_t index = Map(uint8_t(r), uint8_t(g), uint8_t(b), R, G, B);
    Error[0] = r - R;
    Error[1] = g - G;
    Error[2] = b - B;
    return index;
}

// ---------------------------------------------------------------------------------------------------------
// Floyd-Steinberg: ahead 7; next row behind 3, below 5, ahead 1; divisor 16.

TVsFloydSteinbergDitherer::TVsFloydSteinbergDitherer(int AWidth, TVsColorLookup& Lookup)
    : TVsDitherEngine(AWidth, Lookup) {
    SetErrorLimitStep(16);
    // The two extra entries take the write behind the first pixel of a row, at index 0 going right
    // and at width + 1 going left.
    for (auto& row : FErrors) row.assign(size_t(std::max(AWidth, 0) + 2), 0);
}

void TVsFloydSteinbergDitherer::Reset() {
    TVsDitherEngine::Reset();
    for (auto& row : FErrors) std::fill(row.begin(), row.end(), 0);
    FCarry = FBelow = FBelowPrev = {};
}

// One row per channel serves two picture rows, because an entry is overwritten only after its own
// pixel has read it. For errors e0, e1, e2 of three neighbours, the entry below the middle one
// builds up as e0 in FBelow, then e0 + 5 * e1 in FBelowPrev, and is stored as e0 + 5 * e1 + 3 * e2
// when the third pixel is done.
uint8_t TVsFloydSteinbergDitherer::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G,
                                          uint8_t& B) {
    const size_t at = size_t(FColumn + 1), behind = size_t(FColumn + 1 - FDirection);
    int gathered[3], error[3];
    for (size_t c = 0; c < 3; ++c) gathered[c] = FCarry[c] + FErrors[c][at];
    const uint8_t index = LookupCorrected(Red, Green, Blue, gathered, 16, R, G, B, error);
    for (size_t c = 0; c < 3; ++c) {
        const int e = error[c];
        // The next row below the pixel behind is complete now: its 1 x, 5 x and this pixel's 3 x.
        FErrors[c][behind] = FBelowPrev[c] + 3 * e;
        // This must come before FBelow is replaced, since it needs the error of the pixel before.
        FBelowPrev[c] = FBelow[c] + 5 * e;
        FBelow[c] = e;
        FCarry[c] = 7 * e;
    }
    NextColumn();
    return index;
}

void TVsFloydSteinbergDitherer::NextLine() {
    // The value below the row's last pixel still waits.
    const int last = FColumn - FDirection;
    // No pixel follows to add its 3 x share, so the waiting sum is stored as it is. The column has
    // already moved on, hence the step back, which needs the old direction; the base NextLine,
    // which flips it, therefore runs last. The range check skips the store if the row had no pixel
    // dithered.
    if (last >= 0 && last < FWidth)
        for (size_t c = 0; c < 3; ++c) FErrors[c][size_t(last + 1)] = FBelowPrev[c];
    // Errors must not carry over from the end of one row into the start of the next.
    FCarry = FBelow = FBelowPrev = {};
    TVsDitherEngine::NextLine();
}

// ---------------------------------------------------------------------------------------------------------
// Kernels as tables of taps

namespace {

// The rows a kernel reaches, the current one included, and the columns beyond a row's ends.
int RowsOf(std::span<const TVsDitherTap> taps) {
    int rows = 1;
    for (const TVsDitherTap& t : taps) rows = std::max(rows, t.Dy + 1);
    return rows;
}

// The largest sideways reach in either direction, since mirroring can turn each tap to the other
// side. For SteveArcheTaps it is 3, so a row of width 10 holds 16 entries, for columns -3 to 12.
int PadOf(std::span<const TVsDitherTap> taps) {
    int pad = 0;
    for (const TVsDitherTap& t : taps) pad = std::max(pad, std::abs(t.Dx));
    return pad;
}

}  // namespace

TVsKernelDitherer::TVsKernelDitherer(int AWidth, TVsColorLookup& Lookup, int ADivisor, int AStep,
                                     std::span<const TVsDitherTap> ATaps)
    : TVsDitherEngine(AWidth, Lookup), FDivisor(ADivisor), FTaps(ATaps), FRows(AWidth, RowsOf(ATaps), PadOf(ATaps)) {
    SetErrorLimitStep(AStep);
}

void TVsKernelDitherer::Reset() {
    TVsDitherEngine::Reset();
    FRows.Clear();
}

// Each tap adds its weighted error undivided; the division by FDivisor happens once, when the
// target pixel is corrected. A tap {1, 0, 8} at column 5 adds to column 6 going right and to
// column 4 going left. Shares that fall beyond the row's ends land in the padding, which is never
// read while the caller stays within the width.
uint8_t TVsKernelDitherer::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    int gathered[3], error[3];
    for (int c = 0; c < 3; ++c) gathered[c] = FRows.Row(c, 0)[FColumn];
    const uint8_t index = LookupCorrected(Red, Green, Blue, gathered, FDivisor, R, G, B, error);
    for (int c = 0; c < 3; ++c)
        for (const TVsDitherTap& t : FTaps) FRows.Row(c, t.Dy)[FColumn + t.Dx * FDirection] += t.Weight * error[c];
    NextColumn();
    return index;
}

void TVsKernelDitherer::NextLine() {
    FRows.NextLine();
    TVsDitherEngine::NextLine();
}

namespace {

// Stucki: ahead 8, 4; next row 2 4 8 4 2; the row after 1 2 4 2 1; divisor 42.
constexpr TVsDitherTap StuckiTaps[] = {{1, 0, 8},  {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4},
                                       {2, 1, 2},  {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2}, {2, 2, 1}};
// Sierra: ahead 5, 3; next row 2 4 5 4 2; the row after 2 3 2 below -1, 0 and +1; divisor 32.
constexpr TVsDitherTap SierraTaps[] = {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5},
                                       {1, 1, 4}, {2, 1, 2}, {-1, 2, 2}, {0, 2, 3},  {1, 2, 2}};
// Jarvis-Judice-Ninke: ahead 7, 5; next row 3 5 7 5 3; the row after 1 3 5 3 1; divisor 48.
constexpr TVsDitherTap JaJuNITaps[] = {{1, 0, 7},  {2, 0, 5},  {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5},
                                       {2, 1, 3},  {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5},  {1, 2, 3}, {2, 2, 1}};
// Stevenson-Arce: two ahead 32; next row at -3, -1, +1, +3: 12, 26, 30, 16; the row after at
// -2, 0, +2: 12, 26, 12; the third row at -3, -1, +1, +3: 5, 12, 12, 5; divisor 200.
constexpr TVsDitherTap SteveArcheTaps[] = {{2, 0, 32},  {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30},
                                           {3, 1, 16},  {-2, 2, 12}, {0, 2, 26},  {2, 2, 12},
                                           {-3, 3, 5},  {-1, 3, 12}, {1, 3, 12},  {3, 3, 5}};
// Burkes: ahead 8, 4; next row 2 4 8 4 2; divisor 32.
constexpr TVsDitherTap BurkesTaps[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};

}  // namespace

// The engine keeps a reference to Lookup, which must outlive it. In each tap table the weights add
// up to the divisor passed with it; a larger sum could push the averaged error past 255 and
// outside the error limit table. The step caps the correction of a channel at twice its value, so
// 16 for step 8 and 32 for step 16.
std::unique_ptr<TVsDitherEngine> MakeDitherEngine(TVsDitherMode DitherMode, int AWidth, TVsColorLookup& Lookup) {
    auto kernel = [&](int Divisor, int Step, std::span<const TVsDitherTap> Taps) {
        return std::make_unique<TVsKernelDitherer>(AWidth, Lookup, Divisor, Step, Taps);
    };
    switch (DitherMode) {
        case dmNearest: return std::make_unique<TVsDitherEngine>(AWidth, Lookup);
        case dmFloydSteinberg: return std::make_unique<TVsFloydSteinbergDitherer>(AWidth, Lookup);
        case dmStucki: return kernel(42, 8, StuckiTaps);
        case dmSierra: return kernel(32, 8, SierraTaps);
        case dmJaJuNI: return kernel(48, 8, JaJuNITaps);
        case dmSteveArche: return kernel(200, 8, SteveArcheTaps);
        case dmBurkes: return kernel(32, 16, BurkesTaps);
        default: return nullptr;
    }
}
