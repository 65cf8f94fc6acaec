/*
 * Runs bitmaps, canvases, pictures, resource streams and the clipboard on real GDI objects and
 * compares the outcome with pixel memory, stream bytes or handles. Most drawing tests prepare a
 * 32-bit bitmap with Fill, draw through its canvas and read it back, either raw through ScanLine
 * or as a TColor through the canvas. The header tests build bitmap files byte by byte, so that a
 * single field can be wrong. The picture tests add a small graphic class to a registry shared by
 * the whole process, which their fixture clears again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/ResourceStream.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

using namespace vcl;

namespace {

RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// A 32-bit bitmap filled with one colour, for drawing targets.
void Fill(TBitmap& bmp, int w, int h, TColor color) {
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(w, h);
    bmp.Canvas().Brush().Color = color;
    bmp.Canvas().FillRect(Rect(0, 0, w, h));
}

// Works on 32-bit bitmaps only, as it steps through the row in four-byte pixels. The mask drops
// the top byte, which is no part of the colour. What remains reads as red, green, blue from the
// high end, so clRed comes back as 0xFF0000.
uint32_t Pixel32(TBitmap& bmp, int x, int y) { return static_cast<uint32_t*>(bmp.ScanLine(y))[x] & 0xFFFFFF; }

// Bits is the storage per pixel, not the number in the format's name: a pf15bit pixel occupies 16.
struct FormatCase {
    TPixelFormat Format;
    int Bits;
};

class BitmapFormat : public testing::TestWithParam<FormatCase> {};

// Every pixel format keeps its layout, its top row at ScanLine(0), and survives a bitmap-file round trip.
TEST_P(BitmapFormat, LayoutAndFileRoundTrip) {
    const auto c = GetParam();
    TBitmap bmp;
    bmp.SetPixelFormat(c.Format);
    bmp.SetSize(13, 5);
    ASSERT_EQ(bmp.PixelFormat(), c.Format);
    DIBSECTION ds{};
    // GetObjectW fills in a whole DIBSECTION only for a section bitmap. A device bitmap would give
    // the smaller size of a BITMAP and stop the test here.
    ASSERT_EQ(GetObjectW(bmp.Handle(), sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biBitCount, c.Bits);
    // Rows are padded to four bytes. At 24 bits, 13 pixels need 39 bytes: (312 + 31) / 32 is 10,
    // times 4 is 40. At one bit, (13 + 31) / 32 is 1, so a row has 4 bytes. The difference below
    // is positive because the rows lie bottom-up in memory, row 0 at the highest address.
    const int stride = ((13 * c.Bits + 31) / 32) * 4;
    EXPECT_EQ(static_cast<uint8_t*>(bmp.ScanLine(0)) - static_cast<uint8_t*>(bmp.ScanLine(1)), stride);

    // White on the top row through GDI must show in ScanLine(0).
    bmp.Canvas().Brush().Color = clWhite;
    bmp.Canvas().FillRect(Rect(0, 0, 13, 1));
    // GDI may hold drawing calls back in a batch. Without the flush, reading the section's memory
    // directly could come before the fill is carried out.
    GdiFlush();
    EXPECT_NE(static_cast<uint8_t*>(bmp.ScanLine(0))[0], 0);
    EXPECT_EQ(static_cast<uint8_t*>(bmp.ScanLine(4))[0], 0);

    rtl::TMemoryStream stream;
    bmp.SaveToStream(stream);
    // Writing leaves the position at the end, so the stream has to be rewound before it is read.
    stream.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.PixelFormat(), c.Format);
    EXPECT_EQ(back.Width(), 13);
    EXPECT_EQ(back.Height(), 5);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(back.ScanLine(y), bmp.ScanLine(y), stride), 0) << "row " << y;
    EXPECT_TRUE(back.Equals(&bmp));
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapFormat,
                         testing::Values(FormatCase{pf1bit, 1}, FormatCase{pf4bit, 4}, FormatCase{pf8bit, 8},
                                         FormatCase{pf15bit, 16}, FormatCase{pf16bit, 16}, FormatCase{pf24bit, 24},
                                         FormatCase{pf32bit, 32}),
                         [](const auto& info) { return "Bits" + std::to_string(info.index) + "_" + std::to_string(info.param.Bits); });

TEST(Bitmap, ResizeKeepsTopLeftAndAlphaBytes) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(2, 2);
    // The top byte is the alpha. Comparing all 32 bits shows that a resize carries it along with
    // the colour, which Pixel32 would hide.
    static_cast<uint32_t*>(bmp.ScanLine(0))[0] = 0x80112233;
    static_cast<uint32_t*>(bmp.ScanLine(1))[1] = 0x40445566;
    bmp.SetSize(3, 4);
    EXPECT_EQ(static_cast<uint32_t*>(bmp.ScanLine(0))[0], 0x80112233u);
    EXPECT_EQ(static_cast<uint32_t*>(bmp.ScanLine(1))[1], 0x40445566u);
    // This pixel lies outside the old 2 x 2 area; added space starts as zero in all four bytes.
    EXPECT_EQ(static_cast<uint32_t*>(bmp.ScanLine(3))[2], 0u);
}

TEST(Bitmap, PixelFormatConversionKeepsColours) {
    TBitmap bmp;
    Fill(bmp, 4, 4, clWhite);
    bmp.Canvas().Brush().Color = clBlack;
    bmp.Canvas().FillRect(Rect(0, 0, 2, 4));
    bmp.SetPixelFormat(pf1bit);
    bmp.SetPixelFormat(pf24bit);
    // Three bytes a pixel now, so index 3 * 3 is the first byte of the pixel at x = 3, in the half
    // left white. Index 0 is in the half painted black.
    const auto* row = static_cast<uint8_t*>(bmp.ScanLine(2));
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[3 * 3], 255);
}

TEST(Bitmap, EmptyAndInvalidUse) {
    TBitmap bmp;
    EXPECT_TRUE(bmp.Empty());
    EXPECT_EQ(bmp.Handle(), nullptr);
    EXPECT_THROW(bmp.ScanLine(0), EInvalidGraphicOperation);
    bmp.SetSize(3, 3);
    // Rows run from 0 to 2 here, so 3 is the first one out of range.
    EXPECT_THROW(bmp.ScanLine(3), EInvalidGraphicOperation);
    EXPECT_THROW(bmp.SetSize(-1, 3), EInvalidGraphic);
    rtl::TMemoryStream junk;
    // Starts like a bitmap file but is cut at 40 bytes. After the 14 bytes of the file header 26
    // are left, too few for the 40 of a BITMAPINFOHEADER.
    junk.WriteBuffer("BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 40);
    junk.SetPosition(0);
    EXPECT_THROW(bmp.LoadFromStream(junk), EInvalidGraphic);
}

// A bitmap file of 4 x 2 pixels whose header says what the case gives.
struct THeaderCase {
    const char* Name;
    // The defaults describe a sound 24-bit file without palette or masks, and each case below
    // names only what departs from it. Valid starts as false, so a case that should load has to
    // say so.
    DWORD HeaderSize = sizeof(BITMAPINFOHEADER);
    LONG Width = 4, Height = 2;
    WORD Planes = 1, Bits = 24;
    DWORD Compression = BI_RGB;
    DWORD Masks[3] = {};
    DWORD ColoursUsed = 0;
    int MissingBytes = 0;  // taken off the end of the rows
    bool Valid = false;
};

// Lays the file out as file header, info header, masks and palette if there are any, then the
// rows. HeaderSize must be at least the 40 bytes of a BITMAPINFOHEADER, as that much is copied
// into it.
std::vector<uint8_t> BitmapFile(const THeaderCase& c) {
    BITMAPINFOHEADER h{};
    h.biSize = c.HeaderSize;
    h.biWidth = c.Width;
    h.biHeight = c.Height;
    h.biPlanes = c.Planes;
    h.biBitCount = c.Bits;
    h.biCompression = c.Compression;
    h.biClrUsed = c.ColoursUsed;
    std::vector<uint8_t> header(c.HeaderSize);
    std::memcpy(header.data(), &h, sizeof h);
    std::vector<uint8_t> extra;
    // A larger header has its mask fields right behind the first 40 bytes; with the plain header
    // the masks follow it as 12 separate bytes.
    if (c.Compression == BI_BITFIELDS) {
        if (c.HeaderSize > sizeof h) std::memcpy(header.data() + sizeof h, c.Masks, sizeof c.Masks);
        else extra.assign(reinterpret_cast<const uint8_t*>(c.Masks), reinterpret_cast<const uint8_t*>(c.Masks) + 12);
    }
    // Four bytes for each palette entry, counted by ColoursUsed or else by the depth: 3 colours
    // give 12 bytes, 8 bits without a count give 256 entries or 1024 bytes.
    if (c.Bits <= 8) extra.resize(extra.size() + 4 * (c.ColoursUsed ? c.ColoursUsed : 1u << c.Bits), 0x7F);
    // A zero or negative size goes into the header as it is, but the rows are then made for 4 or
    // 2, so their length stays small and positive.
    const int width = c.Width > 0 ? c.Width : 4, height = c.Height > 0 ? c.Height : 2;
    std::vector<uint8_t> rows(size_t(((width * c.Bits + 31) / 32) * 4) * height - c.MissingBytes);
    // Gives the rows different first bytes. A plain row is (96 + 31) / 32 * 4 = 12 bytes, so the
    // first row in the file starts with 1 and the second with 12 * 7 + 1 = 85. That is how the
    // test below tells which row went where.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + 1);
    BITMAPFILEHEADER f{};
    f.bfType = 0x4D42;
    // The offset counts everything before the rows: 14 + 40 = 54 for the plain case, whose 24
    // bytes of rows make a file of 78.
    f.bfOffBits = static_cast<DWORD>(sizeof f + header.size() + extra.size());
    f.bfSize = static_cast<DWORD>(f.bfOffBits + rows.size());
    std::vector<uint8_t> file(reinterpret_cast<uint8_t*>(&f), reinterpret_cast<uint8_t*>(&f) + sizeof f);
    for (const auto* part : {&header, &extra, &rows}) file.insert(file.end(), part->begin(), part->end());
    return file;
}

class BitmapHeader : public testing::TestWithParam<THeaderCase> {};

// A file the header does not describe soundly is refused before anything is allocated, and the bitmap
// keeps its picture.
TEST_P(BitmapHeader, LoadsOnlyWhatItDescribes) {
    const THeaderCase& c = GetParam();
    TBitmap bmp;
    // Gives the bitmap a picture of another size and a known colour, so a load that fails halfway
    // would show in the checks.
    Fill(bmp, 3, 3, clRed);
    const std::vector<uint8_t> file = BitmapFile(c);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
    stream.SetPosition(0);
    if (!c.Valid) {
        EXPECT_THROW(bmp.LoadFromStream(stream), EInvalidGraphic);
        EXPECT_EQ(bmp.Width(), 3);
        EXPECT_EQ(bmp.Height(), 3);
        EXPECT_EQ(Pixel32(bmp, 1, 1), 0xFF0000u);
        return;
    }
    bmp.LoadFromStream(stream);
    EXPECT_EQ(bmp.Width(), 4);
    EXPECT_EQ(bmp.Height(), 2);
    // The bottom row comes first in the file.
    EXPECT_EQ(static_cast<uint8_t*>(bmp.ScanLine(1))[0], 1);
}

// UnknownMasks has the accepted masks with red and blue exchanged. One bit allows two colours, so
// a count of 3 is one too many. INT32_MIN is a height of its own kind: a negative height means
// rows from the top down, and this one has no positive counterpart in 32 bits. ShortRows ends one
// byte early, at 23 of 24.
INSTANTIATE_TEST_SUITE_P(
    Headers, BitmapHeader,
    testing::Values(THeaderCase{.Name = "Plain", .Valid = true},
                    THeaderCase{.Name = "LargerHeaderWithMasks", .HeaderSize = sizeof(BITMAPV4HEADER), .Bits = 32,
                                .Compression = BI_BITFIELDS, .Masks = {0xFF0000, 0xFF00, 0xFF}, .Valid = true},
                    THeaderCase{.Name = "TwoPlanes", .Planes = 2}, THeaderCase{.Name = "ThreeBits", .Bits = 3},
                    THeaderCase{.Name = "RunLength", .Bits = 8, .Compression = BI_RLE8},
                    THeaderCase{.Name = "MasksOf24Bits", .Compression = BI_BITFIELDS, .Masks = {0xFF0000, 0xFF00, 0xFF}},
                    THeaderCase{.Name = "UnknownMasks", .Bits = 32, .Compression = BI_BITFIELDS,
                                .Masks = {0xFF, 0xFF00, 0xFF0000}},
                    THeaderCase{.Name = "ZeroWidth", .Width = 0}, THeaderCase{.Name = "NegativeWidth", .Width = -4},
                    THeaderCase{.Name = "ZeroHeight", .Height = 0},
                    THeaderCase{.Name = "LowestHeight", .Height = INT32_MIN},
                    THeaderCase{.Name = "MoreColoursThanTheDepth", .Bits = 1, .ColoursUsed = 3},
                    THeaderCase{.Name = "ShortRows", .MissingBytes = 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// 23170 x 23170 x 4 bytes is under the 2 GiB a bitmap may ask for, and no 32-bit process has that much
// address space in one piece: the system's section cannot be made.
TEST(Bitmap, ASectionTheSystemCannotGiveIsOutOfResourcesAndTheBitmapStaysAsItWas) {
    TBitmap bmp;
    Fill(bmp, 3, 3, clRed);
    // The request comes to 2,147,395,600 bytes, 88,048 short of 2 GiB, so it is the system that
    // refuses and not a limit on the size.
    EXPECT_THROW(bmp.SetSize(23170, 23170), rtl::EOutOfResources);
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_EQ(bmp.Height(), 3);
    EXPECT_EQ(Pixel32(bmp, 2, 2), 0xFF0000u);
}

TEST(Bitmap, HandleAdoptsSectionsAndCopiesDeviceBitmaps) {
    HDC screen = GetDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(screen, 6, 3);
    ReleaseDC(nullptr, screen);
    TBitmap bmp;
    bmp.SetHandle(ddb);  // a device bitmap is copied into a section and deleted
    EXPECT_EQ(bmp.Width(), 6);
    EXPECT_EQ(bmp.Height(), 3);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(bmp.Handle(), sizeof ds, &ds), int(sizeof ds));

    TBitmap other;
    // The handle passes from bmp to the caller and on to other, so there is one owner at a time. A
    // section is adopted as it is, which is why the same handle comes back below.
    HBITMAP section = bmp.ReleaseHandle();
    EXPECT_TRUE(bmp.Empty());
    other.SetHandle(section);
    EXPECT_EQ(other.Handle(), section);
}

TEST(Bitmap, AssignCopiesPixelsPaletteAndSettings) {
    TBitmap src;
    src.SetPixelFormat(pf8bit);
    src.SetSize(5, 2);
    static_cast<uint8_t*>(src.ScanLine(1))[4] = 7;
    src.SetTransparentColor(clRed);
    src.SetTransparent(true);
    TBitmap dst;
    dst.Assign(&src);
    EXPECT_EQ(dst.PixelFormat(), pf8bit);
    EXPECT_EQ(static_cast<uint8_t*>(dst.ScanLine(1))[4], 7);
    // Separate sections, so drawing on one bitmap cannot reach the other.
    EXPECT_NE(dst.Handle(), src.Handle());
    EXPECT_TRUE(dst.Transparent());
    EXPECT_EQ(dst.TransparentColor(), clRed);
    PALETTEENTRY a{}, b{};
    // Entry 7 is the colour of the pixel set above; equal indices would mean little if the
    // palettes differed there.
    GetPaletteEntries(src.Palette(), 7, 1, &a);
    GetPaletteEntries(dst.Palette(), 7, 1, &b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    dst.Assign(nullptr);
    EXPECT_TRUE(dst.Empty());
}

TEST(Bitmap, TransparentColourAutoIsBottomLeftPixel) {
    TBitmap bmp;
    Fill(bmp, 3, 3, clWhite);
    // In a bitmap three rows high, (0, 2) is the bottom left corner. In tmAuto the colour is read
    // from there, until setting one explicitly changes the mode to tmFixed.
    bmp.Canvas().SetPixel(0, 2, clLime);
    EXPECT_EQ(bmp.TransparentMode(), tmAuto);
    EXPECT_EQ(bmp.TransparentColor(), clLime);
    bmp.SetTransparentColor(clBlue);
    EXPECT_EQ(bmp.TransparentMode(), tmFixed);
    EXPECT_EQ(bmp.TransparentColor(), clBlue);
}

TEST(Canvas, DrawStretchesAndCopyRectCopies) {
    TBitmap src;
    Fill(src, 2, 1, clRed);
    src.Canvas().SetPixel(1, 0, clBlue);
    TBitmap dst;
    Fill(dst, 4, 2, clWhite);
    // Each source pixel covers a block of 2 x 2, so columns 0 and 1 turn red, 2 and 3 blue.
    dst.Canvas().StretchDraw(Rect(0, 0, 4, 2), src);
    EXPECT_EQ(Pixel32(dst, 1, 1), 0xFF0000u);  // red in the DIB's blue-green-red order
    EXPECT_EQ(Pixel32(dst, 2, 0), 0x0000FFu);

    TBitmap copy;
    Fill(copy, 2, 2, clWhite);
    // The destination rectangle comes first, the source's last. One blue pixel is taken from (3,
    // 1), and the rest of the copy has to stay white.
    copy.Canvas().CopyRect(Rect(0, 0, 1, 1), dst.Canvas(), Rect(3, 1, 4, 2));
    EXPECT_EQ(Pixel32(copy, 0, 0), 0x0000FFu);
    EXPECT_EQ(Pixel32(copy, 1, 1), 0xFFFFFFu);
}

TEST(Canvas, PenAndBrushFollowTheirSettings) {
    TBitmap bmp;
    Fill(bmp, 5, 5, clWhite);
    TCanvas& c = bmp.Canvas();
    c.Pen().Color = clBlue;
    c.MoveTo(0, 2);
    // A GDI line leaves out its end point, so 5 is needed to reach the last column, 4.
    c.LineTo(5, 2);
    EXPECT_EQ(c.Pixel(3, 2), clBlue);
    c.Pen().Color = clRed;  // a changed setting makes a new pen
    c.MoveTo(0, 4);
    c.LineTo(5, 4);
    EXPECT_EQ(c.Pixel(3, 4), clRed);
    EXPECT_GT(c.TextHeight(L"Hg"), 0);
}

TEST(Bitmap, DrawBlendsDefinedAlphaAndHonoursTransparentColour) {
    TBitmap alpha;
    alpha.SetPixelFormat(pf32bit);
    alpha.SetSize(1, 1);
    static_cast<uint32_t*>(alpha.ScanLine(0))[0] = 0x80000000;  // black at alpha 128
    alpha.SetAlphaFormat(afDefined);
    TBitmap target;
    Fill(target, 1, 1, clWhite);
    target.Canvas().Draw(0, 0, alpha);
    const uint32_t p = Pixel32(target, 0, 0);
    // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127. The tolerance of 1
    // allows for rounding in the blend.
    EXPECT_NEAR(double(p & 0xFF), 127.0, 1.0);

    TBitmap masked;
    Fill(masked, 2, 1, clRed);
    masked.Canvas().SetPixel(1, 0, clLime);
    masked.SetTransparentColor(clRed);
    masked.SetTransparent(true);
    TBitmap under;
    Fill(under, 2, 1, clBlue);
    under.Canvas().Draw(0, 0, masked);
    EXPECT_EQ(Pixel32(under, 0, 0), 0x0000FFu);  // blue stays where the image is transparent
    EXPECT_EQ(Pixel32(under, 1, 0), 0x00FF00u);
}

TEST(Bitmap, ClipboardFormatCopiesTheHandle) {
    TBitmap src;
    Fill(src, 3, 2, clLime);
    uint16_t format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    src.SaveToClipboardFormat(format, data, palette);
    ASSERT_EQ(format, CF_BITMAP);
    ASSERT_NE(data, nullptr);
    TBitmap back;
    // Loading copies from the handle, unlike SetHandle, which takes it over. The test therefore
    // still owns data and deletes it, and back is read afterwards to show that it does not depend
    // on it.
    back.LoadFromClipboardFormat(format, data, palette);
    BITMAP bm{};
    EXPECT_NE(GetObjectW(data, sizeof bm, &bm), 0) << "the given handle stays valid";
    DeleteObject(data);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(back.Canvas().Pixel(2, 1), clLime);
    EXPECT_THROW(back.LoadFromClipboardFormat(CF_TEXT, data, nullptr), EInvalidGraphic);
}

// A graphic that only records what the picture does with it.
class TTestGraphic : public TGraphic {
    VCL_GRAPHIC_CLASS(TTestGraphic)
public:
    bool Empty() const override { return bytes.empty(); }
    int Width() const override { return static_cast<int>(bytes.size()); }
    int Height() const override { return 1; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    // One count byte and then that many bytes, which limits the content to 255. With a count of 0
    // nothing more is read.
    void LoadFromStream(rtl::TStream& s) override {
        uint8_t n = 0;
        s.ReadBuffer(&n, 1);
        bytes.resize(n);
        if (n) s.ReadBuffer(bytes.data(), n);
    }
    void SaveToStream(rtl::TStream& s) override {
        uint8_t n = static_cast<uint8_t>(bytes.size());
        s.WriteBuffer(&n, 1);
        if (n) s.WriteBuffer(bytes.data(), n);
    }
    void LoadFromClipboardFormat(uint16_t, HANDLE, HPALETTE) override {}
    void SaveToClipboardFormat(uint16_t&, HANDLE&, HPALETTE&) override {}
    // Takes the bytes of another TTestGraphic; from any other source, null included, nothing
    // changes.
    void Assign(const rtl::TPersistent* Source) override {
        if (auto* t = dynamic_cast<const TTestGraphic*>(Source)) bytes = t->bytes;
    }
    std::string bytes;

protected:
    void Draw(TCanvas&, const RECT&) override {}
};

// The registry outlives a test, so the class is taken out even when an assertion ends the test
// early. The first test has already removed it by then, so removing it a second time must do no
// harm.
class PictureRegistry : public testing::Test {
protected:
    void TearDown() override { TPicture::UnregisterGraphicClass(TTestGraphic::StaticClass()); }
};

TEST_F(PictureRegistry, RegisterLookUpAndUnregister) {
    EXPECT_EQ(TPicture::FileFormatClass(L"BMP"), TBitmap::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass(L"tst"), nullptr);
    // Registered in capitals, found in small letters with or without the dot, and listed as "tst":
    // extensions are compared without regard to case.
    TPicture::RegisterFileFormat(L"TST", L"Test pictures", TTestGraphic::StaticClass());
    // Numbers from 0xC000 up are the range Windows uses for formats registered by name, so this
    // one cannot meet a standard format such as CF_BITMAP.
    TPicture::RegisterClipboardFormat(0xC123, TTestGraphic::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass(L".tst"), TTestGraphic::StaticClass());
    EXPECT_EQ(TPicture::GraphicClassByName(L"TTestGraphic"), TTestGraphic::StaticClass());
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(0xC123));
    bool listed = false;
    for (const auto& f : TPicture::FileFormats())
        listed |= f.Extension == L"tst" && f.Description == L"Test pictures";
    EXPECT_TRUE(listed);

    // One call removes the extension, the class name and the clipboard format together, and leaves
    // the entries of other classes alone.
    TPicture::UnregisterGraphicClass(TTestGraphic::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass(L"tst"), nullptr);
    EXPECT_EQ(TPicture::GraphicClassByName(L"TTestGraphic"), nullptr);
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(0xC123));
    EXPECT_EQ(TPicture::FileFormatClass(L"bmp"), TBitmap::StaticClass());
}

TEST_F(PictureRegistry, FormDataIsLengthNameAndGraphicData) {
    TPicture::RegisterFileFormat(L"tst", L"Test pictures", TTestGraphic::StaticClass());
    TTestGraphic g;
    g.bytes = "abc";
    TPicture picture;
    picture.SetGraphic(&g);
    rtl::TMemoryStream stream;
    picture.WriteData(stream);
    // 0x0C is 12, the length of "TTestGraphic", and 3 is the graphic's own count byte. The
    // literals are split because a, b and c are hexadecimal digits and would be read as part of
    // the \x escape. The whole is 1 + 12 + 1 + 3 = 17 bytes, the position expected after reading.
    const std::string expected = std::string("\x0CTTestGraphic") + "\x03" + "abc";
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), expected);

    stream.WriteBuffer("tail", 4);  // what follows the picture is left unread
    stream.SetPosition(0);
    TPicture back;
    int changes = 0;
    struct Counter {
        int* n;
        void Hit(rtl::TPersistent*) { ++*n; }
    } counter{&changes};
    back.OnChange = rtl::MakeMethod<&Counter::Hit>(&counter);
    back.ReadData(stream);
    ASSERT_NE(dynamic_cast<TTestGraphic*>(back.Graphic()), nullptr);
    EXPECT_EQ(static_cast<TTestGraphic*>(back.Graphic())->bytes, "abc");
    EXPECT_EQ(stream.Position(), int64_t(expected.size()));
    // Creating the graphic and loading its data have to reach the listener as a single change.
    EXPECT_EQ(changes, 1);

    rtl::TMemoryStream empty;
    TPicture().WriteData(empty);
    // A picture without a graphic is written as a name of length 0 with nothing behind it.
    EXPECT_EQ(empty.Bytes(), std::vector<uint8_t>{0});

    rtl::TMemoryStream unknown;
    // A well-formed name of three letters for which no class is registered.
    unknown.WriteBuffer("\x03TXy", 4);
    unknown.SetPosition(0);
    EXPECT_THROW(back.ReadData(unknown), EInvalidGraphic);
}

TEST(Picture, LoadFromFileChoosesClassByExtension) {
    testsupport::TempDir dir;
    TBitmap bmp;
    Fill(bmp, 4, 3, clBlue);
    bmp.SaveToFile(dir.File(L"a.Bmp"));
    TPicture picture;
    picture.LoadFromFile(dir.File(L"a.Bmp"));
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Bitmap().Canvas().Pixel(3, 2), clBlue);
    // No such file exists. The expected error is the one for an unknown graphic, so the extension
    // has to be judged before the file is opened.
    EXPECT_THROW(picture.LoadFromFile(dir.File(L"a.xyz")), EInvalidGraphic);
}

TEST(ResourceStream, ReadsByNameAndIdAndRefusesWrites) {
    testsupport::TempDir dir;
    const std::string blob = "resource bytes";
    // Declared after dir and therefore destroyed before it: the module is unloaded by the time its
    // folder goes. It holds the same bytes under a name and under the number 7.
    const rtl::UniqueModule resources = testsupport::ModuleWithResource(dir.Path(), blob, L"BLOB", 7);
    ASSERT_TRUE(resources);
    const HMODULE module = resources.Get();
    {
        TResourceStream byName(module, L"BLOB", RT_RCDATA);
        std::string got(size_t(byName.Size()), '\0');
        byName.ReadBuffer(got.data(), int32_t(got.size()));
        EXPECT_EQ(got, blob);
        EXPECT_THROW(byName.Write("x", 1), rtl::EStreamError);
        TResourceStream byId(module, 7, RT_RCDATA);
        EXPECT_EQ(byId.Size(), int64_t(blob.size()));
        EXPECT_THROW(TResourceStream(module, L"NONE", RT_RCDATA), EResNotFound);
        EXPECT_THROW(TResourceStream(module, 8, RT_RCDATA), EResNotFound);
    }
}

TEST(Clipboard, FormatNamesMapToOneNumber) {
    uint16_t a = vcl::RegisterClipboardFormat(L"Torvel test format");
    // Windows gives a name one number from 0xC000 up for the session, so asking again returns the
    // same one.
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(vcl::RegisterClipboardFormat(L"Torvel test format"), a);
    EXPECT_NE(vcl::RegisterClipboardFormat(L"Torvel other format"), a);
}

TEST(Clipboard, BitmapRoundTripThroughTheClipboard) {
    TBitmap src;
    Fill(src, 3, 3, clLime);
    TPicture picture;
    try {
        // The clipboard object lives only inside the try block, so the picture is checked after it
        // is gone and must hold a bitmap of its own. Where the system gives no access to the
        // clipboard, the EOSError leads to a skipped test, not a failed one.
        TClipboard clip;
        clip.Assign(src);
        ASSERT_TRUE(TClipboard::HasFormat(CF_BITMAP));
        clip.AssignTo(picture);
    } catch (const rtl::EOSError& e) {
        GTEST_SKIP() << "no clipboard here: " << e.what();
    }
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Bitmap().Canvas().Pixel(1, 1), clLime);
}

}  // namespace
