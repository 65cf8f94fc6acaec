// Colour maps, the header and frames: the rules of adding, finding and writing colours, the
// version and signature rules, and a frame's bounds and pixels.
#include <gtest/gtest.h>

#include "images/gif/uVsGIFExtensions.h"
#include "tests/images/support/GifTestCodec.h"

using namespace giftest;

namespace {

TEST(GifColorMap, AddingFindingAndOverflow) {
    WarnedImage image;
    TVsGIFColorMap& map = image.GlobalColorMap();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(map.Add(i), i);
    EXPECT_EQ(ErrorOf([&] { map.Add(0x123456); }), "EVsGIFException: Color table overflow");
    EXPECT_EQ(map.Count(), 256);
    EXPECT_EQ(map.AddUnique(17), 17);

    map.Clear();
    map.Add(0x0000FF);
    map.Add(0x00FF00);
    map.Add(0x0000FF);
    EXPECT_EQ(map.IndexOf(0x0000FF), 2) << "an unsorted map gives the last match";
    EXPECT_EQ(map.IndexOf(0xABCDEF), -1);
    EXPECT_EQ(map.GetColor(1), 0x00FF00);
}

TEST(GifColorMap, OptimisedMapGivesTheFirstMatchAndDropsUnusedColours) {
    WarnedImage image;
    auto* frame = new TVsGIFFrame(&image);
    frame->SetBounds(0, 0, 4, 1);
    TVsGIFColorMap& map = frame->ColorMap();
    for (vcl::TColor c : {0x111111, 0x222222, 0x111111, 0x333333}) map.Add(c);
    const uint8_t pixels[4] = {2, 2, 1, 2};
    std::copy(pixels, pixels + 4, frame->Data());
    auto* gce = new TVsGIFGraphicControlExtension(frame);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(1);

    EXPECT_TRUE(map.Optimize());
    EXPECT_TRUE(map.Optimized());
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.GetColor(0), 0x111111);
    EXPECT_EQ(map.GetColor(1), 0x222222);
    EXPECT_EQ(FrameIndices(*frame), (Bytes{0, 0, 1, 0}));
    EXPECT_EQ(gce->TransparentColorIndex(), 1);
    map.Add(0x111111);
    map.Optimize();
    EXPECT_EQ(map.IndexOf(0x111111), 0) << "an optimised map gives the first match";

    // Already in order of use: nothing moves, but the map counts as optimised.
    WarnedImage other;
    auto* sorted = new TVsGIFFrame(&other);
    sorted->SetBounds(0, 0, 3, 1);
    sorted->ColorMap().Add(1);
    sorted->ColorMap().Add(2);
    sorted->Data()[2] = 1;
    EXPECT_TRUE(sorted->ColorMap().Optimize());
    EXPECT_EQ(FrameIndices(*sorted), (Bytes{0, 0, 1}));
    EXPECT_EQ(sorted->ColorMap().Count(), 2);
}

TEST(GifColorMap, GetColorOutsideTheMapWarnsAndFallsBack) {
    WarnedImage image;
    TVsGIFColorMap& map = image.GlobalColorMap();
    EXPECT_EQ(ErrorOf([&] { map.GetColor(5); }), "EVsGIFException: Color table is empty");
    for (vcl::TColor c : {0x010203, 0x040506, 0x070809}) map.Add(c);
    EXPECT_EQ(map.GetColor(5), 0x010203);
    EXPECT_EQ(image.Messages(), "Invalid color index | Invalid color index");
    EXPECT_EQ(ErrorOf([&] { map.SetColor(3, 0); }), "EVsGIFException: Invalid color index");
    EXPECT_EQ(ErrorOf([&] { map.Delete(-1); }), "EVsGIFException: Invalid color index");
}

TEST(GifColorMap, WrittenTableIsPaddedToItsAnnouncedSize) {
    struct Case {
        int count, bits;
        size_t bytes;
    };
    for (const Case c : {Case{0, 0, 0}, {1, 1, 6}, {2, 1, 6}, {3, 2, 12}, {5, 3, 24}, {129, 8, 768}, {256, 8, 768}}) {
        SCOPED_TRACE(c.count);
        WarnedImage image;
        TVsGIFColorMap& map = image.GlobalColorMap();
        for (int i = 0; i < c.count; ++i) map.Add(0x010101 * (i + 1) & 0xFFFFFF);
        EXPECT_EQ(map.BitsPerPixel(), c.bits);
        rtl::TMemoryStream out;
        map.SaveToStream(out);
        ASSERT_EQ(out.Bytes().size(), c.bytes);
        for (size_t i = size_t(c.count) * 3; i < c.bytes; ++i) EXPECT_EQ(out.Bytes()[i], 0) << i;
    }
}

TEST(GifColorMap, ShortTableReadLeavesTheMapAsItWas) {
    WarnedImage image;
    TVsGIFColorMap& map = image.GlobalColorMap();
    map.Add(0x112233);
    BytesStream in({1, 2, 3, 4, 5});
    EXPECT_EQ(ErrorOf([&] { map.LoadFromStream(in, 2); }), "EVsGIFException: Premature end of data");
    EXPECT_EQ(map.Count(), 1);
}

TEST(GifColorMap, PalettesAndColourTablesCarryTheEntries) {
    WarnedImage image;
    TVsGIFColorMap& map = image.GlobalColorMap();
    for (vcl::TColor c : {0x0000FF, 0x00FF00, 0xFF0000}) map.Add(c);
    rtl::UniquePalette palette(map.ExportPalette());
    ASSERT_TRUE(palette);
    TVsGIFLocalColorMap copy(nullptr);
    copy.ImportPalette(palette.Get());
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetColor(2), 0xFF0000);
    const RGBQUAD quads[2] = {{0x30, 0x20, 0x10, 0}, {1, 2, 3, 0}};
    copy.ImportColorTable(quads, 2);
    EXPECT_EQ(copy.GetColor(0), 0x302010);  // red 0x10, green 0x20, blue 0x30
    TVsGIFLocalColorMap empty(nullptr);
    EXPECT_EQ(empty.ExportPalette(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Header

TEST(GifHeader, VersionAndPackedFields) {
    WarnedImage image;
    TVsGIFHeader& header = image.Header();
    EXPECT_EQ(header.GetVersion(), gv87a);
    header.SetAspectRatio(33);
    EXPECT_EQ(header.GetVersion(), gv89a);
    header.SetAspectRatio(0);
    for (vcl::TColor c : {1, 2, 3}) header.ColorMap().Add(c);
    header.Prepare();
    EXPECT_EQ(header.LogicalScreenDescriptor().PackedFields, 0x80 | 0x10 | 0x01);
    auto* frame = new TVsGIFFrame(&image);
    frame->SetBounds(0, 0, 1, 1);
    header.ColorMap().Optimize();
    EXPECT_EQ(header.GetVersion(), gv89a);
    header.Prepare();
    EXPECT_EQ(header.LogicalScreenDescriptor().PackedFields & 0x08, 0x08);
    header.ColorMap().Clear();
    header.Prepare();
    EXPECT_EQ(header.LogicalScreenDescriptor().PackedFields & 0x80, 0) << "no table announced";
}

TEST(GifHeader, BackgroundIndexOutsideTheMapWarnsAndStoresZero) {
    WarnedImage image;
    image.Header().SetBackgroundColorIndex(7);
    EXPECT_EQ(image.Header().BackgroundColorIndex(), 7) << "an empty map takes any index";
    image.GlobalColorMap().Add(5);
    image.Header().SetBackgroundColorIndex(1);
    EXPECT_EQ(image.Header().BackgroundColorIndex(), 0);
    EXPECT_EQ(image.Messages(), "Invalid color index");
    image.Header().SetBackgroundColor(0x0A0B0C);
    EXPECT_EQ(image.Header().BackgroundColorIndex(), 1);
}

TEST(GifHeader, SignatureIsFoundAtTheStartOrBehindFourBytes) {
    const Bytes body = GifBuilder().Header(2, 3, Greys(2));
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    };
    Bytes lower = body;
    lower[0] = 'g', lower[1] = 'i', lower[2] = 'f';
    Bytes prefixed{'J', 'U', 'N', 'K'};
    prefixed.insert(prefixed.end(), body.begin(), body.end());
    Bytes none = body;
    none[1] = 'X';
    Bytes noneAtFour{'J', 'U', 'N', 'K'};
    noneAtFour.insert(noneAtFour.end(), none.begin(), none.end());
    for (const Case& c : {Case{"plain", body, ""}, {"lower case", lower, ""}, {"behind four bytes", prefixed, ""},
                          {"nowhere", noneAtFour, "EVsGIFException: Invalid GIF signature"}}) {
        SCOPED_TRACE(c.name);
        WarnedImage image;
        BytesStream in(c.file);
        EXPECT_EQ(ErrorOf([&] { image.Header().LoadFromStream(in); }).value_or(""), c.error);
        if (!*c.error) {
            EXPECT_EQ(image.Header().Width(), 2);
            EXPECT_EQ(image.Header().Height(), 3);
            EXPECT_EQ(image.GlobalColorMap().Count(), 2);
        }
    }
}

TEST(GifHeader, EmptyPictureCannotBeSaved) {
    WarnedImage image;
    rtl::TMemoryStream out;
    EXPECT_EQ(ErrorOf([&] { image.SaveToStream(out); }), "EVsGIFException: Cannot save empty GIF");
}

// ---------------------------------------------------------------------------------------------------------
// Frame

TEST(GifFrame, BoundsKeepOrDiscardThePixelsAndGrowTheScreen) {
    WarnedImage image;
    auto* frame = new TVsGIFFrame(&image);
    frame->SetBounds(0, 0, 4, 2);
    EXPECT_EQ(image.Messages(), "") << "a 0 x 0 screen grows silently";
    EXPECT_EQ(image.Width(), 4);
    frame->ColorMap().Add(0);
    frame->ColorMap().Add(1);
    frame->SetPixels(3, 1, 1);
    frame->SetBoundsRect(frame->BoundsRect());
    EXPECT_EQ(frame->Pixels(3, 1), 1);
    frame->SetLeft(2);
    EXPECT_EQ(frame->Pixels(3, 1), 1) << "moving keeps the pixels";
    EXPECT_EQ(image.Messages(), "Image exceeds Logical Screen size");
    EXPECT_EQ(image.Width(), 6);
    frame->SetWidth(5);
    EXPECT_EQ(frame->Pixels(3, 1), 0) << "resizing discards them";

    EXPECT_EQ(ErrorOf([&] { frame->SetWidth(65534); }), "EVsGIFException: Invalid image size");
    EXPECT_EQ(frame->Width(), 5);
    EXPECT_EQ(ErrorOf([&] { frame->Pixels(5, 0); }), "EVsGIFException: Invalid pixel coordinates");
    EXPECT_EQ(ErrorOf([&] { frame->Scanline(2); }), "EVsGIFException: Invalid pixel coordinates");
    EXPECT_EQ(ErrorOf([&] { frame->SetPixels(0, 0, 2); }), "EVsGIFException: Color not in color table");
    frame->SetBounds(0, 0, 0, 0);
    EXPECT_EQ(ErrorOf([&] { frame->Scanline(0); }), "EVsGIFException: Image is empty");
}

TEST(GifFrame, ADescriptorTooLargeForItsDataKeepsNoPixels) {
    // 60000 x 60000 pixels cannot come from a few bytes of codes: refused before anything is allocated.
    const Bytes file = GifBuilder()
                           .Header(8, 8, Greys(2))
                           .Image(0, 0, 60000, 60000, PackCodes(2, {{4, 3}, {5, 3}}))
                           .Image(0, 0, 2, 1, PackCodes(2, {{4, 3}, {1, 3}, {1, 3}, {5, 3}}))
                           .Trailer();
    Loaded loaded = LoadGif(file);
    EXPECT_FALSE(loaded.error);
    EXPECT_EQ(loaded.image->Messages(), "Premature end of data");
    ASSERT_EQ(PixelFrames(*loaded.image).size(), 1u);
    EXPECT_EQ(FrameIndices(*PixelFrames(*loaded.image)[0]), (Bytes{1, 1}));
}

TEST(GifFrame, ImageWithoutExtensionsOrOptimisedMapIs87a) {
    Loaded loaded = LoadGif(GifBuilder()
                                .Header(2, 1, Greys(2), 0, 33)
                                .Image(0, 0, 2, 1, ReferenceLzw({1, 0}, 2, 1, false, 1))
                                .Trailer());
    ASSERT_FALSE(loaded.error);
    Bytes saved = SaveGif(*loaded.image);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 6), "GIF87a");
    new TVsGIFGraphicControlExtension(loaded.image->Images().Frames(0));
    saved = SaveGif(*loaded.image);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 6), "GIF89a");
}

}  // namespace
