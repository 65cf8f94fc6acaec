// Colour reduction: the lookups' numeric cases, the error limit, every ditherer against a plain
// reference that keeps the whole error plane (so the row buffers, their turning and the
// Floyd-Steinberg running values must give the same sums), the octree quantiser's merging and
// order, the fixed palettes, the DIB writer and MakeReducedBitmap.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "images/gif/uVsGIFColorReduction.h"
#include "images/gif/uVsGIFDIB.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Palette.h"
#include "tests/support/ExpectError.h"

namespace {

// Checks colour reduction from the bottom up: lookups that map a colour to an index, ditherers
// that spread the error of that mapping, palettes that supply the entries, and MakeReducedBitmap,
// which joins them. EngineDither runs a ditherer and ReferenceDither computes the same picture
// from the Kernel table with a full plane of errors. Both get the same kind of lookup, so a
// difference points to the diffusion and not to the choice of colour. Random pixels come from
// fixed seeds, so a failure can be repeated.
struct Rgb {
    uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 24-bit bitmap of the colours given by f(x, y).
std::unique_ptr<vcl::TBitmap> Bitmap24(int w, int h, const std::function<Rgb(int, int)>& f) {
    auto b = std::make_unique<vcl::TBitmap>();
    b->SetPixelFormat(vcl::pf24bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(b->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const Rgb c = f(x, y);
            // A 24-bit DIB row stores blue first, then green, then red.
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return b;
}

// Gives a gradient with random parts that wrap at 256. Each call draws a new number, so the colour
// depends on the order of calls and asking twice for one pixel gives two answers. A test that
// reads pixels more than once must store them first. The engine is shared, so copies of the
// function continue one sequence.
std::function<Rgb(int, int)> Noise(uint32_t seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine](int x, int y) {
        const uint32_t n = (*engine)();
        return Rgb{uint8_t((x * 7 + (n & 63)) & 255), uint8_t((y * 11 + ((n >> 8) & 63)) & 255),
                   uint8_t(((x + y) * 5 + ((n >> 16) & 127)) & 255)};
    };
}

rtl::UniquePalette PaletteOf(const std::vector<Rgb>& colours) {
    std::vector<PALETTEENTRY> entries;
    for (const Rgb& c : colours) entries.push_back({c.r, c.g, c.b, 0});
    return rtl::MakePalette(entries);
}

// ---------------------------------------------------------------------------------------------------------
// Lookups

struct LookupCase {
    const char* name;
    TVsColorReduction method;
    Rgb in;
    int index;
    Rgb out;
};

// The cube index is red step x 36 + green step x 6 + blue step, with steps of 51: (48, 48, 48)
// gives 36 + 6 + 1 = 43 and (255, 0, 51) gives 5 x 36 + 1 = 181. The rounding is not to the
// nearest step: 28 is closer to 51 but goes to 0. Grey is a weighted sum cut down to a whole
// number, so pure red gives 255 x 77 / 256 = 76.
const LookupCase lookupCases[] = {
    {"cube_black", rmNetscape, {0, 0, 0}, 0, {0, 0, 0}},
    {"cube_white", rmNetscape, {255, 255, 255}, 215, {255, 255, 255}},
    {"cube_below_first_step", rmNetscape, {25, 26, 28}, 0, {0, 0, 0}},
    {"cube_first_step", rmNetscape, {48, 48, 48}, 43, {51, 51, 51}},
    {"cube_red_outermost", rmNetscape, {255, 0, 51}, 181, {255, 0, 51}},
    {"mono_grey_127", rmMonochrome, {127, 127, 127}, 0, {0, 0, 0}},
    {"mono_grey_128", rmMonochrome, {128, 128, 128}, 1, {255, 255, 255}},
    {"grey_red", rmGrayScale, {255, 0, 0}, 76, {76, 76, 76}},
    {"grey_green", rmGrayScale, {0, 255, 0}, 149, {149, 149, 149}},
    {"grey_blue", rmGrayScale, {0, 0, 255}, 28, {28, 28, 28}},
};

class GifColorLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(GifColorLookup, MapsAsTheMethodComputes) {
    const LookupCase& c = GetParam();
    // These methods compute their result from the colour alone, so no palette is passed.
    auto lookup = MakeColorLookup(nullptr, c.method);
    Rgb out{};
    EXPECT_EQ(lookup->Lookup(c.in.r, c.in.g, c.in.b, out.r, out.g, out.b), c.index);
    EXPECT_EQ(out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifColorLookup, ::testing::ValuesIn(lookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SearchCase {
    const char* name;
    // A function and not a handle, so the GDI palette is created inside the test that uses it and
    // freed at its end.
    std::function<rtl::UniquePalette()> palette;
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

// One random number gives one colour, its three low bytes being red, green and blue; the seed
// alone fixes the list.
std::vector<Rgb> RandomColours(int count, uint32_t seed) {
    std::mt19937 engine(seed);
    std::vector<Rgb> out;
    for (int i = 0; i < count; ++i) {
        const uint32_t n = engine();
        out.push_back({uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16)});
    }
    return out;
}

const SearchCase searchCases[] = {
    {"Halftone",
     [] {
         const HDC screen = GetDC(nullptr);
         rtl::UniquePalette p(CreateHalftonePalette(screen));
         ReleaseDC(nullptr, screen);
         return p;
     }},
    {"Cube", [] { return MakeNetscapePalette(); }},
    {"System20", [] { return MakeReductionPalette(rmWindows20, nullptr); }},
    {"FourGreys", [] { return MakeReductionPalette(rmWindowsGray, nullptr); }},
    {"AllGreys", [] { return MakeReductionPalette(rmGrayScale, nullptr); }},
    {"Random256", [] { return PaletteOf(RandomColours(256, 9)); }},
    {"Random17", [] { return PaletteOf(RandomColours(17, 4)); }},
    {"OneColour", [] { return PaletteOf({{90, 200, 30}}); }},
    // Equal entries and colours halfway between two: the lowest index wins.
    {"TiesAndDuplicates",
     [] { return PaletteOf({{10, 10, 10}, {10, 10, 10}, {0, 0, 0}, {2, 2, 2}, {30, 30, 30}, {0, 0, 0}, {254, 0, 0}}); }},
    {"QuantizedPhoto",
     [] {
         // The factors keep every channel below 256 at this size: the largest green is 2 x 95 +
         // 127 / 4 = 221. The picture is therefore smooth, without jumps from wrapping.
         auto b = Bitmap24(128, 96, [](int x, int y) { return Rgb{uint8_t(x * 2), uint8_t(y * 2 + x / 4), uint8_t((x ^ y) * 2)}; });
         TVsDIBReader reader(*b, vcl::pf24bit);
         return MakeQuantizedPalette(reader, 256, 6, false);
     }},
};

class GifNearestColour : public ::testing::TestWithParam<SearchCase> {};

TEST_P(GifNearestColour, IsTheSystemsNearestEntryForEveryColour) {
    const rtl::UniquePalette palette = GetParam().palette();
    ASSERT_TRUE(palette);
    // With a palette given, rmQuantize yields the lookup that searches the palette's entries.
    auto lookup = MakeColorLookup(palette.Get(), rmQuantize);
    const std::vector<PALETTEENTRY> entries = rtl::PaletteEntries(palette.Get());
    ASSERT_EQ(lookup->Colors(), int(entries.size()));
    std::vector<int> values;
    // Steps of 7 give 37 values from 0 to 252, and 255 is added for the upper edge: 38 values per
    // channel, 54872 colours for each palette.
    for (int v = 0; v < 256; v += 7) values.push_back(v);
    values.push_back(255);
    int wrong = 0;
    for (int r : values)
        for (int g : values)
            for (int b : values) {
                Rgb out{};
                const int index = lookup->Lookup(uint8_t(r), uint8_t(g), uint8_t(b), out.r, out.g, out.b);
                // GDI's own search is the reference, also for ties. The index must match exactly;
                // an equally distant entry at another index counts as wrong.
                const UINT system = GetNearestPaletteIndex(palette.Get(), RGB(r, g, b));
                if (UINT(index) != system) {
                    // Only the first five differences are printed, but all are counted for the
                    // check after the loops.
                    if (++wrong <= 5) ADD_FAILURE() << r << "," << g << "," << b << ": " << index << " against " << system;
                    continue;
                }
                const PALETTEENTRY& e = entries[size_t(index)];
                EXPECT_EQ(out, (Rgb{e.peRed, e.peGreen, e.peBlue}));
            }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Palettes, GifNearestColour, ::testing::ValuesIn(searchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifColorLookupDetail, WithoutAPaletteNothingIsMapped) {
    EXPECT_EQ(MakeColorLookup(nullptr, rmQuantize)->Colors(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Ditherers

struct Tap {
    // dy counts rows downwards and is never negative, so an error only reaches pixels that are
    // still to be scanned.
    int dx, dy, weight;
};
// In every kernel below the weights add up to the divisor, for example 7 + 3 + 5 + 1 = 16 for
// Floyd-Steinberg, so away from the edges the whole error is passed on. step is the width of the
// first section of the limiting curve in Limit.
struct Kernel {
    TVsDitherMode mode;
    const char* name;
    int divisor, step;
    std::vector<Tap> taps;  // dx ahead in the scan direction
};

// DithersEveryRowIntoTheResult picks entries 0 and 4 by position, so a new order here changes what
// it covers.
const Kernel kernels[] = {
    {dmFloydSteinberg, "FloydSteinberg", 16, 16, {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}},
    {dmStucki, "Stucki", 42, 8, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2},
                                 {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4}, {1, 2, 2}, {2, 2, 1}}},
    {dmSierra, "Sierra", 32, 8, {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5}, {1, 1, 4}, {2, 1, 2},
                                 {-1, 2, 2}, {0, 2, 3}, {1, 2, 2}}},
    {dmJaJuNI, "JaJuNI", 48, 8, {{1, 0, 7}, {2, 0, 5}, {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5}, {2, 1, 3},
                                 {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5}, {1, 2, 3}, {2, 2, 1}}},
    {dmSteveArche, "SteveArche", 200, 8, {{2, 0, 32}, {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30}, {3, 1, 16}, {-2, 2, 12},
                                          {0, 2, 26}, {2, 2, 12}, {-3, 3, 5}, {-1, 3, 12}, {1, 3, 12}, {3, 3, 5}}},
    {dmBurkes, "Burkes", 32, 16, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}},
};

// The limiting curve built step by step: identity below the step, one more for every two
// further, then the value reached at three steps.
int Limit(int e, int step) {
    // With step 16, errors up to 16 pass unchanged, 17 still gives 16, 18 gives 17, 47 gives 31,
    // and from 48 on the result stays at 32.
    int out = 0, a = std::abs(e);
    for (int in = 0; in <= a; ++in) {
        if (in < step)
            out = in;
        else if (in < 3 * step)
            out = step + (in - step) / 2;
    }
    if (a >= 3 * step) out = 2 * step;
    // The curve is worked out on the magnitude and the sign put back, so it is symmetrical about
    // zero.
    return e < 0 ? -out : out;
}

// Serpentine error diffusion over a whole plane of gathered errors per channel.
std::vector<uint8_t> ReferenceDither(const Kernel& k, int w, int h, const std::function<Rgb(int, int)>& pixel,
                                     TVsColorLookup& lookup) {
    // Sums are kept multiplied by the weights and are divided only when their pixel is reached, so
    // no rounding happens while errors gather.
    std::vector<int> err[3];
    for (auto& e : err) e.assign(size_t(w) * h, 0);
    std::vector<uint8_t> out(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // Even rows run left to right and odd rows right to left.
        const int dir = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < w; ++i) {
            const int x = dir > 0 ? i : w - 1 - i;
            const Rgb p = pixel(x, y);
            const int in[3] = {p.r, p.g, p.b};
            int corrected[3];
            for (int c = 0; c < 3; ++c) {
                // Half the divisor is added before a division that cuts towards zero, so negative
                // sums do not mirror positive ones: with divisor 16, a sum of 8 gives 1 but -8
                // gives 0. An engine has to round the same way to match.
                const int q = (err[c][size_t(y) * w + x] + k.divisor / 2) / k.divisor;
                corrected[c] = std::clamp(in[c] + Limit(q, k.step), 0, 255);
            }
            Rgb chosen{};
            out[size_t(y) * w + x] =
                lookup.Lookup(uint8_t(corrected[0]), uint8_t(corrected[1]), uint8_t(corrected[2]), chosen.r, chosen.g, chosen.b);
            const int got[3] = {chosen.r, chosen.g, chosen.b};
            for (const Tap& t : k.taps) {
                // Mirroring dx keeps "ahead" in the direction of the scan on rows that run
                // backwards.
                const int tx = x + t.dx * dir, ty = y + t.dy;
                // Shares that fall outside the picture are lost, not given to other pixels.
                if (tx < 0 || tx >= w || ty >= h) continue;
                // The error is measured from the corrected colour, after limiting and clamping,
                // and not from the source pixel. What the limit cut off is therefore not carried
                // further.
                for (int c = 0; c < 3; ++c) err[c][size_t(ty) * w + tx] += t.weight * (corrected[c] - got[c]);
            }
        }
    }
    return out;
}

// The engine decides which column comes next: Column names it, Dither handles it and moves on, and
// NextLine starts the following row. The caller must fetch the pixel for that column and not count
// for itself.
std::vector<uint8_t> EngineDither(TVsDitherEngine& engine, int w, int h, const std::function<Rgb(int, int)>& pixel) {
    std::vector<uint8_t> out(size_t(w) * h);
    engine.Reset();
    for (int y = 0; y < h; ++y) {
        Rgb chosen{};
        // Both bounds are needed, since a row ends past the right edge or below zero depending on
        // the scan direction.
        for (int x = engine.Column(); x >= 0 && x < w; x = engine.Column()) {
            const Rgb p = pixel(x, y);
            out[size_t(y) * w + x] = engine.Dither(p.r, p.g, p.b, chosen.r, chosen.g, chosen.b);
        }
        engine.NextLine();
    }
    return out;
}

class GifDitherer : public ::testing::TestWithParam<Kernel> {};

TEST_P(GifDitherer, SpreadsTheErrorAsTheKernelSays) {
    const Kernel& k = GetParam();
    // The values lie on both sides of each bend in the curve, plus 255 as the largest error a
    // channel can have.
    for (int e : {0, 1, k.step - 1, k.step, k.step + 1, k.step + 2, 3 * k.step - 1, 3 * k.step, 255})
        for (int sign : {1, -1}) {
            TVsMonochromeLookup lookup(nullptr);
            EXPECT_EQ(MakeDitherEngine(k.mode, 4, lookup)->ErrorLimit(sign * e), Limit(sign * e, k.step)) << e;
        }
    // Sizes that turn the scan several times, one that is narrower than the kernel, and lookups
    // of both kinds.
    const rtl::UniquePalette palette = PaletteOf({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255},
                                                  {128, 128, 128}, {255, 255, 0}, {40, 90, 200}});
    for (auto [w, h] : {std::pair{37, 23}, std::pair{2, 5}, std::pair{1, 3}}) {
        for (int which = 0; which < 3; ++which) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " lookup " + std::to_string(which));
            std::unique_ptr<TVsColorLookup> lookup = which == 0   ? MakeColorLookup(nullptr, rmNetscape)
                                                     : which == 1 ? MakeColorLookup(nullptr, rmMonochrome)
                                                                  : MakeColorLookup(palette.Get(), rmQuantize);
            // The noise is stored once, because the engine and the reference each read every pixel
            // and both do so twice.
            std::vector<Rgb> image;
            const auto noise = Noise(uint32_t(w * 131 + h + which));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) image.push_back(noise(x, y));
            auto pixel = [&](int x, int y) { return image[size_t(y) * w + x]; };
            auto engine = MakeDitherEngine(k.mode, w, *lookup);
            EXPECT_EQ(EngineDither(*engine, w, h, pixel), ReferenceDither(k, w, h, pixel, *lookup));
            // Reset starts the next picture from nothing gathered.
            EXPECT_EQ(EngineDither(*engine, w, h, pixel), ReferenceDither(k, w, h, pixel, *lookup));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, GifDitherer, ::testing::ValuesIn(kernels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifDithererDetail, FloydSteinbergOnGreyByHand) {
    // Grey 100 onto black and white, 3 x 2: 100 is left (black); 7 x 100 lifts the next to 130
    // (limited from 144), white; -875 / 16 lowers the third by the limit 32 to 68, black. The row
    // below, right to left, gathers 215, -321 and 125 from above.
    TVsMonochromeLookup lookup(nullptr);
    TVsFloydSteinbergDitherer engine(3, lookup);
    // The second row starts at the right. 215 lifts 100 to 113, black. The middle has -321 + 7 x
    // 113 = 470, which rounds to 29 and is limited to 22: 122, black. The left has 125 + 7 x 122 =
    // 979, limited to 32: 132, white. Stored by column, that row reads 1, 0, 0.
    EXPECT_EQ(EngineDither(engine, 3, 2, [](int, int) { return Rgb{100, 100, 100}; }),
              (std::vector<uint8_t>{0, 1, 0, 1, 0, 0}));
}

TEST(GifDithererDetail, NearestSpreadsNothingAndUnknownModesGiveNone) {
    TVsMonochromeLookup lookup(nullptr);
    auto nearest = MakeDitherEngine(dmNearest, 8, lookup);
    // 120 is below the threshold of 128, so all 24 pixels are black; any error carried over would
    // soon turn a neighbour white.
    EXPECT_EQ(EngineDither(*nearest, 8, 3, [](int, int) { return Rgb{120, 120, 120}; }), std::vector<uint8_t>(24, 0));
    EXPECT_EQ(MakeDitherEngine(TVsDitherMode(7), 8, lookup), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Quantiser and palettes

std::vector<Rgb> Colours(HPALETTE palette) {
    std::vector<Rgb> out;
    for (const PALETTEENTRY& e : rtl::PaletteEntries(palette)) out.push_back({e.peRed, e.peGreen, e.peBlue});
    return out;
}

TEST(GifQuantizer, KeepsFewColoursInTreeOrderAndPadsWithBlack) {
    const std::vector<Rgb> colours = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {0, 255, 0}, {0, 0, 0}};
    auto b = Bitmap24(5, 3, [&](int x, int) { return colours[size_t(x)]; });
    TVsDIBReader reader(*b, vcl::pf24bit);
    // Eight entries are asked for and five colours exist, so nothing is merged and three black
    // entries fill up the end. The child numbers are 0 for black, 1 for blue, 2 for green, 4 for
    // red and 7 for white.
    const rtl::UniquePalette palette = MakeQuantizedPalette(reader, 8, 6, false);
    // Depth first by the child number red x 4 + green x 2 + blue of the top bits.
    EXPECT_EQ(Colours(palette.Get()), (std::vector<Rgb>{{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0},
                                                        {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    for (const PALETTEENTRY& e : rtl::PaletteEntries(palette.Get())) EXPECT_EQ(e.peFlags, 0);
}

TEST(GifQuantizer, ReducesTheMostRecentNodeOfTheDeepestLevel) {
    // Three colours for two entries: white's chain is reduced first (it has one leaf, so nothing
    // is gained), then the node that holds (0, 0, 0) and (4, 0, 0), which become their average.
    auto b = Bitmap24(3, 1, [](int x, int) { return std::vector<Rgb>{{0, 0, 0}, {4, 0, 0}, {255, 255, 255}}[size_t(x)]; });
    // Six bits are looked at per channel. 4 is the lowest of these six in red, so (0, 0, 0) and
    // (4, 0, 0) part only at the deepest level and share the node above it.
    TVsDIBReader reader(*b, vcl::pf24bit);
    EXPECT_EQ(Colours(MakeQuantizedPalette(reader, 2, 6, false).Get()), (std::vector<Rgb>{{2, 0, 0}, {255, 255, 255}}));
}

TEST(GifQuantizer, WindowsVariantPutsTheTwentySystemColoursFirst) {
    auto b = Bitmap24(64, 64, Noise(9));
    TVsDIBReader reader(*b, vcl::pf24bit);
    const rtl::UniquePalette palette = MakeQuantizedPalette(reader, 256, 6, true);
    const std::vector<PALETTEENTRY> entries = rtl::PaletteEntries(palette.Get());
    ASSERT_EQ(entries.size(), 256u);
    const std::vector<PALETTEENTRY> system =
        rtl::PaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    ASSERT_EQ(system.size(), 20u);
    // Only the colours are compared, not the flags.
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(entries[i].peRed, system[i].peRed) << i;
        EXPECT_EQ(entries[i].peGreen, system[i].peGreen) << i;
        EXPECT_EQ(entries[i].peBlue, system[i].peBlue) << i;
    }
    // The same picture without the system colours must fill the table too.
    TVsDIBReader again(*b, vcl::pf24bit);
    EXPECT_EQ(rtl::PaletteEntries(MakeQuantizedPalette(again, 256, 6, false).Get()).size(), 256u);
}

struct PaletteCase {
    const char* name;
    TVsColorReduction method;
    size_t count;
    // Index and colour of the entries to check; with an empty list, as for Windows20, only the
    // count and flags are tested.
    std::vector<std::pair<size_t, Rgb>> samples;
    // Expected in peFlags of every entry, not just the samples.
    uint8_t flags;
};

const PaletteCase paletteCases[] = {
    {"Windows20", rmWindows20, 20, {}, 0},
    {"WindowsGray", rmWindowsGray, 4, {{0, {0, 0, 0}}, {1, {128, 128, 128}}, {2, {192, 192, 192}}, {3, {255, 255, 255}}},
     PC_NOCOLLAPSE},
    {"Monochrome", rmMonochrome, 2, {{0, {0, 0, 0}}, {1, {255, 255, 255}}}, PC_NOCOLLAPSE},
    {"GrayScale", rmGrayScale, 256, {{0, {0, 0, 0}}, {77, {77, 77, 77}}, {255, {255, 255, 255}}}, PC_NOCOLLAPSE},
    {"Netscape", rmNetscape, 216, {{0, {0, 0, 0}}, {36 + 12 + 3, {51, 102, 153}}, {215, {255, 255, 255}}}, 0},
};

class GifReductionPalette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(GifReductionPalette, HasTheMethodsEntries) {
    const PaletteCase& c = GetParam();
    const rtl::UniquePalette palette = MakeReductionPalette(c.method, nullptr);
    const std::vector<PALETTEENTRY> entries = rtl::PaletteEntries(palette.Get());
    ASSERT_EQ(entries.size(), c.count);
    for (const auto& [i, rgb] : c.samples) EXPECT_EQ((Rgb{entries[i].peRed, entries[i].peGreen, entries[i].peBlue}), rgb) << i;
    for (const PALETTEENTRY& e : entries) EXPECT_EQ(e.peFlags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(Methods, GifReductionPalette, ::testing::ValuesIn(paletteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifReductionPaletteDetail, HalftoneCopiesAndNone) {
    rtl::UniqueScreenDc screen(GetDC(nullptr));
    rtl::UniquePalette halftone(CreateHalftonePalette(screen.Get()));
    EXPECT_EQ(rtl::PaletteEntries(MakeReductionPalette(rmWindows256, nullptr).Get()).size(),
              rtl::PaletteEntries(halftone.Get()).size());
    const rtl::UniquePalette given = PaletteOf({{1, 2, 3}, {4, 5, 6}});
    const rtl::UniquePalette copy = MakeReductionPalette(rmPalette, given.Get());
    // The result owns its handle. If it were the given one, both owners here would delete the same
    // palette.
    EXPECT_NE(copy.Get(), given.Get());
    EXPECT_EQ(Colours(copy.Get()), (std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}));
    testsupport::ExpectError<EVsGIFException>([] { MakeReductionPalette(rmPalette, nullptr); },
                                          L"Missing, invalid or empty palette");
    // These methods have no fixed palette: the two quantising ones depend on a picture, which this
    // call does not receive. The answer is an empty handle and not an error.
    for (TVsColorReduction none : {rmNone, rmQuantize, rmQuantizeWindows})
        EXPECT_FALSE(MakeReductionPalette(none, nullptr)) << int(none);
}

// ---------------------------------------------------------------------------------------------------------
// DIB access and MakeReducedBitmap

TEST(GifDIBWriter, RefusesWhatItCannotWriteAndWritesTopRowFirst) {
    vcl::TBitmap target;
    testsupport::ExpectError<EVsGIFException>([&] { TVsDIBWriter(target, vcl::pf8bit, 0, 4, nullptr); },
                                          L"Invalid image dimensions");
    testsupport::ExpectError<EVsGIFException>([&] { TVsDIBWriter(target, vcl::pf16bit, 4, 4, nullptr); },
                                          L"Unsupported PixelFormat");
    const rtl::UniquePalette palette = PaletteOf({{10, 20, 30}, {40, 50, 60}, {70, 80, 90}});
    {
        TVsDIBWriter writer(target, vcl::pf8bit, 3, 2, palette.Get());
        testsupport::ExpectError<vcl::EInvalidGraphicOperation>([&] { writer.Scanline(2); },
                                                                 L"Scan line index out of range");
        // The two rows get different indexes, so a writer that stored them upside down would fail
        // the reads after the update.
        std::memset(writer.Scanline(0), 2, 3);
        std::memset(writer.Scanline(1), 1, 3);
        EXPECT_EQ(target.Width(), 0) << "nothing reaches the bitmap before the update";
        writer.UpdateBitmap();
        // The update hands the pixels over, so the writer cannot be used for drawing afterwards.
        testsupport::ExpectError<EVsGIFException>([&] { writer.Scanline(0); }, L"Image has no DIB");
    }
    ASSERT_EQ(target.PixelFormat(), vcl::pf8bit);
    ASSERT_EQ(target.Width(), 3);
    EXPECT_EQ(static_cast<uint8_t*>(target.ScanLine(0))[0], 2);
    EXPECT_EQ(static_cast<uint8_t*>(target.ScanLine(1))[2], 1);
    EXPECT_EQ(Colours(target.Palette())[2], (Rgb{70, 80, 90}));
    // Three colours were given, but an 8-bit bitmap has a longer table, and index 3 is the first
    // one not supplied.
    EXPECT_EQ(Colours(target.Palette())[3], (Rgb{0, 0, 0})) << "the rest of the table is black";
}

TEST(GifReducedBitmap, DithersEveryRowIntoTheResult) {
    const int w = 29, h = 17;
    const auto noise = Noise(5);
    std::vector<Rgb> image;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.push_back(noise(x, y));
    auto pixel = [&](int x, int y) { return image[size_t(y) * w + x]; };
    auto source = Bitmap24(w, h, pixel);
    // Floyd-Steinberg and the kernel that reaches three columns and three rows, the widest of the
    // table.
    for (const Kernel& k : {kernels[0], kernels[4]}) {
        SCOPED_TRACE(k.name);
        const auto result = MakeReducedBitmap(*source, rmNetscape, k.mode, nullptr, 8);
        ASSERT_EQ(result->PixelFormat(), vcl::pf8bit);
        ASSERT_EQ(result->Width(), w);
        ASSERT_EQ(result->Height(), h);
        TVsNetscapeColorLookup cube(nullptr);
        const std::vector<uint8_t> want = ReferenceDither(k, w, h, pixel, cube);
        // Only the first w bytes of a row are compared: rows are padded to a multiple of four
        // bytes, so 29 pixels occupy 32.
        for (int y = 0; y < h; ++y)
            EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(result->ScanLine(y)),
                                           static_cast<uint8_t*>(result->ScanLine(y)) + w),
                      std::vector<uint8_t>(want.begin() + y * w, want.begin() + (y + 1) * w))
                << "row " << y;
        // Entry 43 is one step in each channel, which shows that the cube's palette came along
        // with the indexes.
        EXPECT_EQ(Colours(result->Palette())[43], (Rgb{51, 51, 51}));
    }
    // The nearest colour alone: each pixel on its own.
    const auto plain = MakeReducedBitmap(*source, rmGrayScale, dmNearest, nullptr, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb p = pixel(x, y);
            // The weights add up to 256, so white stays 255, and without dithering each index is
            // the grey value itself.
            EXPECT_EQ(static_cast<uint8_t*>(plain->ScanLine(y))[x], (p.b * 29 + p.g * 150 + p.r * 77) >> 8);
        }
}

TEST(GifReducedBitmap, NoneCopiesAndNeitherChangesTheSource) {
    vcl::TBitmap source;
    source.SetPixelFormat(vcl::pf32bit);
    source.SetAlphaFormat(vcl::afDefined);
    source.SetSize(4, 2);
    // The last pixel of the lower row, half transparent, so that a wrong row, column or alpha
    // treatment shows.
    static_cast<uint32_t*>(source.ScanLine(1))[3] = 0x80102030;
    const auto copy = MakeReducedBitmap(source, rmNone, dmNearest, nullptr, 8);
    EXPECT_EQ(copy->PixelFormat(), vcl::pf24bit);
    // Three pixels of three bytes precede it in the 24-bit copy, and its bytes are blue, green,
    // red.
    const auto* p = static_cast<const uint8_t*>(copy->ScanLine(1)) + 9;
    EXPECT_EQ((Rgb{p[2], p[1], p[0]}), (Rgb{0x10, 0x20, 0x30}));
    // The last argument is the number of bits: 4 allows 2^4 = 16 colours, while the pixel format
    // stays 8-bit.
    const auto reduced = MakeReducedBitmap(source, rmQuantize, dmFloydSteinberg, nullptr, 4);
    EXPECT_EQ(reduced->PixelFormat(), vcl::pf8bit);
    EXPECT_EQ(rtl::PaletteEntries(reduced->Palette()).size(), 256u) << "a full colour table of which 16 are used";
    EXPECT_EQ(source.PixelFormat(), vcl::pf32bit);
    // Read again after both conversions, since each of them has to work on its own copy of the
    // pixels.
    EXPECT_EQ(static_cast<uint32_t*>(source.ScanLine(1))[3], 0x80102030u);
    testsupport::ExpectError<EVsGIFException>([&] { MakeReducedBitmap(source, rmPalette, dmNearest, nullptr, 8); },
                                          L"Missing, invalid or empty palette");
}

}  // namespace
