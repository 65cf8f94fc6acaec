// Drawing of PNG pictures, read back from memory and compared with what the formulas give for
// the reference decoder's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <tuple>

#include "images/png/uVsPngDrawing.h"
#include "images/png/uVsPngImage.h"
#include "platform/rtl/SysUtils.h"
#include "tests/images/support/ImageMemory.h"
#include "tests/images/support/PngComposite.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngSurface.h"
#include "tests/images/support/PngTestCodec.h"
#include "tests/support/ExpectError.h"

using namespace pngtest;
using testsupport::ExpectError;

namespace {

std::string Hex(uint32_t v) {
    std::ostringstream s;
    s << std::hex << v;
    return s.str();
}

// "" when every pixel of the W x H rectangle at (left, top) holds what the road gives over the
// surface's pattern (blue, green and red only on the roads GDI draws), and every pixel outside it
// still holds the pattern; otherwise the first difference.
std::string CompareDrawing(const Surface& s, const Expected& e, int left, int top, int W, int H) {
    const uint32_t mask = e.road == Road::Plain || e.road == Road::Masked ? 0x00FFFFFFu : 0xFFFFFFFFu;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            const bool inside = x >= left && x < left + W && y >= top && y < top + H;
            const uint32_t background = Surface::Pattern(x, y);
            const uint32_t want =
                inside ? Composite(e, uint32_t(x - left), uint32_t(y - top), uint32_t(W), uint32_t(H), background)
                       : background;
            const uint32_t m = inside ? mask : 0xFFFFFFFFu;
            if ((s.At(x, y) & m) != (want & m))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(s.At(x, y)) +
                       ", expected " + Hex(want) + (inside ? "" : " (outside the rectangle)");
        }
    }
    return "";
}

// ---- the formulas on chosen pixels

TEST(PngDrawAlpha, FormulasOnChosenPixels) {
    {
        // Over white with a fourth byte of 128: alpha 128 black, alpha 0, alpha 255.
        auto png = LoadPicture(EncodePng(Pixels(6, 8, 3, 1, {0, 0, 0, 128, 10, 20, 30, 0, 40, 50, 60, 255})));
        Surface s(3, 1);
        s.Fill(0x80FFFFFF);
        s.Canvas().Draw(0, 0, *png);
        EXPECT_EQ(s.At(0, 0), 0xC07F7F7Fu);
        EXPECT_EQ(s.At(1, 0), 0x80FFFFFFu);
        EXPECT_EQ(s.At(2, 0), 0xFF28323Cu);
    }
    {
        // Palette entries with the values 128 and 64 over black: white gives 128, blue 64; the
        // fourth byte stays.
        auto png = LoadPicture(EncodeWithChunks(Pixels(3, 8, 2, 1, {0, 1}, {255, 255, 255, 0, 0, 255}),
                                      {Chunk("tRNS", Bytes{128, 64})}));
        ASSERT_EQ(png->TransparencyMode(), ptmPartial);
        Surface s(2, 1);
        s.Fill(0x55000000);
        s.Canvas().Draw(0, 0, *png);
        EXPECT_EQ(s.At(0, 0), 0x55808080u);
        EXPECT_EQ(s.At(1, 0), 0x55000040u);
    }
    {
        // Grey 200 with alpha 100 over blue 10, green 20, red 30 and a fourth byte of 40.
        auto png = LoadPicture(EncodePng(Pixels(4, 8, 1, 1, {200, 100})));
        Surface s(1, 1);
        s.Fill(0x281E140A);
        s.Canvas().Draw(0, 0, *png);
        EXPECT_EQ(s.At(0, 0), uint32_t(124) << 24 | 97 << 16 | 91 << 8 | 85);
    }
}

// A 10 x 10 picture in a 20 x 5 rectangle: target (x, y) shows source (x / 2, y / 0.5).
TEST(PngDrawAlpha, StretchedTakesTruncatedSourceColumnsAndRows) {
    const Bytes file = EncodePng(RandomImage(6, 8, 10, 10, 31));
    const Expected e = ExpectedOf(file);
    auto png = LoadPicture(file);
    Surface s(20, 5);
    s.FillPattern();
    s.Canvas().StretchDraw(RECT{0, 0, 20, 5}, *png);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x) {
            // The one source pixel, blended at the picture's own size.
            const uint32_t want = Composite(e, uint32_t(x / 2), uint32_t(y * 2), 10, 10, Surface::Pattern(x, y));
            ASSERT_EQ(s.At(x, y), want) << "target (" << x << ", " << y << ")";
        }
}

// At ratios where single precision would round the last column's quotient up to the picture's
// width, the last target column and row still show the last source column and row.
TEST(PngDrawAlpha, ExtremeRatiosEndAtTheLastSourcePixel) {
    const Bytes row = EncodePng(Pixels(6, 8, 2, 1, {255, 0, 0, 255, 0, 0, 255, 255}));
    const Bytes column = EncodePng(Pixels(6, 8, 1, 2, {255, 0, 0, 255, 0, 0, 255, 255}));
    const int side = (1 << 24) + 1;
    for (const auto& [file, W, H] : {std::tuple{row, side, 1}, std::tuple{column, 1, side}}) {
        auto png = LoadPicture(file);
        Surface s(W, H);
        s.Fill(0);
        s.Canvas().StretchDraw(RECT{0, 0, W, H}, *png);
        EXPECT_EQ(s.At(0, 0), 0xFFFF0000u);
        EXPECT_EQ(s.At(W - 1, H - 1), 0xFF0000FFu);
    }
}

TEST(PngDrawAlpha, RectangleGivenBackwardsDrawsAsItsNormalForm) {
    auto png = LoadPicture(EncodePng(RandomImage(6, 8, 5, 4, 32)));
    Surface forwards(16, 12), backwards(16, 12), empty(16, 12);
    for (Surface* s : {&forwards, &backwards, &empty}) s->FillPattern();
    forwards.Canvas().StretchDraw(RECT{3, 1, 13, 9}, *png);
    backwards.Canvas().StretchDraw(RECT{13, 9, 3, 1}, *png);
    empty.Canvas().StretchDraw(RECT{3, 1, 3, 9}, *png);
    empty.Canvas().StretchDraw(RECT{3, 1, 13, 1}, *png);
    EXPECT_EQ(backwards.Pixels(), forwards.Pixels());
    EXPECT_EQ(CompareDrawing(forwards, ExpectedOf(EncodePng(RandomImage(6, 8, 5, 4, 32))), 3, 1, 10, 8), "");
    Surface untouched(16, 12);
    untouched.FillPattern();
    EXPECT_EQ(empty.Pixels(), untouched.Pixels());
}

// Two palette values below 255 blend every entry by its own value.
TEST(PngDrawTransparency, TwoPaletteValuesBelowOpaqueBlend) {
    const Image im = Pixels(3, 8, 4, 1, {0, 1, 2, 3}, {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    const Bytes file = EncodeWithChunks(im, {Chunk("tRNS", Bytes{0, 255, 100})});
    auto png = LoadPicture(file);
    ASSERT_EQ(png->TransparencyMode(), ptmPartial);
    Surface s(4, 1);
    s.FillPattern();
    s.Canvas().Draw(0, 0, *png);
    EXPECT_EQ(s.At(0, 0), Surface::Pattern(0, 0));
    EXPECT_EQ(s.At(1, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(CompareDrawing(s, ExpectedOf(file), 0, 0, 4, 1), "");
}

// Pictures of 2 x 2 blocks of one pixel each, so that every stretch below takes a known source
// pixel: keyed pixels next to opaque ones that only their index or their low bytes tell apart.
struct MaskedCase {
    const char* name;
    Bytes file;
};

Bytes Blocks(uint8_t colorType, uint8_t depth, const std::vector<std::vector<uint16_t>>& pixels, Bytes palette,
             const Bytes& trns) {
    const uint32_t w = 8, h = 4;
    std::vector<uint16_t> samples;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const std::vector<uint16_t>& p = pixels[(y / 2) * (w / 2) + x / 2];
            samples.insert(samples.end(), p.begin(), p.end());
        }
    return EncodeWithChunks(Pixels(colorType, depth, w, h, samples, std::move(palette)), {Chunk("tRNS", trns)});
}

std::vector<MaskedCase> MaskedCases() {
    // Entry 0 is transparent, entry 1 an opaque entry of the same colour.
    const Bytes palette = {200, 10, 10, 200, 10, 10, 10, 200, 10, 10, 10, 200};
    return {
        {"PaletteEntryOfTheKeysColor", Blocks(3, 8, {{0}, {1}, {2}, {3}, {1}, {0}, {3}, {2}}, palette, Bytes{0})},
        {"SixteenBitGreyOffTheKeyInTheLowByte",
         Blocks(0, 16, {{0x1234}, {0x1235}, {0x12FF}, {0x8000}, {0x1233}, {0x1234}, {0x0034}, {0x1234}}, {},
                Bytes{0x12, 0x34})},
        {"SixteenBitRgbOffTheKeyInTheLowBytes",
         Blocks(2, 16,
                {{0x1234, 0x5678, 0x9ABC}, {0x1234, 0x5678, 0x9ABD}, {0x1235, 0x5678, 0x9ABC}, {0x8000, 0x4000, 0x2000},
                 {0x1234, 0x5679, 0x9ABC}, {0x1234, 0x5678, 0x9ABC}, {0x0034, 0x0078, 0x00BC}, {0x1234, 0x5678, 0x9ABC}},
                {}, Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})},
    };
}

void PrintTo(const MaskedCase& c, std::ostream* os) { *os << c.name; }

class PngDrawMasked : public ::testing::TestWithParam<MaskedCase> {};

// At the picture's size, enlarged and shrunk: every opaque pixel is drawn and every keyed pixel
// leaves the canvas as it was.
TEST_P(PngDrawMasked, EveryOpaquePixelDrawnEveryKeyedPixelLeft) {
    const Bytes& file = GetParam().file;
    const Expected e = ExpectedOf(file);
    ASSERT_EQ(e.road, Road::Masked);
    auto png = LoadPicture(file);
    ASSERT_EQ(png->TransparencyMode(), ptmBit);
    for (const auto& [W, H] : {std::pair{8, 4}, std::pair{24, 8}, std::pair{4, 2}}) {
        SCOPED_TRACE(::testing::Message() << "into " << W << " x " << H);
        Surface s(W + 5, H + 4);
        s.FillPattern();
        s.Canvas().StretchDraw(RECT{3, 2, 3 + W, 2 + H}, *png);
        EXPECT_EQ(CompareDrawing(s, e, 3, 2, W, H), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PngDrawMasked, ::testing::ValuesIn(MaskedCases()),
                         [](const ::testing::TestParamInfo<MaskedCase>& info) { return std::string(info.param.name); });

// ---- faults

// Rectangles far larger than the canvas, up to the whole 32-bit plane, draw the part the canvas
// shows, as the formulas give it, on every road; nothing is left selected or half made.
TEST(PngDrawLarge, RectangleFarBeyondTheCanvasDrawsTheVisiblePart) {
    const Bytes files[] = {
        EncodePng(RandomImage(6, 8, 6, 5, 33)),                                                  // alpha road
        EncodeWithChunks(RandomImage(2, 8, 6, 5, 34), {Chunk("tRNS", Bytes{0, 1, 0, 2, 0, 3})}),  // mask road
        EncodePng(RandomImage(2, 8, 6, 5, 35)),                                                  // plain road
    };
    const RECT rects[] = {{0, 0, 46341, 46341}, {-2, -1, 22000, 22000}, {-21000, -3000, 30, 20},
                          {INT_MIN + 2, INT_MIN + 2, INT_MAX - 2, INT_MAX - 2}};
    for (const Bytes& file : files) {
        const Expected e = ExpectedOf(file);
        auto png = LoadPicture(file);
        for (const RECT& r : rects) {
            SCOPED_TRACE(::testing::Message() << "road " << int(e.road) << ", " << r.left << ", " << r.top << ", "
                                              << r.right << ", " << r.bottom);
            Surface s(12, 10);
            s.FillPattern();
            s.Canvas().StretchDraw(r, *png);
            const int64_t W = int64_t(r.right) - r.left, H = int64_t(r.bottom) - r.top;
            for (int y = 0; y < s.Height(); ++y)
                for (int x = 0; x < s.Width(); ++x) {
                    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    const uint32_t background = Surface::Pattern(x, y);
                    // The source pixel by the alpha road's ratio, which every road agrees with here.
                    const uint32_t sx = std::min(uint32_t(std::trunc(double(int64_t(x) - r.left) / (double(W) / e.width))), e.width - 1);
                    const uint32_t sy = std::min(uint32_t(std::trunc(double(int64_t(y) - r.top) / (double(H) / e.height))), e.height - 1);
                    Expected one = e;
                    one.width = one.height = 1;
                    one.pixels = {e.At(sx, sy)};
                    one.converted = {e.converted[size_t(sy) * e.width + sx]};
                    const uint32_t want = inside ? Composite(one, 0, 0, 1, 1, background) : background;
                    const uint32_t mask = e.road == Road::Blended ? 0xFFFFFFFFu : 0x00FFFFFFu;
                    ASSERT_EQ(s.At(x, y) & (inside ? mask : ~0u), want & (inside ? mask : ~0u)) << x << ", " << y;
                }
            s.FillPattern();
            s.Canvas().StretchDraw(RECT{2, 1, 8, 6}, *png);
            EXPECT_EQ(CompareDrawing(s, e, 2, 1, 6, 5), "");
        }
    }
}

// Drawn at the physical size of two and one pixels per metre (a source pixel some 1890 x 3780
// target pixels) onto a 100 x 100 canvas, a picture needs working memory for what can be seen only.
TEST(PngDrawLarge, PhysicalSizeOfAFewPixelsPerMetreWorksOnTheVisiblePartOnly) {
    const Bytes pHYs = {0, 0, 0, 2, 0, 0, 0, 1, 1};
    const Bytes files[] = {
        EncodeWithChunks(RandomImage(2, 8, 4, 4, 36), {Chunk("tRNS", Bytes{0, 1, 0, 2, 0, 3}), Chunk("pHYs", pHYs)}),
        EncodeWithChunks(RandomImage(6, 8, 8, 8, 37), {Chunk("pHYs", pHYs)}),
    };
    for (const Bytes& file : files) {
        const Expected e = ExpectedOf(file);
        SCOPED_TRACE(::testing::Message() << "road " << int(e.road) << ", file of " << file.size() << " bytes");
        auto png = LoadPicture(file);
        Surface s(100, 100);
        s.FillPattern();
        imagetest::TCommitGrowth growth;
        png->DrawUsingPixelInformation(s.Canvas(), POINT{0, 0});
        EXPECT_LT(growth.Peak(), size_t(1) << 20);
        const SIZE size = PngPhysicalSize(png->Width(), png->Height(), 2, 1, 96 / 0.0254, 96 / 0.0254);
        ASSERT_GT(size.cx, 1000);
        EXPECT_EQ(CompareDrawing(s, e, 0, 0, size.cx, size.cy), "");
    }
}

TEST(PngDrawFaults, PaletteIndexBeyondThePaletteRaisesAndDrawsNothing) {
    auto png = LoadPicture(EncodeWithChunks(Pixels(3, 8, 2, 1, {0, 5}, {1, 2, 3, 4, 5, 6}), {Chunk("tRNS", Bytes{0, 100})}));
    ASSERT_EQ(png->TransparencyMode(), ptmPartial);
    Surface s(4, 3);
    s.FillPattern();
    const auto before = s.Pixels();
    ExpectError<EVsPngUsageError>([&] { s.Canvas().Draw(1, 1, *png); }, EPngUsageErrorNoPaletteEntryText);
    EXPECT_EQ(s.Pixels(), before);
}

TEST(PngDrawFaults, FirstChunkNotTheHeaderIsAnInvalidCast) {
    TVsPngImage png;
    png.Chunks().AppendChunk(std::make_unique<TChunktEXt>(png));
    Surface s(2, 2);
    EXPECT_THROW(s.Canvas().StretchDraw(RECT{0, 0, 2, 2}, png), rtl::EInvalidCast);
}

// ---- the physical size

struct PhysicalCase {
    const char* name;
    int32_t width, height;
    uint32_t ppx, ppy;
    double screenX, screenY;
    LONG cx, cy;
};

class PngPhysicalSizeTest : public ::testing::TestWithParam<PhysicalCase> {};

TEST_P(PngPhysicalSizeTest, FromTheDensities) {
    const PhysicalCase& c = GetParam();
    const SIZE size = PngPhysicalSize(c.width, c.height, c.ppx, c.ppy, c.screenX, c.screenY);
    EXPECT_EQ(size.cx, c.cx);
    EXPECT_EQ(size.cy, c.cy);
}

constexpr double Dpi96 = 96 / 0.0254;  // 3779.5 pixels per metre

INSTANTIATE_TEST_SUITE_P(
    Cases, PngPhysicalSizeTest,
    ::testing::Values(PhysicalCase{"SlightlyDenserThanTheScreen", 100, 50, 3780, 3780, Dpi96, Dpi96, 99, 49},
                      PhysicalCase{"HalfTheScreensDensity", 100, 50, 1890, 1890, Dpi96, Dpi96, 199, 99},
                      PhysicalCase{"EachAxisByItsOwn", 100, 50, 3779, 7559, Dpi96, Dpi96, 100, 25},
                      PhysicalCase{"DensityZero", 100, 50, 0, 0, Dpi96, Dpi96, 100, 50},
                      PhysicalCase{"DensityZeroInOneAxis", 100, 50, 3780, 0, Dpi96, Dpi96, 100, 50},
                      PhysicalCase{"SizeBeyondThirtyTwoBits", 65535, 65535, 1, 1, 1e6, 1e6, 65535, 65535},
                      PhysicalCase{"EmptyPictureWithDensityZero", 0, 0, 0, 0, Dpi96, Dpi96, 0, 0}),
    [](const ::testing::TestParamInfo<PhysicalCase>& info) { return std::string(info.param.name); });

TEST(PngDrawPhysicalSize, DrawsAtThePointAtThatSize) {
    {
        rtl::UniqueScreenDc screen(GetDC(nullptr));
        ASSERT_EQ(GetDeviceCaps(screen.Get(), LOGPIXELSX), 96) << "the expectations below are for 96 dpi";
        ASSERT_EQ(GetDeviceCaps(screen.Get(), LOGPIXELSY), 96) << "the expectations below are for 96 dpi";
    }
    auto pHYs = [](uint32_t ppm, uint8_t unit = 1) {
        return Chunk("pHYs", Bytes{uint8_t(ppm >> 24), uint8_t(ppm >> 16), uint8_t(ppm >> 8), uint8_t(ppm),
                                   uint8_t(ppm >> 24), uint8_t(ppm >> 16), uint8_t(ppm >> 8), uint8_t(ppm), unit});
    };
    const Image grey = Pixels(0, 8, 100, 4, std::vector<uint16_t>(400, 200));
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        int width, height;
    } cases[] = {
        {"without the chunk", {}, 100, 4},
        {"3780 pixels per metre", {pHYs(3780)}, 99, 3},
        {"density zero", {pHYs(0)}, 100, 4},
        // Unit 0: an aspect ratio, no physical size (read as metres, it would draw 3780 times too large).
        {"unit 0", {pHYs(1, 0)}, 100, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto png = LoadPicture(EncodeWithChunks(grey, c.chunks));
        Surface s(110, 8);
        s.Fill(0);
        png->DrawUsingPixelInformation(s.Canvas(), POINT{5, 2});
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 110; ++x) {
                const bool inside = x >= 5 && x < 5 + c.width && y >= 2 && y < 2 + c.height;
                ASSERT_EQ(s.At(x, y) & 0xFFFFFF, inside ? 0xC8C8C8u : 0u) << "(" << x << ", " << y << ")";
            }
    }
}

// ---- the corpus

bool IsCorrupt(const std::wstring& name) { return name[0] == L'x'; }

// Every valid corpus file over a background whose every byte varies, at its own size, stretched
// by whole factors (where GDI's stretching and the alpha road's sampling agree on the source
// pixel) and, on the alpha roads, enlarged and shrunk by uneven ratios; the picture itself is
// left as it was.
TEST(PngDrawCorpus, EveryValidFileDrawsAsTheFormulasGive) {
    int drawn = 0;
    for (const std::wstring& name : CorpusFiles()) {
        if (IsCorrupt(name)) continue;
        SCOPED_TRACE(rtl::WideToUtf8(name));
        const Bytes file = CorpusFile(name);
        const Expected e = ExpectedOf(file);
        auto png = LoadPicture(file);
        const StoredPicture before = Snapshot(*png);
        const Bytes saved = SaveToBytes(*png);
        const int w = int(e.width), h = int(e.height);
        std::vector<std::pair<int, int>> sizes = {{w, h}, {2 * w, 3 * h}};
        if (e.road == Road::Blended || e.road == Road::BlendedPalette)
            sizes.insert(sizes.end(), {{w * 3 / 2 + 1, h * 2 / 3 + 1}, {std::max(1, w / 3), std::max(1, h / 2)}});
        for (const auto& [W, H] : sizes) {
            SCOPED_TRACE(::testing::Message() << "into " << W << " x " << H);
            Surface s(W + 5, H + 4);
            s.FillPattern();
            s.Canvas().StretchDraw(RECT{3, 2, 3 + W, 2 + H}, *png);
            EXPECT_EQ(CompareDrawing(s, e, 3, 2, W, H), "");
        }
        EXPECT_TRUE(Snapshot(*png) == before);
        EXPECT_EQ(SaveToBytes(*png), saved);
        ++drawn;
    }
    EXPECT_EQ(drawn, 161);
}

}  // namespace
