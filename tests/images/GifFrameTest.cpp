// GIF frames: bounds and pixel access, the conversion to 32 bits, content from platform bitmaps
// (copied, reduced, with transparency), rendering and masked drawing, Crop and Merge.
#include <gtest/gtest.h>

#include <cstring>

#include "images/gif/uVsGIFImage.h"
#include "platform/vcl/Picture.h"
#include "tests/images/support/GifPictureFixture.h"
#include "tests/images/support/PngSurface.h"
#include "tests/support/ExpectError.h"

using namespace giftest;

namespace {

constexpr vcl::TColor kWhite = 0xFFFFFF;

TEST(GifFrameBounds, KeepOrDiscardPixelsAndGrowTheScreen) {
    WarnedImage image;
    // The frame is 3 x 2 at (2, 3), so its right edge lies at 2 + 3 = 5, and the screen that
    // starts at 0 takes this as its width.
    TVsGIFFrame& f = AddFrame(image, 2, 3, 3, 2, {0, 1, 0, 1, 0, 1}, {kRed, kGreen});
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.warnings.size(), 0u) << "a screen of 0 x 0 grows silently";
    f.SetBoundsRect(f.BoundsRect());
    f.SetLeft(7);
    EXPECT_EQ(FrameIndices(f), (Bytes{0, 1, 0, 1, 0, 1})) << "moving keeps the pixels";
    // At 7 the 3-wide frame ends at 10, past the screen's width of 5. This is the one message so
    // far, so setting the unchanged rectangle above raised none.
    EXPECT_EQ(image.Messages(), "Image exceeds Logical Screen size");
    // 65535 - 7 + 1 = 65529, and 7 + 65529 = 65536 is one more than a 16-bit value can hold. The
    // refusal must leave the frame alone: the width and the indices checked next are still the old
    // ones.
    testsupport::ExpectError<EVsGIFException>([&] { f.SetWidth(65535 - 7 + 1); }, L"Invalid image size");
    EXPECT_EQ(f.Width(), 3);
    EXPECT_EQ(FrameIndices(f), (Bytes{0, 1, 0, 1, 0, 1}));
    Control(f, dmNone, 1);
    // Unlike a move, a change of size discards the old indices. The frame is now 2 x 2, and its
    // four pixels take index 1 because the control extension has just named it transparent.
    f.SetWidth(2);
    EXPECT_EQ(FrameIndices(f), (Bytes{1, 1, 1, 1})) << "a new size fills with the transparent index";
}

TEST(GifFramePixels, SettingAPixelKeepsOrDropsTheBitmap) {
    TVsGIFImage image;
    TVsGIFFrame& f = AddFrame(image, 0, 0, 2, 2, {0, 1, 1, 0}, {kRed, kGreen});
    // Bitmap() makes the rendering that HasBitmap() reports on below, so it has to be called first
    // or there would be nothing to keep or drop.
    ASSERT_NE(f.Bitmap(), nullptr);
    f.SetPixels(1, 0, 1);
    EXPECT_TRUE(f.HasBitmap()) << "the same value changes nothing";
    // The map holds two colours, so index 2 is the first one refused; in the same way x = 2 is the
    // first column outside a frame 2 wide.
    testsupport::ExpectError<EVsGIFException>([&] { f.SetPixels(1, 0, 2); }, L"Color not in color table");
    testsupport::ExpectError<EVsGIFException>([&] { f.Pixels(2, 0); }, L"Invalid pixel coordinates");
    // Pixel (1, 0) really changes here, from 1 to 0. A rendering made from the old indices would
    // now show the wrong colour, so the frame must let it go.
    f.SetPixels(1, 0, 0);
    EXPECT_FALSE(f.HasBitmap());
    EXPECT_EQ(f.Pixels(1, 0), 0);
}

TEST(GifFrameBitmap32, TransparentPixelsAreZeroAndTheRestOpaque) {
    TVsGIFImage image;
    TVsGIFFrame& f = AddFrame(image, 0, 0, 3, 2, {0, 1, 2, 2, 1, 5}, {kRed, kGreen, kBlue});
    Control(f, dmNone, 1);
    // The second row is 2, 1, 5: blue, the transparent index, and an index past the three entries
    // of the map. The last one keeps full alpha, so it cannot be mistaken for a transparent pixel.
    const std::vector<uint32_t> want = {Opaque(kRed), Clear, Opaque(kBlue), Opaque(kBlue), Clear, 0xFF000000u};
    gr32::TBitmap32 b;
    ASSERT_TRUE(f.GetBitmap32(b));
    EXPECT_EQ(Pixels(b), want) << "an index beyond the palette is opaque black";
    vcl::TBitmap platform;
    // The platform bitmap is passed in without a format or a size; the call has to give it both,
    // and the pixels must equal those of the other overload.
    ASSERT_TRUE(f.GetBitmap32(platform));
    ASSERT_EQ(platform.PixelFormat(), vcl::pf32bit);
    EXPECT_EQ(Pixels(platform), want);

    TVsGIFFrame& empty = *new TVsGIFFrame(&image);
    // The 1 x 1 size is a marker: if it is still there after the call, the false result came
    // without resizing the target.
    b.SetSize(1, 1);
    EXPECT_FALSE(empty.GetBitmap32(b));
    EXPECT_EQ(b.Width(), 1) << "an empty frame leaves the bitmap as it was";
}

// A bitmap of the given format whose pixels are set through f(x, y) on its rows.
template <class F>
std::unique_ptr<vcl::TBitmap> MakeBitmap(vcl::TPixelFormat format, int w, int h, F f) {
    auto b = std::make_unique<vcl::TBitmap>();
    b->SetPixelFormat(format);
    b->SetSize(w, h);
    // The callback gets the raw bytes of a whole row and its y, once per row, so each caller packs
    // the pixels as the format stores them: two to a byte at 4 bits, eight at 1 bit, three bytes
    // to a pixel at 24 bits.
    for (int y = 0; y < h; ++y) f(static_cast<uint8_t*>(b->ScanLine(y)), y);
    return b;
}

TEST(GifFrameAssign, PaletteBitmapsAreCopiedWithTheirColours) {
    TVsGIFImage image;
    TVsGIFFrame& f = *new TVsGIFFrame(&image);
    // Two pixels share a byte, the left one in the high half. Three pixels therefore need two
    // bytes, and the low half of the second is padding that must not turn up as a fourth index.
    auto four = MakeBitmap(vcl::pf4bit, 3, 1, [](uint8_t* row, int) {
        row[0] = 0x9C;  // pixels 9 and 12
        row[1] = 0x10;
    });
    f.Assign(four.get());
    EXPECT_EQ(FrameIndices(f), (Bytes{9, 12, 1}));
    EXPECT_EQ(f.ColorMap().Count(), 16);
    EXPECT_EQ(f.ColorMap().GetColor(12), vcl::TColor(0xFF0000)) << "the bitmap's colour table, blue";

    // Pixels are read from the top bit down. 0xA0 is 10100000 and gives pixels 0 to 7; 0x40 is
    // 01000000, and its first two bits give pixels 8 and 9, of which 9 is set. The other six bits
    // are padding.
    auto one = MakeBitmap(vcl::pf1bit, 10, 1, [](uint8_t* row, int) {
        row[0] = 0xA0;
        row[1] = 0x40;
    });
    f.Assign(one.get());
    EXPECT_EQ(FrameIndices(f), (Bytes{1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));

    auto eight = MakeBitmap(vcl::pf8bit, 2, 2, [](uint8_t* row, int y) { row[0] = uint8_t(7 + y), row[1] = 200; });
    eight->SetTransparent(true);
    // The colour is read back from the pixel at (0, 1), which holds index 8, so it is sure to be
    // one that the bitmap uses.
    eight->SetTransparentColor(eight->Canvas().Pixel(0, 1));
    f.Assign(eight.get());
    EXPECT_EQ(FrameIndices(f), (Bytes{7, 200, 8, 200}));
    ASSERT_TRUE(f.Transparent()) << "the transparent colour's index";
    // The expected index is looked up by colour in the frame's own map, so the test does not
    // depend on how the default palette is laid out. ColorToRGB comes first because a TColor can
    // also name a system colour, which would match no entry.
    EXPECT_EQ(f.GraphicControlExtension()->TransparentColorIndex(),
              f.ColorMap().IndexOf(vcl::TColor(vcl::ColorToRGB(eight->TransparentColor()))));
}

TEST(GifFrameAssign, TrueColourBitmapsAreReducedByThePicturesSettings) {
    TVsGIFImage image;
    image.SetColorReduction(rmNone);
    TVsGIFFrame& f = *new TVsGIFFrame(&image);
    // Red stays at 9 while blue and green carry the low and high byte of x, so the 300 colours all
    // differ: x = 255 gives blue 255, green 0, and x = 256 gives blue 0, green 1. A GIF colour
    // table ends at 256 entries, and with rmNone no colours are merged to fit.
    auto many = MakeBitmap(vcl::pf24bit, 300, 1, [](uint8_t* row, int) {
        for (int x = 0; x < 300; ++x) row[3 * x] = uint8_t(x), row[3 * x + 1] = uint8_t(x >> 8), row[3 * x + 2] = 9;
    });
    testsupport::ExpectError<EVsGIFException>([&] { f.Assign(many.get()); }, L"Color table overflow");

    // The bytes run blue, green, red, so the pixels are blue, red, blue again, and one with blue
    // 1, green 2, red 3. A TColor has blue in its high byte, hence 0x010203 for the last.
    auto few = MakeBitmap(vcl::pf24bit, 4, 1, [](uint8_t* row, int) {
        const uint8_t bgr[] = {255, 0, 0, 0, 0, 255, 255, 0, 0, 1, 2, 3};
        std::memcpy(row, bgr, sizeof bgr);
    });
    f.Assign(few.get());
    EXPECT_EQ(FrameIndices(f), (Bytes{0, 1, 0, 2})) << "colours in the order they are met";
    EXPECT_EQ(f.ColorMap().GetColor(1), kRed);
    EXPECT_EQ(f.ColorMap().GetColor(2), vcl::TColor(0x010203));

    // Reduced with a transparent colour: its pixels take a colour of their own, set to it.
    image.SetColorReduction(rmQuantize);
    few->SetTransparent(true);
    few->SetTransparentColor(kRed);
    f.Assign(few.get());
    ASSERT_TRUE(f.Transparent());
    // The order of a reduced map is up to the reduction, so the index is read from the control
    // extension and the checks compare pixels with it instead of naming fixed numbers.
    const uint8_t t = f.GraphicControlExtension()->TransparentColorIndex();
    const Bytes indices = FrameIndices(f);
    EXPECT_EQ(indices[1], t);
    EXPECT_NE(indices[0], t);
    EXPECT_EQ(f.ColorMap().GetColor(t), kRed);
    EXPECT_EQ(f.ColorMap().GetColor(indices[0]), kBlue);
}

// A graphic that only knows how to draw itself: one colour over its whole rectangle.
class TSwatchGraphic : public vcl::TGraphic {
    VCL_GRAPHIC_CLASS(TSwatchGraphic)
public:
    bool Empty() const override { return false; }
    // The fixed 3 x 2 size is where the six pixels expected after Assign come from; the setters
    // below ignore any other size.
    int Width() const override { return 3; }
    int Height() const override { return 2; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    // Stream and clipboard transfers do nothing, so a frame that tried to take the content that
    // way would not get the green pixels the test looks for. Draw is the one source of them.
    void LoadFromStream(rtl::TStream&) override {}
    void SaveToStream(rtl::TStream&) override {}
    void LoadFromClipboardFormat(uint16_t, HANDLE, HPALETTE) override {}
    void SaveToClipboardFormat(uint16_t&, HANDLE&, HPALETTE&) override {}

protected:
    void Draw(vcl::TCanvas& ACanvas, const RECT& Rect) override {
        ACanvas.Brush().Color = kGreen;
        ACanvas.FillRect(Rect);
    }
};

// A frame takes another frame (with the bitmap it rendered), a picture's graphic, and any graphic,
// which it draws when no bitmap can be made of it; it goes into a bitmap as its rendering.
TEST(GifFrameAssign, FromAFrameAPictureAndAnyGraphicAndIntoABitmap) {
    TVsGIFImage image;
    TVsGIFFrame& source = AddFrame(image, 1, 0, 2, 1, {0, 1}, {kRed, kBlue});
    // Renders the source before the copy is taken, so that there is a bitmap to come along.
    ASSERT_NE(source.Bitmap(), nullptr);
    TVsGIFFrame& f = *new TVsGIFFrame(&image);
    f.Assign(&source);
    EXPECT_EQ(FrameIndices(f), (Bytes{0, 1}));
    EXPECT_EQ(f.Left(), 1);
    ASSERT_TRUE(f.HasBitmap()) << "the rendering comes along";
    // The copy holds a bitmap object of its own. If the two frames shared one, dropping the
    // rendering of either would pull it from under the other.
    EXPECT_NE(f.Bitmap(), source.Bitmap());
    EXPECT_EQ(f.Bitmap()->Canvas().Pixel(1, 0), kBlue);

    TSwatchGraphic swatch;
    f.Assign(&swatch);
    gr32::TBitmap32 b;
    ASSERT_TRUE(f.GetBitmap32(b));
    EXPECT_EQ(Pixels(b), std::vector<uint32_t>(6, Opaque(kGreen)));

    vcl::TPicture picture;
    // The temporary bitmap is destroyed at the end of this statement, so the picture must not
    // depend on it when the frame reads from it on the next line.
    picture.Assign(SolidBitmap(2, 2, kRed).get());
    f.Assign(&picture);
    // The target still has the swatch's 3 x 2 pixels from above; exactly four red ones show that
    // it was resized to the new content.
    ASSERT_TRUE(f.GetBitmap32(b));
    EXPECT_EQ(Pixels(b), std::vector<uint32_t>(4, Opaque(kRed)));

    vcl::TBitmap back;
    back.Assign(&f);
    ASSERT_EQ(back.Width(), 2);
    EXPECT_EQ(back.Canvas().Pixel(1, 1), kRed);
    // Tried in both directions: a colour map is no content for a frame, nor a frame for a colour
    // map, and both must end in the conversion error rather than quietly doing nothing.
    EXPECT_THROW(f.Assign(&image.GlobalColorMap()), rtl::EConvertError);
    EXPECT_THROW(image.GlobalColorMap().Assign(&f), rtl::EConvertError) << "nothing else takes a frame";
}

TEST(GifFrameDrawing, TransparentPixelsKeepTheCanvasUnstretchedStretchedAndTiled) {
    TVsGIFImage image;
    image.SetWidth(2);
    image.SetHeight(2);
    TVsGIFFrame& f = AddFrame(image, 0, 0, 2, 2, {0, 1, 1, 0}, {kRed, kGreen});
    Control(f, dmNone, 1);
    vcl::TBitmap* rendered = f.Bitmap();
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(rendered->PixelFormat(), vcl::pf8bit);
    EXPECT_NE(f.Mask(), nullptr);
    const uint32_t grey = 0xFF404040, red = 0x00FF0000, green = 0x0000FF00;
    // The top byte is masked off so that the comparisons cover the colour alone and not whatever
    // alpha the drawing leaves behind.
    auto at = [](pngtest::Surface& s, int x, int y) { return s.At(x, y) & 0xFFFFFF; };
    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        pngtest::Surface s(8, 8);
        s.Fill(grey);
        // The two flags are transparency, then tiling. At scale 3 the rectangle runs from 1 up to
        // 7, so (4, 1) lands on frame pixel (1, 0), which is transparent, and (6, 6) on frame
        // pixel (1, 1), which is red. (0, 0) lies outside and must stay grey.
        f.Draw(s.Canvas(), RECT{1, 1, 1 + 2 * scale, 1 + 2 * scale}, true, false);
        EXPECT_EQ(at(s, 1, 1), red);
        EXPECT_EQ(at(s, 1 + scale, 1), grey & 0xFFFFFF) << "transparent";
        EXPECT_EQ(at(s, 2 * scale, 2 * scale), red);
        EXPECT_EQ(at(s, 0, 0), grey & 0xFFFFFF);
        // Draws over the result of the first call. With transparency off, the pixel that had kept
        // the grey must now take the colour of index 1.
        f.Draw(s.Canvas(), RECT{1, 1, 1 + 2 * scale, 1 + 2 * scale}, false, false);
        EXPECT_EQ(at(s, 1 + scale, 1), green) << "opaque: the colour of the transparent index";
    }
    // 5 is no multiple of the tile size 2, so the last column and row show tiles that are cut off:
    // x = 4 is the left column of a third tile.
    pngtest::Surface tiles(5, 5);
    tiles.Fill(grey);
    f.Draw(tiles.Canvas(), RECT{0, 0, 5, 5}, true, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(at(tiles, x, y), (x + y) % 2 == 0 ? red : grey & 0xFFFFFF) << x << "," << y;
}

struct MaskCase {
    const char* name;
    int size;  // of the target rectangle, for a frame of 4 x 4
    // Which frame pixel a pixel of a shrunk target shows is the system's choice: it is one of them,
    // so the target is the frame's colour or the canvas, nothing mixed.
    bool whichPixel;
    friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class GifFrameMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(GifFrameMask, KeysTheTransparentIndexNotItsColour) {
    // The transparent entry has the colour of the opaque one: the mask is made from the indices, so
    // every opaque pixel is drawn, stretched or not, each target pixel taking the frame pixel it
    // lands on for its colour and its mask alike.
    TVsGIFImage image;
    // A checkerboard with index 1 wherever x + y is odd, so every transparent pixel has opaque
    // neighbours and a mask that is off by one pixel shows at once.
    Bytes checks;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) checks.push_back(uint8_t((x + y) % 2));
    TVsGIFFrame& f = AddFrame(image, 0, 0, 4, 4, checks, {kRed, kRed});
    Control(f, dmNone, 1);
    const int n = GetParam().size;
    pngtest::Surface s(n, n);
    s.Fill(0xFF404040);
    f.Draw(s.Canvas(), RECT{0, 0, n, n}, true, false);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint32_t shown = s.At(x, y) & 0xFFFFFF;
            if (!GetParam().whichPixel) {
                // Maps the target pixel back to its frame pixel by integer division. For n = 12, x
                // = 4 gives 4 * 4 / 12 = 1, so at y = 0 the sum is odd and the canvas must show
                // through; x = 3 gives 0 and must be red.
                const bool keyed = (x * 4 / n + y * 4 / n) % 2 == 1;
                EXPECT_EQ(shown, keyed ? 0x404040u : 0xFF0000u) << x << "," << y;
            } else {
                EXPECT_TRUE(shown == 0x404040u || shown == 0xFF0000u) << x << "," << y << ": " << shown;
            }
        }
}

const MaskCase maskCases[] = {{"AtItsSize", 4, false}, {"Stretched", 12, false}, {"Shrunk", 2, true}};

INSTANTIATE_TEST_SUITE_P(Table, GifFrameMask, ::testing::ValuesIn(maskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifFrameDrawing, ScaleRectMapsTheScreenOntoTheRectangle) {
    TVsGIFImage image;
    image.SetWidth(30);
    image.SetHeight(20);
    TVsGIFFrame& f = AddFrame(image, 10, 5, 10, 5, {}, {kRed});
    // The target is 45 x 7 with its left edge at 100, so each axis has its own scale. The scaled
    // edges are then moved by the target's origin: 100 + 15 = 115 on the left and 100 + 30 = 130
    // on the right.
    const RECT r = f.ScaleRect(RECT{100, 0, 145, 7});
    // 10 x 45 / 30 = 15; 20 x 45 / 30 = 30; 5 x 7 / 20 = 1.75 -> 2; 10 x 7 / 20 = 3.5 -> 4.
    EXPECT_EQ(r.left, 115);
    EXPECT_EQ(r.right, 130);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 4);
}

struct CropCase {
    const char* name;
    int frames;
    uint16_t delay;
    Bytes pixels;  // 4 x 3, transparent index 2
    bool cleared;
    RECT bounds;
    Bytes kept;
};

// In the first case the rows are 2 2 2 2, 2 0 2 2 and 2 1 0 2. The pixels other than 2 span
// columns 1 to 2 and rows 1 to 2, which from (10, 20) gives 11, 21, 13, 23; the 2 inside that box
// is kept. A fully transparent frame shrinks to one pixel when it is the sole frame or has a
// delay, since the delay still counts in the animation. With neither, it is emptied.
const CropCase cropCases[] = {
    {"PartToItsRectangle", 1, 0, {2, 2, 2, 2, 2, 0, 2, 2, 2, 1, 0, 2}, false, {11, 21, 13, 23}, {0, 2, 1, 0}},
    {"FullyTransparentAlone", 1, 0, Bytes(12, 2), false, {0, 0, 1, 1}, {2}},
    {"FullyTransparentWithDelay", 2, 5, Bytes(12, 2), false, {0, 0, 1, 1}, {2}},
    {"FullyTransparentWithoutDelay", 2, 0, Bytes(12, 2), true, {0, 0, 0, 0}, {}},
};

class GifFrameCrop : public ::testing::TestWithParam<CropCase> {};

TEST_P(GifFrameCrop, ShrinksToTheOtherPixels) {
    const CropCase& c = GetParam();
    TVsGIFImage image;
    TVsGIFFrame& f = AddFrame(image, 10, 20, 4, 3, c.pixels, {kRed, kGreen, kBlue});
    Control(f, dmNone, 2, c.delay);
    if (c.frames > 1) AddFrame(image, 0, 0, 1, 1, {0}, {kRed});
    f.Crop();
    EXPECT_EQ(f.Empty(), c.cleared);
    // The one extension is the control extension added above. A frame that is emptied must lose it
    // too, or the transparency and delay would outlive the pixels.
    EXPECT_EQ(f.Extensions().Count(), c.cleared ? 0 : 1);
    const RECT b = f.BoundsRect();
    EXPECT_EQ((std::vector<LONG>{b.left, b.top, b.right, b.bottom}),
              (std::vector<LONG>{c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom}));
    EXPECT_EQ(FrameIndices(f), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifFrameCrop, ::testing::ValuesIn(cropCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifFrameMerge, PixelsThatShowThePreviousColourBecomeTransparent) {
    TVsGIFImage image;
    TVsGIFFrame& previous = AddFrame(image, 0, 0, 3, 1, {0, 1, 2}, {kRed, kGreen, kBlue});
    TVsGIFFrame& f = AddFrame(image, 1, 0, 3, 1, {1, 0, 1}, {kWhite, kGreen, kBlue});
    // Over the previous green and blue: the green is the same colour, the white is not; the
    // pixel beyond the previous frame stays.
    f.Merge(&previous);
    ASSERT_TRUE(f.Transparent());
    // The map had three colours, entries 0 to 2, so the added one is 3. A new entry is needed
    // because nothing in the frame was transparent before, and reusing a colour in use would blank
    // its own pixels.
    const uint8_t t = f.GraphicControlExtension()->TransparentColorIndex();
    EXPECT_EQ(t, 3) << "the placeholder added to the local map";
    EXPECT_EQ(f.ColorMap().GetColor(3), vcl::TColor(0));
    EXPECT_EQ(FrameIndices(f), (Bytes{3, 0, 1}));

    // A previous frame that is cleared or restored leaves nothing to merge with.
    for (int disposal : {dmBackground, dmPrevious}) {
        TVsGIFImage other;
        TVsGIFFrame& p = AddFrame(other, 0, 0, 2, 1, {0, 1}, {kRed, kGreen});
        // Both frames are the same, so a merge would make every pixel of the second transparent.
        // Once the first is disposed of, those pixels would have nothing beneath them to show, so
        // the indices must stay.
        Control(p, disposal);
        TVsGIFFrame& g = AddFrame(other, 0, 0, 2, 1, {0, 1}, {kRed, kGreen});
        g.Merge(&p);
        EXPECT_FALSE(g.Transparent()) << disposal;
        EXPECT_EQ(FrameIndices(g), (Bytes{0, 1}));
    }
}

}  // namespace
