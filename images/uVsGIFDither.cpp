// The error-diffusion ditherers: per channel, the error of a pixel (its corrected value minus the
// chosen colour) is spread by the kernel's weights over pixels not yet visited, mirrored on rows
// walked right to left.
#include <algorithm>

#include "images/uVsGIFColorReduction.h"

// The table starts as the identity for errors from -255 to 255, kept at index e + 255, so nothing
// is limited until a step is set.
TVsDitherEngine::TVsDitherEngine(int AWidth, TVsColorLookup& Lookup) : FLookup(Lookup), FWidth(AWidth) {
    for (int e = -255; e <= 255; ++e) FErrorLimit[size_t(e + 255)] = e;
}

// Errors below Step pass whole, those up to 3 * Step grow at half the rate, and larger ones stay
// at 2 * Step. With Step 16, 10 stays 10, 20 becomes 18, and 48 or more becomes 32; negative
// errors mirror this.
void TVsDitherEngine::SetErrorLimitStep(int Step) noexcept {
    for (int e = 0; e <= 255; ++e) {
        const int out = e < Step ? e : std::min(Step + (e - Step) / 2, 2 * Step);
        FErrorLimit[size_t(255 + e)] = out;
        FErrorLimit[size_t(255 - e)] = -out;
    }
}

// Derived engines also clear their stored errors here, or the last rows of one picture would bleed
// into the first rows of the next.
void TVsDitherEngine::Reset() {
    FDirection = 1;
    FColumn = 0;
}

uint8_t TVsDitherEngine::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    const uint8_t index = FLookup.Lookup(Red, Green, Blue, R, G, B);
    NextColumn();
    return index;
}

// Rows alternate in direction: with FWidth 5 the second row begins at column 4 and runs down to 0,
// so its pixels must be passed in that order.
void TVsDitherEngine::NextLine() {
    FDirection = -FDirection;
    FColumn = FDirection > 0 ? 0 : FWidth - 1;
}

// The Pad cells at both ends catch errors thrown past the picture's edges, so the kernels need no
// edge tests. Pad must be at least the kernel's widest sideways reach.
TVsErrorRows::TVsErrorRows(int Width, int Rows, int Pad) : FPad(Pad) {
    for (auto& channel : FRows) channel.assign(size_t(Rows), std::vector<int>(size_t(std::max(Width, 0) + 2 * Pad)));
}

void TVsErrorRows::NextLine() {
    for (auto& channel : FRows) {
        // Row 1 becomes row 0 with the errors it has gathered, and the finished row goes to the
        // back. It must be zeroed there, because the kernels add to cells instead of setting them.
        std::rotate(channel.begin(), channel.begin() + 1, channel.end());
        std::fill(channel.back().begin(), channel.back().end(), 0);
    }
}

void TVsErrorRows::Clear() {
    for (auto& channel : FRows)
        for (auto& row : channel) std::fill(row.begin(), row.end(), 0);
}

// Gathered holds weighted sums that are not yet divided. The casts need corrected values within 0
// to 255. Errors are taken after Lookup, which fills R, G and B, and from the corrected value, so
// what is still owed is carried on.
uint8_t TVsDitherEngine::LookupCorrected(uint8_t Red, uint8_t Green, uint8_t Blue, const int (&Gathered)[3],
                                         int Divisor, uint8_t& R, uint8_t& G, uint8_t& B, int (&Error)[3]) {
    const int r = Corrected(Red, Gathered[0], Divisor);
    const int g = Corrected(Green, Gathered[1], Divisor);
    const int b = Corrected(Blue, Gathered[2], Divisor);
    const uint8_t index = FLookup.Lookup(uint8_t(r), uint8_t(g), uint8_t(b), R, G, B);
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
    for (auto& row : FErrors) row.assign(size_t(std::max(AWidth, 0) + 2), 0);
}

void TVsFloydSteinbergDitherer::Reset() {
    TVsDitherEngine::Reset();
    for (auto& row : FErrors) std::fill(row.begin(), row.end(), 0);
    FCarry = FBelow = FBelowPrev = {};
}

uint8_t TVsFloydSteinbergDitherer::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G,
                                          uint8_t& B) {
    const size_t at = size_t(FColumn + 1), behind = size_t(FColumn + 1 - FDirection);
    int gathered[3], error[3];
    // One row per channel serves two picture rows: the cell at this column still holds what the
    // row above left, while cells behind are already overwritten for the next row.
    for (size_t c = 0; c < 3; ++c) gathered[c] = FCarry[c] + FErrors[c][at];
    const uint8_t index = LookupCorrected(Red, Green, Blue, gathered, 16, R, G, B, error);
    for (size_t c = 0; c < 3; ++c) {
        const int e = error[c];
        // The next row below the pixel behind is complete now: its 1 x, 5 x and this pixel's 3 x.
        FErrors[c][behind] = FBelowPrev[c] + 3 * e;
        // The order matters: FBelowPrev needs the previous pixel's error from FBelow before that
        // is replaced. Going right, an error of 16 at column 4 carries 112 to column 5 and leaves
        // 48, 80 and 16 below columns 3, 4 and 5; divided by 16 that is 7, 3, 5 and 1.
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
    // If no pixel was dithered in this row, last lies outside it and nothing is stored. The old
    // column and direction are needed here, so the base class advances afterwards.
    if (last >= 0 && last < FWidth)
        for (size_t c = 0; c < 3; ++c) FErrors[c][size_t(last + 1)] = FBelowPrev[c];
    // What would fall beyond the row's end is dropped.
    FCarry = FBelow = FBelowPrev = {};
    TVsDitherEngine::NextLine();
}

// ---------------------------------------------------------------------------------------------------------
// Five columns over three rows

TVs5by3Ditherer::TVs5by3Ditherer(int AWidth, TVsColorLookup& Lookup, int ADivisor)
    : TVsDitherEngine(AWidth, Lookup), FDivisor(ADivisor), FRows(AWidth, 3, 2) {
    SetErrorLimitStep(8);
}

void TVs5by3Ditherer::Reset() {
    TVsDitherEngine::Reset();
    FDirection2 = 2;
    FRows.Clear();
}

// At most FWidth calls may be made per row, since FColumn indexes the rows unchecked. The column
// advances last because the pointers given to Propagate depend on it.
uint8_t TVs5by3Ditherer::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    int gathered[3], error[3];
    for (int c = 0; c < 3; ++c) gathered[c] = FRows.Row(c, 0)[FColumn];
    const uint8_t index = LookupCorrected(Red, Green, Blue, gathered, FDivisor, R, G, B, error);
    for (int c = 0; c < 3; ++c)
        Propagate(FRows.Row(c, 0) + FColumn, FRows.Row(c, 1) + FColumn, FRows.Row(c, 2) + FColumn, error[c]);
    NextColumn();
    return index;
}

void TVs5by3Ditherer::NextLine() {
    FRows.NextLine();
    TVsDitherEngine::NextLine();
    // This has to follow the base call, which flips FDirection; the old sign would send errors
    // back onto visited pixels.
    FDirection2 = 2 * FDirection;
}

// Each Propagate gets the rows at the current column; d is the scan direction.
void TVsStuckiDitherer::Propagate(int* Row0, int* Row1, int* Row2, int E) noexcept {
    // Only row 0 depends on the direction, as the weights below it are symmetric. They add up to
    // 42, the divisor at which the whole error is passed on.
    const int d = FDirection, d2 = FDirection2;
    Row0[d] += 8 * E;
    Row0[d2] += 4 * E;
    Row1[-2] += 2 * E;
    Row1[-1] += 4 * E;
    Row1[0] += 8 * E;
    Row1[1] += 4 * E;
    Row1[2] += 2 * E;
    Row2[-2] += E;
    Row2[-1] += 2 * E;
    Row2[0] += 4 * E;
    Row2[1] += 2 * E;
    Row2[2] += E;
}

void TVsSierraDitherer::Propagate(int* Row0, int* Row1, int* Row2, int E) noexcept {
    // These weights add up to 32, and the last row reaches only one column to each side.
    const int d = FDirection, d2 = FDirection2;
    Row0[d] += 5 * E;
    Row0[d2] += 3 * E;
    Row1[-2] += 2 * E;
    Row1[-1] += 4 * E;
    Row1[0] += 5 * E;
    Row1[1] += 4 * E;
    Row1[2] += 2 * E;
    Row2[-1] += 2 * E;
    Row2[0] += 3 * E;
    Row2[1] += 2 * E;
}

void TVsJaJuNIDitherer::Propagate(int* Row0, int* Row1, int* Row2, int E) noexcept {
    // These weights add up to 48.
    const int d = FDirection, d2 = FDirection2;
    Row0[d] += 7 * E;
    Row0[d2] += 5 * E;
    Row1[-2] += 3 * E;
    Row1[-1] += 5 * E;
    Row1[0] += 7 * E;
    Row1[1] += 5 * E;
    Row1[2] += 3 * E;
    Row2[-2] += E;
    Row2[-1] += 3 * E;
    Row2[0] += 5 * E;
    Row2[1] += 3 * E;
    Row2[2] += E;
}

// ---------------------------------------------------------------------------------------------------------
// Stevenson-Arce: two ahead 32; next row at -3, -1, +1, +3: 12, 26, 30, 16; the row after at
// -2, 0, +2: 12, 26, 12; the third row at -3, -1, +1, +3: 5, 12, 12, 5; divisor 200.

TVsSteveArcheDitherer::TVsSteveArcheDitherer(int AWidth, TVsColorLookup& Lookup)
    : TVsDitherEngine(AWidth, Lookup), FRows(AWidth, 4, 3) {
    SetErrorLimitStep(8);
}

void TVsSteveArcheDitherer::Reset() {
    TVsDitherEngine::Reset();
    FDirection2 = 2;
    FDirection3 = 3;
    FRows.Clear();
}

uint8_t TVsSteveArcheDitherer::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G,
                                      uint8_t& B) {
    int gathered[3], error[3];
    for (int c = 0; c < 3; ++c) gathered[c] = FRows.Row(c, 0)[FColumn];
    const uint8_t index = LookupCorrected(Red, Green, Blue, gathered, 200, R, G, B, error);
    const int d = FDirection, d2 = FDirection2, d3 = FDirection3;
    for (int c = 0; c < 3; ++c) {
        const int E = error[c];
        int* row0 = FRows.Row(c, 0) + FColumn;
        int* row1 = FRows.Row(c, 1) + FColumn;
        int* row2 = FRows.Row(c, 2) + FColumn;
        int* row3 = FRows.Row(c, 3) + FColumn;
        // Nothing goes to the very next pixel. The weights of row 1 are not symmetric, so its
        // offsets turn with the direction: going left, the 16 lands three columns to the left and
        // the 12 three to the right.
        row0[d2] += 32 * E;
        row1[-d3] += 12 * E;
        row1[-d] += 26 * E;
        row1[d] += 30 * E;
        row1[d3] += 16 * E;
        row2[-d2] += 12 * E;
        row2[0] += 26 * E;
        row2[d2] += 12 * E;
        row3[-d3] += 5 * E;
        row3[-d] += 12 * E;
        row3[d] += 12 * E;
        row3[d3] += 5 * E;
    }
    NextColumn();
    return index;
}

void TVsSteveArcheDitherer::NextLine() {
    FRows.NextLine();
    TVsDitherEngine::NextLine();
    // Both multiples are taken from the direction just flipped by the base call.
    FDirection2 = 2 * FDirection;
    FDirection3 = 3 * FDirection;
}

// ---------------------------------------------------------------------------------------------------------
// Burkes: ahead 8, 4; next row 2 4 8 4 2; divisor 32.

TVsBurkesDitherer::TVsBurkesDitherer(int AWidth, TVsColorLookup& Lookup)
    : TVsDitherEngine(AWidth, Lookup), FRows(AWidth, 2, 2) {
    SetErrorLimitStep(16);
}

void TVsBurkesDitherer::Reset() {
    TVsDitherEngine::Reset();
    FDirection2 = 2;
    FRows.Clear();
}

// Two rows are enough because the kernel reaches only one row down; NextLine makes that row
// current and supplies a zeroed one below it.
uint8_t TVsBurkesDitherer::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    int gathered[3], error[3];
    for (int c = 0; c < 3; ++c) gathered[c] = FRows.Row(c, 0)[FColumn];
    const uint8_t index = LookupCorrected(Red, Green, Blue, gathered, 32, R, G, B, error);
    const int d = FDirection, d2 = FDirection2;
    for (int c = 0; c < 3; ++c) {
        const int E = error[c];
        int* row0 = FRows.Row(c, 0) + FColumn;
        int* row1 = FRows.Row(c, 1) + FColumn;
        row0[d] += 8 * E;
        row0[d2] += 4 * E;
        row1[-2] += 2 * E;
        row1[-1] += 4 * E;
        row1[0] += 8 * E;
        row1[1] += 4 * E;
        row1[2] += 2 * E;
    }
    NextColumn();
    return index;
}

void TVsBurkesDitherer::NextLine() {
    FRows.NextLine();
    TVsDitherEngine::NextLine();
    FDirection2 = 2 * FDirection;
}
