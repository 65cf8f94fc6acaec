// A colour key makes exactly the pixels whose file samples are the key's transparent, whatever the
// gamma correction does to the others, on every road that reads transparency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "images/png/uVsPngImage.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/SysUtils.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngSurface.h"
#include "tests/images/support/PngTestCodec.h"
#include "tests/support/TestFiles.h"

using namespace pngtest;

namespace {

// Whether each pixel's samples are the transparency chunk's, rows top first.
std::vector<bool> KeyedInTheFile(const Bytes& file) {
    const Image im = DecodePng(file);
    Bytes trns;
    for (const RawChunk& c : SplitChunks(file))
        if (c.type == "tRNS") trns = c.data;
    std::vector<bool> keyed;
    for (uint32_t y = 0; y < im.height; ++y)
        for (uint32_t x = 0; x < im.width; ++x) {
            bool same = true;
            for (int c = 0; c < im.Channels(); ++c)
                same = same && im.Sample(x, y, c) == (uint32_t(trns[2 * c]) << 8 | trns[2 * c + 1]);
            keyed.push_back(same);
        }
    return keyed;
}

class PngColorKey : public ::testing::TestWithParam<const wchar_t*> {};

// Files in which the gamma correction maps a sample next to the key onto the key's colour.
TEST_P(PngColorKey, OnlyTheKeysSamplesAreTransparent) {
    const Bytes file = CorpusFile(GetParam());
    const std::vector<bool> keyed = KeyedInTheFile(file);
    auto png = LoadPicture(file);
    ASSERT_EQ(png->TransparencyMode(), ptmBit);
    const int w = png->Width(), h = png->Height();
    const vcl::TColor key = png->TransparentColor();

    // Drawn over black and over white: a pixel is transparent where the two differ.
    Surface black(w, h), white(w, h);
    black.Fill(0);
    white.Fill(0xFFFFFF);
    black.Canvas().Draw(0, 0, *png);
    white.Canvas().Draw(0, 0, *png);
    gr32::TBitmap32 converted;
    ASSERT_TRUE(png->GetBitmap32(converted));
    vcl::TBitmap bitmap;
    bitmap.Assign(png.get());
    ASSERT_TRUE(bitmap.Transparent());
    TVsPngImage withAlpha;
    withAlpha.Assign(png.get());
    withAlpha.CreateAlpha();

    int opaqueNextToTheKey = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            SCOPED_TRACE(::testing::Message() << x << ", " << y);
            const bool transparent = keyed[size_t(y) * w + x];
            EXPECT_EQ((black.At(x, y) & 0xFFFFFF) != (white.At(x, y) & 0xFFFFFF), transparent);
            EXPECT_EQ(converted.GetPixelPtr(x, y)[0] >> 24, transparent ? 0u : 255u);
            EXPECT_EQ(bitmap.Canvas().Pixel(x, y) == vcl::TColor(bitmap.TransparentColor()), transparent);
            EXPECT_EQ(withAlpha.AlphaScanline(y)[x], transparent ? 0 : 255);
            EXPECT_EQ(png->Pixels(x, y) == key, transparent);
            // Where the key's colour was stored for an opaque pixel, one step off it is now.
            const vcl::TColor c = png->Pixels(x, y);
            int distance = 0;
            for (int shift : {0, 8, 16})
                distance = std::max(distance, std::abs(int((c >> shift) & 255) - int((key >> shift) & 255)));
            opaqueNextToTheKey += !transparent && distance == 1;
        }
    EXPECT_GE(opaqueNextToTheKey, 1);
}

INSTANTIATE_TEST_SUITE_P(Corpus, PngColorKey,
                         ::testing::Values(L"tbbn2c16.png", L"tbgn2c16.png", L"tbrn2c08.png", L"tbwn0g16.png"),
                         testsupport::FileStemName());

}  // namespace
