#pragma once
// Colour reduction for GIF frames: the palettes of the fixed methods and the octree quantiser, the
// lookups that map a colour onto a palette, the error-diffusion ditherers, and the reduction of a
// platform bitmap to 8 bits per pixel through them.
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "images/gif/uVsGIFDIB.h"
#include "platform/rtl/Handles.h"
#include "platform/vcl/Graphics.h"

enum TVsColorReduction : uint8_t {
    rmNone,
    rmWindows20,
    rmWindows256,
    rmWindowsGray,
    rmMonochrome,
    rmGrayScale,
    rmNetscape,
    rmQuantize,
    rmQuantizeWindows,
    rmPalette
};
enum TVsDitherMode : uint8_t { dmNearest, dmFloydSteinberg, dmStucki, dmSierra, dmJaJuNI, dmSteveArche, dmBurkes };

// ---------------------------------------------------------------------------------------------------------
// Colour lookups

// The entry of a palette nearest to a colour by the system's rule for its palettes: the least squared
// distance of red, green and blue, the lowest index of equals. Found in process: the colour cube is cut
// into 16 x 16 x 16 cells, and a cell, when first met, keeps only the entries that can be nearest to
// some colour inside it (those no farther from the cell than the cell's farthest point is from the
// entry nearest to all of it).
class TVsNearestColor {
public:
    explicit TVsNearestColor(const std::vector<PALETTEENTRY>& Entries);
    int Count() const noexcept { return int(FEntries.size()); }
    const PALETTEENTRY& Entry(uint8_t Index) const noexcept { return FEntries[Index]; }
    uint8_t Nearest(uint8_t Red, uint8_t Green, uint8_t Blue) {
        const size_t cell = size_t(Red >> 4) << 8 | size_t(Green >> 4) << 4 | size_t(Blue >> 4);
        if (FCells[cell].Count < 0) MakeCell(cell);
        const Cell& c = FCells[cell];
        const uint8_t* candidate = FCandidates.data() + c.First;
        uint8_t best = candidate[0];
        int bestDistance = Distance(FEntries[best], Red, Green, Blue);
        for (int i = 1; i < c.Count && bestDistance > 0; ++i) {
            const int d = Distance(FEntries[candidate[i]], Red, Green, Blue);
            if (d < bestDistance) {
                bestDistance = d;
                best = candidate[i];
            }
        }
        return best;
    }

private:
    struct Cell {
        uint32_t First = 0;
        int Count = -1;  // -1 until made
    };
    static int Distance(const PALETTEENTRY& e, int r, int g, int b) noexcept {
        return (e.peRed - r) * (e.peRed - r) + (e.peGreen - g) * (e.peGreen - g) + (e.peBlue - b) * (e.peBlue - b);
    }
    void MakeCell(size_t Cell);
    std::vector<PALETTEENTRY> FEntries;
    std::vector<Cell> FCells;
    std::vector<uint8_t> FCandidates;  // every made cell's entries, in index order
};

class TVsColorLookup {
public:
    explicit TVsColorLookup(HPALETTE /*Palette*/) noexcept {}
    virtual ~TVsColorLookup() = default;
    TVsColorLookup(const TVsColorLookup&) = delete;
    TVsColorLookup& operator=(const TVsColorLookup&) = delete;

    // The palette index for the colour, and the colour of that entry in R, G, B.
    virtual uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) = 0;
    // The colours it can map onto; 0 when it cannot map at all.
    int Colors() const noexcept { return FColors; }
    // The search behind a palette lookup, which ditherers call without a virtual call a pixel; none
    // for the lookups that compute their entry.
    TVsNearestColor* Search() const noexcept { return FSearch; }

protected:
    int FColors = 0;
    TVsNearestColor* FSearch = nullptr;
};

// A class of lookup, made for a palette.
using TVsColorLookupClass = std::unique_ptr<TVsColorLookup> (*)(HPALETTE Palette);

// The nearest entry of the palette, as the system's palette search finds it (TVsNearestColor).
class TVsPaletteLookup final : public TVsColorLookup {
public:
    explicit TVsPaletteLookup(HPALETTE Palette);
    static std::unique_ptr<TVsColorLookup> Create(HPALETTE Palette);
    uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;

private:
    TVsNearestColor FNearest;
};

// The 6 x 6 x 6 cube: each channel to (c + 3) div 51.
class TVsNetscapeColorLookup : public TVsColorLookup {
public:
    explicit TVsNetscapeColorLookup(HPALETTE Palette) noexcept : TVsColorLookup(Palette) { FColors = 216; }
    static std::unique_ptr<TVsColorLookup> Create(HPALETTE Palette);
    uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

// 256 greys: (29 blue + 150 green + 77 red) / 256.
class TVsGrayScaleLookup : public TVsColorLookup {
public:
    explicit TVsGrayScaleLookup(HPALETTE Palette) noexcept : TVsColorLookup(Palette) { FColors = 256; }
    static std::unique_ptr<TVsColorLookup> Create(HPALETTE Palette);
    uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

// Black below a weighted sum of 32513 (a grey of 127), white from there.
class TVsMonochromeLookup : public TVsColorLookup {
public:
    explicit TVsMonochromeLookup(HPALETTE Palette) noexcept : TVsColorLookup(Palette) { FColors = 2; }
    static std::unique_ptr<TVsColorLookup> Create(HPALETTE Palette);
    uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

// The class MakeColorLookup makes for the methods without a lookup of their own.
inline constexpr TVsColorLookupClass GIFDefaultColorLookupClass = &TVsPaletteLookup::Create;

// ---------------------------------------------------------------------------------------------------------
// Ditherers. A caller walks each row from Column() while it lies in 0 to Width() - 1, puts every
// result at the column it was computed for, and calls NextLine after the row (serpentine scan).

class TVsDitherEngine {
public:
    // The lookup is not owned.
    TVsDitherEngine(int AWidth, TVsColorLookup& Lookup);
    virtual ~TVsDitherEngine() = default;
    TVsDitherEngine(const TVsDitherEngine&) = delete;
    TVsDitherEngine& operator=(const TVsDitherEngine&) = delete;

    // A new picture: left to right from column 0, no error gathered.
    virtual void Reset();
    // The index for the pixel at the current column (plain nearest colour here), then the next column.
    virtual uint8_t Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B);
    // The other direction, from the row's first column in it.
    virtual void NextLine();
    void NextColumn() noexcept { FColumn += FDirection; }

    int Direction() const noexcept { return FDirection; }
    int Column() const noexcept { return FColumn; }
    int Width() const noexcept { return FWidth; }
    // The error a diffusion adds, for an error of -255 to 255.
    int ErrorLimit(int Error) const noexcept { return FErrorLimit[size_t(Error + 255)]; }

protected:
    // Identity below Step; from Step to 3 Step - 1 one more for every two steps; then constant.
    void SetErrorLimitStep(int Step) noexcept;
    // Value plus the limited error gathered for it (Gathered / Divisor rounded: half the divisor
    // added, then divided toward zero), within 0 to 255.
    int Corrected(int Value, int Gathered, int Divisor) const noexcept {
        const int v = Value + ErrorLimit((Gathered + Divisor / 2) / Divisor);
        return v < 0 ? 0 : v > 255 ? 255 : v;
    }
    // The lookup's entry for the colour: through the palette search straight when there is one.
    uint8_t Map(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
        if (TVsNearestColor* search = FLookup.Search()) {
            const uint8_t index = search->Nearest(Red, Green, Blue);
            const PALETTEENTRY& e = search->Entry(index);
            R = e.peRed;
            G = e.peGreen;
            B = e.peBlue;
            return index;
        }
        return FLookup.Lookup(Red, Green, Blue, R, G, B);
    }
    // The entry for the pixel corrected by the errors gathered for it (per channel), and the error
    // per channel that is left to spread.
    uint8_t LookupCorrected(uint8_t Red, uint8_t Green, uint8_t Blue, const int (&Gathered)[3], int Divisor,
                            uint8_t& R, uint8_t& G, uint8_t& B, int (&Error)[3]);

    int FDirection = 1;
    int FColumn = 0;
    TVsColorLookup& FLookup;
    int FWidth;
    std::array<int, 511> FErrorLimit;
};

// Error rows of one channel each, Pad entries beyond both ends of a row; row 0 is the current one.
class TVsErrorRows {
public:
    TVsErrorRows(int Width, int Rows, int Pad);
    int* Row(int Channel, int Ahead) noexcept { return FRows[size_t(Channel)][size_t(Ahead)].data() + FPad; }
    // Drops the current row and reuses it, zeroed, as the farthest ahead.
    void NextLine();
    void Clear();

private:
    std::array<std::vector<std::vector<int>>, 3> FRows;
    int FPad;
};

class TVsFloydSteinbergDitherer : public TVsDitherEngine {
public:
    TVsFloydSteinbergDitherer(int AWidth, TVsColorLookup& Lookup);
    void Reset() override;
    uint8_t Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
    void NextLine() override;

private:
    // One row of width + 2 per channel: ahead of the scan the current row's gathered errors,
    // behind it the next row's; plus the running values of the pixel before.
    std::array<std::vector<int>, 3> FErrors;
    std::array<int, 3> FCarry{};      // 7 x the error of the pixel before, for this row
    std::array<int, 3> FBelow{};      // the error of the pixel before, for the next row
    std::array<int, 3> FBelowPrev{};  // the next row's value below the pixel before, not yet stored
};

// One weight of a kernel: Dx columns ahead in the scan direction (mirrored on rows walked right to
// left), Dy rows below.
struct TVsDitherTap {
    int Dx, Dy, Weight;
};

// A ditherer whose kernel is a table of taps over error rows.
class TVsKernelDitherer : public TVsDitherEngine {
public:
    // The taps are not copied: the kernels' tables are constants.
    TVsKernelDitherer(int AWidth, TVsColorLookup& Lookup, int ADivisor, int AStep, std::span<const TVsDitherTap> ATaps);
    void Reset() override;
    uint8_t Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
    void NextLine() override;

protected:
    int FDivisor;
    std::span<const TVsDitherTap> FTaps;
    TVsErrorRows FRows;
};

// ---------------------------------------------------------------------------------------------------------
// Octree quantiser

struct TVsOctreeNode {
    bool IsLeaf = false;
    uint64_t PixelCount = 0;
    uint64_t RedSum = 0, GreenSum = 0, BlueSum = 0;
    TVsOctreeNode* Next = nullptr;  // the next reducible node of the same level
    std::array<std::unique_ptr<TVsOctreeNode>, 8> Child;
};

class TVsColorQuantizer {
public:
    TVsColorQuantizer(int MaxColors, int ColorBits);
    virtual ~TVsColorQuantizer();
    TVsColorQuantizer(const TVsColorQuantizer&) = delete;
    TVsColorQuantizer& operator=(const TVsColorQuantizer&) = delete;

    // Adds one colour, and reduces the tree while it holds more leaves than MaxColors.
    void AddColor(uint8_t Red, uint8_t Green, uint8_t Blue);
    int ColorCount() const noexcept { return FLeafCount; }
    // The leaves' average colours, depth first.
    std::vector<PALETTEENTRY> GetColorTable() const;

protected:
    void ReduceTree();
    std::unique_ptr<TVsOctreeNode> FTree;
    int FLeafCount = 0;
    std::array<TVsOctreeNode*, 8> FReducibleNodes{};
    int FMaxColors;
    int FColorBits;
};

class TVsImageQuantizer : public TVsColorQuantizer {
public:
    using TVsColorQuantizer::TVsColorQuantizer;
    // Every pixel of a 24-bit DIB (blue, green, red bytes).
    void ProcessImage(TDIB& DIB);
};

// ---------------------------------------------------------------------------------------------------------
// Reduction

// The 216 colours of the 6 x 6 x 6 cube: entry r x 36 + g x 6 + b is (51 r, 51 g, 51 b).
rtl::UniquePalette MakeNetscapePalette();
// The palette of a fixed method (none for the others); rmPalette copies Palette, and raises
// "Missing, invalid or empty palette" without one.
rtl::UniquePalette MakeReductionPalette(TVsColorReduction ColorReduction, HPALETTE Palette);
// Colors entries (Colors + 20, Colors at most 236, with Windows: the 20 system colours first) of
// the octree quantiser's colours of the DIB's pixels, black where it found fewer.
rtl::UniquePalette MakeQuantizedPalette(TDIB& DIB, int Colors, int ColorBits, bool Windows);
std::unique_ptr<TVsColorLookup> MakeColorLookup(HPALETTE Palette, TVsColorReduction ColorReduction);
// None for an unknown mode.
std::unique_ptr<TVsDitherEngine> MakeDitherEngine(TVsDitherMode DitherMode, int AWidth, TVsColorLookup& Lookup);
// Source reduced to 8 bits per pixel (rmNone: a 24-bit copy); an empty bitmap when the method's
// lookup has no colours or the mode is unknown. Source itself is not changed.
std::unique_ptr<vcl::TBitmap> MakeReducedBitmap(const vcl::TBitmap& Source, TVsColorReduction ColorReduction,
                                                TVsDitherMode DitherMode, HPALETTE Palette, int ReductionBits);
