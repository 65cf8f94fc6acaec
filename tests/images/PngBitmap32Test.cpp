// Conversion of PNG pictures to 32-bit bitmaps, compared with what the reference decoder's
// samples give.
#include <gtest/gtest.h>

#include <cstring>

#include "images/png/uVsPngImage.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/SysUtils.h"
#include "tests/images/support/PngComposite.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngSurface.h"
#include "tests/images/support/PngTestCodec.h"
#include "tests/support/ExpectError.h"

using namespace pngtest;
using testsupport::ExpectError;
using gr32::TBitmap32;

namespace {

// Colours of a bitmap of any layout, as 0x00RRGGBB.
std::vector<uint32_t> ColorsOf(vcl::TBitmap& b) {
    std::vector<uint32_t> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const COLORREF c = COLORREF(b.Canvas().Pixel(x, y));
            out.push_back(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c));
        }
    return out;
}

TEST(PngBitmap32, WithoutAHeaderAnswersFalseAndLeavesTheBitmap) {
    TVsPngImage empty, headless;
    headless.Chunks().AppendChunk(std::make_unique<TChunktEXt>(headless));
    for (TVsPngImage* png : {&empty, &headless}) {
        TBitmap32 b32;
        b32.SetSize(3, 2);
        *b32.GetPixelPtr(1, 1) = 0x12345678;
        EXPECT_FALSE(png->GetBitmap32(b32));
        EXPECT_EQ(b32.Width(), 3);
        EXPECT_EQ(*b32.GetPixelPtr(1, 1), 0x12345678u);

        vcl::TBitmap bmp;
        bmp.SetPixelFormat(vcl::pf24bit);
        bmp.SetSize(3, 2);
        EXPECT_FALSE(png->GetBitmap32(bmp));
        EXPECT_EQ(bmp.PixelFormat(), vcl::pf24bit);
        EXPECT_EQ(bmp.Width(), 3);
    }
}

TEST(PngBitmap32, PixelsOfTheKinds) {
    {
        // Stored blue 10, green 20, red 30 under alpha 40: the bytes 10, 20, 30, 40 in memory.
        auto png = LoadPicture(EncodePng(Pixels(6, 8, 1, 1, {30, 20, 10, 40})));
        TBitmap32 b;
        ASSERT_TRUE(png->GetBitmap32(b));
        const uint8_t want[4] = {10, 20, 30, 40};
        EXPECT_EQ(std::memcmp(b.GetPixelPtr(0, 0), want, 4), 0);
    }
    {
        // A pure red key: red pixels transparent, blue ones opaque.
        auto png = LoadPicture(EncodeWithChunks(Pixels(2, 8, 2, 1, {255, 0, 0, 0, 0, 255}), {Chunk("tRNS", Bytes{0, 255, 0, 0, 0, 0})}));
        TBitmap32 b;
        ASSERT_TRUE(png->GetBitmap32(b));
        EXPECT_EQ(Pixels(b), (std::vector<uint32_t>{0x00FF0000u, 0xFF0000FFu}));
    }
    {
        // A 1-bit palette picture of width 5 with partial transparency: five pixels a row.
        auto png = LoadPicture(EncodeWithChunks(Pixels(3, 1, 5, 2, {0, 1, 0, 1, 1, 1, 1, 0, 0, 0}, {10, 20, 30, 40, 50, 60}),
                                      {Chunk("tRNS", Bytes{100, 200})}));
        ASSERT_EQ(png->TransparencyMode(), ptmPartial);
        TBitmap32 b;
        ASSERT_TRUE(png->GetBitmap32(b));
        const uint32_t c0 = 0x640A141Eu, c1 = 0xC828323Cu;
        EXPECT_EQ(Pixels(b), (std::vector<uint32_t>{c0, c1, c0, c1, c1, c1, c1, c0, c0, c0}));
    }
    {
        // Grey with alpha: the stored grey in all three channels.
        auto png = LoadPicture(EncodePng(Pixels(4, 8, 1, 1, {200, 100})));
        TBitmap32 b;
        ASSERT_TRUE(png->GetBitmap32(b));
        EXPECT_EQ(*b.GetPixelPtr(0, 0), 0x64C8C8C8u);
    }
}

// A colour key makes exactly the pixels whose samples are the key's transparent: 16-bit samples
// by both bytes, grey by its stored sample also when a gamma chunk changes how it is shown. An
// opaque pixel that would be stored as the key's colour is stored one step off, towards its sample.
TEST(PngBitmap32, ColorKeysMatchWholeSamples) {
    struct Case {
        const char* name;
        Image image;
        std::vector<Bytes> chunks;
        std::vector<uint32_t> want;
    } cases[] = {
        {"16-bit grey",
         Pixels(0, 16, 3, 1, {0x1234, 0x1200, 0x3434}),
         {Chunk("tRNS", Bytes{0x12, 0x34})},
         {0x00121212u, 0xFF111111u, 0xFF343434u}},
        {"16-bit RGB",
         Pixels(2, 16, 2, 1, {0x1111, 0x2222, 0x3333, 0x1111, 0x2222, 0x3300}),
         {Chunk("tRNS", Bytes{0x11, 0x11, 0x22, 0x22, 0x33, 0x33})},
         {0x00112233u, 0xFF112232u}},
        {"8-bit grey with gamma",
         Pixels(0, 8, 2, 1, {100, 101}),
         {Chunk("gAMA", Bytes{0, 1, 0x86, 0xA0}), Chunk("tRNS", Bytes{0, 100})},
         {0x00646464u, 0xFF666666u}},
        {"2-bit grey",
         Pixels(0, 2, 4, 1, {0, 1, 2, 3}),
         {Chunk("tRNS", Bytes{0, 2})},
         {0xFF000000u, 0xFF555555u, 0x00AAAAAAu, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto png = LoadPicture(EncodeWithChunks(c.image, c.chunks));
        ASSERT_EQ(png->TransparencyMode(), ptmBit);
        TBitmap32 b;
        ASSERT_TRUE(png->GetBitmap32(b));
        EXPECT_EQ(Pixels(b), c.want);
    }
}

// Pictures without transparency keep the pixel memory's layout in a platform bitmap, with their
// exact colours; the 32-bit bitmap gets them opaque.
TEST(PngBitmap32, WithoutTransparencyThePlatformBitmapKeepsTheLayout) {
    struct Case {
        uint8_t colorType, depth;
        vcl::TPixelFormat format;
    } cases[] = {{0, 1, vcl::pf1bit}, {0, 2, vcl::pf4bit},  {0, 8, vcl::pf8bit},  {0, 16, vcl::pf8bit},
                 {3, 2, vcl::pf4bit}, {3, 8, vcl::pf8bit},  {2, 8, vcl::pf24bit}, {2, 16, vcl::pf24bit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.colorType) << "/" << int(c.depth));
        const Bytes file = EncodePng(RandomImage(c.colorType, c.depth, 7, 5, 40 + c.depth));
        const Expected e = ExpectedOf(file);
        std::vector<uint32_t> colors;
        for (uint32_t v : e.converted) colors.push_back(v & 0xFFFFFF);
        auto png = LoadPicture(file);
        ASSERT_EQ(png->TransparencyMode(), ptmNone);

        vcl::TBitmap bmp;
        bmp.SetPixelFormat(vcl::pf32bit);
        bmp.SetSize(2, 2);
        ASSERT_TRUE(png->GetBitmap32(bmp));
        EXPECT_EQ(bmp.PixelFormat(), c.format);
        EXPECT_EQ(bmp.Width(), 7);
        EXPECT_EQ(bmp.Height(), 5);
        EXPECT_EQ(ColorsOf(bmp), colors);

        TBitmap32 b32;
        ASSERT_TRUE(png->GetBitmap32(b32));
        EXPECT_EQ(Pixels(b32), e.converted);
    }
}

// Every valid corpus file, into both kinds of bitmap, each holding another size before, so that
// the bitmap must be sized before the first pixel is written.
TEST(PngBitmap32, EveryValidCorpusFile) {
    int converted = 0;
    for (const std::wstring& name : CorpusFiles()) {
        if (name[0] == L'x') continue;
        SCOPED_TRACE(rtl::WideToUtf8(name));
        const Bytes file = CorpusFile(name);
        const Expected e = ExpectedOf(file);
        auto png = LoadPicture(file);

        TBitmap32 b32;
        b32.SetSize(int(e.width) + 3, 1);
        ASSERT_TRUE(png->GetBitmap32(b32));
        ASSERT_EQ(b32.Width(), int(e.width));
        ASSERT_EQ(b32.Height(), int(e.height));
        EXPECT_EQ(Pixels(b32), e.converted);

        vcl::TBitmap bmp;
        bmp.SetPixelFormat(vcl::pf8bit);
        bmp.SetSize(1, int(e.height) + 2);
        ASSERT_TRUE(png->GetBitmap32(bmp));
        ASSERT_EQ(bmp.Width(), int(e.width));
        ASSERT_EQ(bmp.Height(), int(e.height));
        if (png->TransparencyMode() == ptmNone) {
            EXPECT_EQ(PixelFormatBits(bmp.PixelFormat()), png->Header().BitCount());
            std::vector<uint32_t> colors;
            for (uint32_t v : e.converted) colors.push_back(v & 0xFFFFFF);
            EXPECT_EQ(ColorsOf(bmp), colors);
        } else {
            EXPECT_EQ(bmp.PixelFormat(), vcl::pf32bit);
            EXPECT_EQ(Pixels(bmp), e.converted);
        }
        ++converted;
    }
    EXPECT_EQ(converted, 161);
}

TEST(PngBitmap32, PaletteIndexBeyondThePaletteRaises) {
    auto png = LoadPicture(EncodeWithChunks(Pixels(3, 8, 2, 1, {0, 5}, {1, 2, 3, 4, 5, 6}), {Chunk("tRNS", Bytes{0, 100})}));
    TBitmap32 b;
    ExpectError<EVsPngUsageError>([&] { png->GetBitmap32(b); }, EPngUsageErrorNoPaletteEntryText);
}

}  // namespace
