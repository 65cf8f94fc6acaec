/*
 * Exercises TVsPngImage as a graphic: registration, files, streams and resources, its properties,
 * conversion to and from bitmaps, resizing, pixels, transparency and text. Most tests build a
 * small image in memory, encode it, load it, act on the picture and then check the chunk list, the
 * pixels or the saved bytes, which a second decoder reads. A global environment registers the
 * picture class before the first test, and the registration test must put that state back. The
 * last two tests run a folder of sample files and every truncation of a few generated files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "images/VsImages.h"
#include "images/png/uVsPngImage.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Palette.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/vcl/Picture.h"
#include "tests/images/support/PngComposite.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngSurface.h"
#include "tests/images/support/PngTestCodec.h"
#include "tests/support/ExpectError.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

using namespace pngtest;
using testsupport::ExpectError;

namespace {

// The picture class is registered as the plug-in registers it at start-up.
class ImagesLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitializeImagesLibrary(); }
    void TearDown() override { FinalizeImagesLibrary(); }
};
// Googletest takes ownership of the environment and deletes it, so it must come from new and must
// not be deleted here. The variable exists so that the call runs during static initialisation,
// before the tests start.
[[maybe_unused]] ::testing::Environment* const imagesEnvironment =
    ::testing::AddGlobalTestEnvironment(new ImagesLibraryEnvironment);

// Two entries that recolour a two-index picture.
const PALETTEENTRY kRedBlue[2] = {{200, 0, 0, 0}, {0, 0, 200, 0}};

// Goes through the encoder and the normal load path, so what a test gets is what a file would
// give. A load error leaves as an exception and fails the calling test.
std::unique_ptr<TVsPngImage> Load(const Image& im, std::vector<Bytes> extraChunks = {}) {
    auto png = std::make_unique<TVsPngImage>();
    LoadFromBytes(*png, EncodeWithChunks(im, std::move(extraChunks)));
    return png;
}

// Lists the chunks in the order the picture holds them, so comparing the whole vector checks
// position as well as presence.
std::vector<std::string> ChunkTypes(const TVsPngImage& png) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < png.Chunks().Count(); ++i) out.push_back(png.Chunks().Item(i)->Name());
    return out;
}

// Reads the written bytes and not the picture's list, because the two can differ: a grey picture
// can hold a palette chunk that is not written.
std::vector<std::string> FileChunkTypes(const Bytes& file) {
    std::vector<std::string> out;
    for (const RawChunk& c : SplitChunks(file)) out.push_back(c.type);
    return out;
}

// Colours of every pixel, row by row.
std::vector<vcl::TColor> AllPixels(const TVsPngImage& png) {
    // The result is indexed by y * width + x with the width at the time of the call. In a picture
    // 9 wide, pixel (4, 1) is entry 13.
    std::vector<vcl::TColor> out;
    for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < png.Width(); ++x) out.push_back(png.Pixels(x, y));
    return out;
}

std::vector<vcl::TColor> AllPixels(vcl::TBitmap& bmp) {
    std::vector<vcl::TColor> out;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) out.push_back(bmp.Canvas().Pixel(x, y));
    return out;
}

// ---- registration and the picture system

TEST(PngImageRegistration, RegistersPngAndUnregistersOnTheLastShutdown) {
    using vcl::TPicture;
    // The lookup has to ignore both case and a leading dot.
    EXPECT_EQ(TPicture::FileFormatClass(L"PNG"), TVsPngImage::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass(L".png"), TVsPngImage::StaticClass());
    EXPECT_EQ(TPicture::GraphicClassByName(L"TVsPngImage"), TVsPngImage::StaticClass());
    // Starts false so that a missing entry fails too. If several entries name this class, the last
    // one decides.
    bool described = false;
    for (const vcl::TFileFormat& f : TPicture::FileFormats())
        if (f.GraphicClass == TVsPngImage::StaticClass())
            described = f.Description == L"Vs Portable Network Graphics" && f.Extension == L"png";
    EXPECT_TRUE(described);

    // Nested start-ups count: only the last shutdown removes the registration.
    InitializeImagesLibrary();
    // The environment holds one start-up. The pair here takes the count to two and back to one, so
    // the class must still be found.
    FinalizeImagesLibrary();
    EXPECT_EQ(TPicture::FileFormatClass(L"png"), TVsPngImage::StaticClass());

    // This gives up the environment's own start-up and takes the count from one to zero.
    FinalizeImagesLibrary();
    EXPECT_EQ(TPicture::FileFormatClass(L"png"), nullptr);
    EXPECT_EQ(TPicture::GraphicClassByName(L"TVsPngImage"), nullptr);
    // The chunk registry went with it: a header now reads as an unknown critical chunk.
    TVsPngImage png;
    EXPECT_THROW(LoadFromBytes(png, EncodePng(RandomImage(2, 8, 3, 3, 1))), EVsPngCriticalChunkUnknown);
    FinalizeImagesLibrary();  // one too many does nothing

    // Later tests and the environment's shutdown rely on the registration, so it has to be
    // restored before this test ends. The checks above are EXPECT and not ASSERT, so a failed one
    // does not skip this line.
    InitializeImagesLibrary();
    EXPECT_EQ(TPicture::FileFormatClass(L"png"), TVsPngImage::StaticClass());
    // The picture whose load failed above is used again, which shows that the failure did not
    // spoil the object.
    LoadFromBytes(png, EncodePng(RandomImage(2, 8, 3, 3, 1)));
    EXPECT_EQ(png.Width(), 3);
}

TEST(PngImagePersistence, FilesThroughThePictureAndTheGraphic) {
    testsupport::TempDir dir;
    const Image ref = RandomImage(6, 8, 9, 7, 3);
    const Bytes file = EncodePng(ref);
    {
        // The stream lives only in this block, so it is gone before the picture opens the same
        // file. The upper-case extension makes the load below depend on a lookup that ignores
        // case.
        rtl::TFileStream out(dir.File(L"logo.PNG"), rtl::fmCreate);
        out.WriteBuffer(file.data(), int32_t(file.size()));
    }
    vcl::TPicture picture;
    picture.LoadFromFile(dir.File(L"logo.PNG"));
    auto* png = dynamic_cast<TVsPngImage*>(picture.Graphic());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(ComparePlanes(*png, ref), "");

    png->SaveToFile(dir.File(L"copy.png"));
    TVsPngImage again;
    again.LoadFromFile(dir.File(L"copy.png"));
    EXPECT_EQ(ComparePlanes(again, ref), "");
}

TEST(PngImagePersistence, StreamsStopAfterTheEndChunkAndRaiseNoChange) {
    const Image ref = RandomImage(3, 4, 11, 5, 4);
    Bytes bytes = EncodePng(ref);
    const size_t pngSize = bytes.size();
    // Four bytes after the end chunk stand for whatever follows a picture in a longer stream.
    for (char c : std::string("TAIL")) bytes.push_back(uint8_t(c));
    rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    // Writing left the position at the end, so without this the load would find nothing to read.
    stream.SetPosition(0);

    struct Counter {
        int changes = 0;
        void Changed(rtl::TPersistent*) { ++changes; }
    } counter;
    TVsPngImage png;
    // The handler is set before the load, so a change raised while reading would be counted. The
    // second picture shares the counter, which must still be zero after the load and the
    // assignment together.
    png.OnChange = rtl::MakeMethod<&Counter::Changed>(&counter);
    png.LoadFromStream(stream);
    // The position has to equal the length of the PNG alone. A reader that takes the stream to its
    // end would leave it four bytes further on.
    EXPECT_EQ(stream.Position(), int64_t(pngSize));
    EXPECT_EQ(ComparePlanes(png, ref), "");
    TVsPngImage copy;
    copy.OnChange = rtl::MakeMethod<&Counter::Changed>(&counter);
    copy.Assign(&png);
    EXPECT_EQ(counter.changes, 0);
}

TEST(PngImagePersistence, FormDataIsLengthClassNameAndTheSelfDelimitingStream) {
    const Image ref = RandomImage(6, 8, 80, 57, 5);
    TVsPngImage logo;
    LoadFromBytes(logo, EncodePng(ref));
    vcl::TPicture picture;
    picture.SetGraphic(&logo);

    rtl::TMemoryStream form;
    picture.WriteData(form);
    const uint8_t sentinel[] = {0xAB, 0xCD};
    form.WriteBuffer(sentinel, 2);
    const Bytes& data = form.Bytes();
    // An ASSERT, because the iterators below reach byte 20: one length byte, 11 characters of the
    // class name and 8 signature bytes.
    ASSERT_GT(data.size(), 20u);
    // The name is stored with its length in front, and TVsPngImage has 11 characters. The
    // picture's own bytes follow at once, with no size before them, so the reader must find the
    // end by itself.
    EXPECT_EQ(data[0], 11);
    EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 12), "TVsPngImage");
    EXPECT_EQ(Bytes(data.begin() + 12, data.begin() + 20), Bytes(PngSignature, PngSignature + 8));

    form.SetPosition(0);
    vcl::TPicture read;
    read.ReadData(form);
    auto* png = dynamic_cast<TVsPngImage*>(read.Graphic());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(ComparePlanes(*png, ref), "");
    // Getting the two sentinel bytes next shows that ReadData consumed its own data exactly,
    // neither short nor past the end. In form data the next property would start here.
    uint8_t after[2];
    form.ReadBuffer(after, 2);
    EXPECT_EQ(after[0], 0xAB);
    EXPECT_EQ(after[1], 0xCD);
}

TEST(PngImagePersistence, ResourcesByNameAndIdentifier) {
    testsupport::TempDir dir;
    const Image ref = RandomImage(0, 16, 6, 4, 6);
    const Bytes png = EncodePng(ref);
    // The same bytes are stored under the name LOGO and the identifier 42, so both ways of loading
    // must give the same picture.
    const rtl::UniqueModule resources = testsupport::ModuleWithResource(
        dir.Path(), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), L"LOGO", 42);
    ASSERT_TRUE(resources);
    const HMODULE module = resources.Get();
    {
        TVsPngImage byName, byId, missing;
        byName.LoadFromResourceName(module, L"LOGO");
        EXPECT_EQ(ComparePlanes(byName, ref), "");
        byId.LoadFromResourceID(module, 42);
        EXPECT_EQ(ComparePlanes(byId, ref), "");
        ExpectError<EVsPngResourceLoadError>([&] { missing.LoadFromResourceName(module, L"NONE"); },
                                             EPngResourceLoadErrorText);
        ExpectError<EVsPngResourceLoadError>([&] { missing.LoadFromResourceID(module, 43); },
                                             EPngResourceLoadErrorText);
        // Two failed loads into a new picture must leave it empty, without a partly built chunk
        // list.
        EXPECT_TRUE(missing.Empty());
    }
}

// ---- properties

TEST(PngImageProperties, DefaultsAndSettings) {
    TVsPngImage png;
    EXPECT_TRUE(png.Empty());
    EXPECT_EQ(png.Width(), 0);
    EXPECT_EQ(png.Height(), 0);
    EXPECT_EQ(png.Filters(), TVsPngFilters{pfSub});
    EXPECT_EQ(png.CompressionLevel(), 7);
    EXPECT_EQ(png.InterlaceMethod(), imNone);
    EXPECT_EQ(png.MaxIdatSize(), 65535);
    EXPECT_EQ(png.Version(), L"1.564");
    // A value below 65535 does not lower the limit: 1000 leaves 65535 in place, while 100000 is
    // taken as given.
    png.SetMaxIdatSize(1000);
    EXPECT_EQ(png.MaxIdatSize(), 65535);
    png.SetMaxIdatSize(100000);
    EXPECT_EQ(png.MaxIdatSize(), 100000);
    // Reading the transparent colour or a pixel of an empty picture gives 0 and does not raise,
    // unlike the calls in the next test.
    EXPECT_EQ(png.TransparentColor(), 0);
    EXPECT_EQ(png.Pixels(0, 0), 0);
    EXPECT_FALSE(png.HasPixelInformation());
}

TEST(PngImageProperties, OperationsThatNeedAHeaderRaiseWithoutOne) {
    TVsPngImage png;
    // The lambdas share one picture by reference. Each must raise before it changes anything, or
    // the entries after it would no longer run on a picture without a header.
    const std::function<void()> needHeader[] = {
        [&] { png.Header(); },
        [&] { png.Palette(); },
        [&] { png.TransparencyMode(); },
        [&] { png.Transparent(); },
        [&] { png.SupportsPartialTransparency(); },
        [&] { png.Scanline(0); },
        [&] { png.AlphaScanline(0); },
        [&] { png.ExtraScanline(0); },
        [&] { png.Resize(2, 2); },
        [&] { png.CreateAlpha(); },
        [&] { png.RemoveTransparency(); },
    };
    for (size_t i = 0; i < std::size(needHeader); ++i) {
        // The trace shows the position in the array, counted from zero, so a failure marked 5 is
        // the one for Scanline.
        SCOPED_TRACE(i);
        ExpectError<EVsPngNoHeader>(needHeader[i], EPngNoHeaderText);
    }
    // These answer without one.
    png.SetTransparentColor(vcl::clRed);
    png.SetPixels(0, 0, vcl::clRed);
    EXPECT_TRUE(png.Empty());
    // Adding text to an empty picture is refused too, but with the usage error and its own
    // message, not the one for a missing header.
    ExpectError<EVsPngUsageError>([&] { png.AddtEXt("a", "b"); }, EPngUsageErrorInvalidImageText);
}

TEST(PngImageProperties, PixelInformationIsAddedInMetresAfterTheHeader) {
    auto png = Load(RandomImage(2, 8, 4, 4, 8));
    // The first call adds the chunk, and the reference points into the picture's list. It holds
    // only while that chunk stays there.
    TChunkpHYs& p = png->PixelInformation();
    EXPECT_EQ(p.UnitType(), utMeter);
    EXPECT_TRUE(png->HasPixelInformation());
    // The same address on a second call shows that the existing chunk is returned and no second
    // one is added.
    EXPECT_EQ(&png->PixelInformation(), &p);
    EXPECT_EQ(ChunkTypes(*png), (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));
}

TEST(PngImageProperties, ScanlinesAreBottomUpAndThePaletteIsTheHeaders) {
    auto png = Load(Pixels(3, 8, 2, 3, {0, 1, 1, 0, 0, 0}, Bytes{1, 2, 3, 4, 5, 6}));
    const TChunkIHDR& h = png->Header();
    // Row 2 is the last of three rows and lies at the start of the image data, so row 0 has the
    // highest address. Going down one row means subtracting BytesPerRow from the pointer.
    EXPECT_EQ(png->Scanline(2), static_cast<uint8_t*>(h.ImageData));
    EXPECT_EQ(png->Scanline(0) - png->Scanline(1), h.BytesPerRow);
    EXPECT_EQ(png->AlphaScanline(0), nullptr);
    EXPECT_EQ(png->ExtraScanline(0), nullptr);
    EXPECT_EQ(png->Palette(), h.ImagePalette.Get());

    // A new palette recolours the picture; the picture owns it.
    HPALETTE palette = rtl::MakePalette(kRedBlue).Release();
    png->SetPalette(palette);
    // The very handle is kept, not a copy. Release gave it up above, so the test must not delete
    // it.
    EXPECT_EQ(png->Palette(), palette);
    EXPECT_EQ(png->Pixels(0, 0), vcl::TColor(RGB(200, 0, 0)));
    EXPECT_EQ(png->Pixels(1, 0), vcl::TColor(RGB(0, 0, 200)));
    const Image back = DecodePng(SaveToBytes(*png));
    // The file holds three bytes for an entry, red first, so the flag byte of PALETTEENTRY is not
    // part of it.
    EXPECT_EQ(back.palette, (Bytes{200, 0, 0, 0, 0, 200}));

    auto rgba = Load(RandomImage(6, 16, 3, 2, 9));
    // Alpha rows run top down with one byte for a pixel, so the step is the width, 3. The low-byte
    // rows of 16-bit samples run bottom up like the colour rows, which turns the subtraction
    // round.
    EXPECT_EQ(rgba->AlphaScanline(1) - rgba->AlphaScanline(0), 3);
    EXPECT_EQ(rgba->ExtraScanline(0) - rgba->ExtraScanline(1), rgba->Header().BytesPerRow);
    // With a header but no palette the answer is null. The error is kept for pictures without a
    // header.
    EXPECT_EQ(rgba->Palette(), nullptr);
}

// The section and context behind the canvas are made when the canvas is first drawn on: it then
// shows the loaded pixels, and what it draws is what the picture holds and saves.
TEST(PngImageProperties, TheCanvasDrawsOnThePixels) {
    auto rgb = Load(Pixels(2, 8, 3, 1, {10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(rgb->Header().ImageDC.Get(), nullptr);
    vcl::TCanvas& canvas = rgb->Canvas();
    // This read must show the loaded pixel, so the data has to be carried over when the section is
    // made and not start out blank.
    EXPECT_EQ(canvas.Pixel(1, 0), vcl::TColor(RGB(40, 50, 60)));
    EXPECT_NE(rgb->Header().ImageDC.Get(), nullptr);
    EXPECT_NE(rgb->Header().ImageHandleValue(), nullptr);
    canvas.Brush().Color = vcl::TColor(RGB(1, 2, 3));
    // The right and bottom edges of the rectangle are exclusive, so this fills only pixel (2, 0)
    // and the other two must keep their colours.
    canvas.FillRect(RECT{2, 0, 3, 1});
    EXPECT_EQ(rgb->Pixels(0, 0), vcl::TColor(RGB(10, 20, 30)));
    EXPECT_EQ(rgb->Pixels(2, 0), vcl::TColor(RGB(1, 2, 3)));
    EXPECT_EQ(DecodePng(SaveToBytes(*rgb)).samples, (std::vector<uint16_t>{10, 20, 30, 40, 50, 60, 1, 2, 3}));

    // A palette given once the section exists recolours what the canvas shows.
    auto palette = Load(Pixels(3, 8, 2, 1, {0, 1}, Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(palette->Canvas().Pixel(1, 0), vcl::TColor(RGB(4, 5, 6)));
    // The canvas read above has already made the section, which has a colour table of its own.
    // Replacing only the palette handle would leave that table with the old colours, and index 1
    // would still show (4, 5, 6).
    palette->SetPalette(rtl::MakePalette(kRedBlue).Release());
    EXPECT_EQ(palette->Canvas().Pixel(1, 0), vcl::TColor(RGB(0, 0, 200)));
}

// ---- CreateBlank

struct BlankCase {
    uint8_t colorType, depth;
    // The depth the header reports afterwards. It differs from the requested one for 2 bits, which
    // is held as 4.
    uint8_t storedDepth;
    // Bits for one pixel of the bitmap in memory. The low bytes of 16-bit samples lie in a
    // separate plane, so RGB counts 24 at both depths, and alpha is not counted either.
    uint16_t bitCount;
    int paletteCount;  // 0: no palette chunk
};
class PngBlank : public ::testing::TestWithParam<BlankCase> {};

TEST_P(PngBlank, MakesTheKindWithZeroPixelsAndSavesIt) {
    const BlankCase c = GetParam();
    auto png = TVsPngImage::CreateBlank(c.colorType, c.depth, 10, 7);
    const TChunkIHDR& h = png->Header();
    EXPECT_EQ(h.ColorType(), c.colorType);
    EXPECT_EQ(h.BitDepth(), c.storedDepth);
    EXPECT_EQ(h.BitCount(), c.bitCount);
    EXPECT_EQ(h.Width(), 10u);
    EXPECT_EQ(h.Height(), 7u);
    // The expected list is built from the case: grey kinds also hold a palette chunk in memory,
    // for their shades, so it must stand between the header and the image data.
    std::vector<std::string> order{"IHDR"};
    if (c.paletteCount) order.push_back("PLTE");
    order.insert(order.end(), {"IDAT", "IEND"});
    EXPECT_EQ(ChunkTypes(*png), order);
    if (c.paletteCount) {
        EXPECT_EQ(png->Chunks().FindChunk<TChunkPLTE>()->Count(), c.paletteCount);
    }
    for (int y = 0; y < 7; ++y) {
        const uint8_t* row = png->Scanline(y);
        for (int i = 0; i < h.BytesPerRow; ++i) ASSERT_EQ(row[i], 0) << "row " << y;
        // Null for kinds without an alpha plane. Where there is one, a new picture is fully
        // transparent, whereas the area added by Resize is opaque.
        if (const uint8_t* a = png->AlphaScanline(y)) {
            for (int x = 0; x < 10; ++x) ASSERT_EQ(a[x], 0);
        }
    }
    EXPECT_EQ(png->AlphaScanline(0) != nullptr, c.colorType == 4 || c.colorType == 6);
    // Grey layouts show every field of the layout, 2-bit images' 4-bit ones too, on a full ramp.
    if (c.colorType == 0 || c.colorType == 4) {
        // The number of entries follows from the bit count in memory and not from the requested
        // depth. Grey with 2 bits has 4 bits in memory, hence 16 entries in steps of 17: entry 5
        // is 5 * 255 / 15 = 85.
        const uint32_t entries = 1u << c.bitCount;
        for (uint32_t f = 0; f < entries; ++f) ASSERT_EQ(h.BitmapInfo.bmiColors[f].rgbRed, f * 255 / (entries - 1)) << f;
    }

    // An independent decoder reads what it writes; grey images carry no palette chunk.
    const Bytes saved = SaveToBytes(*png);
    const Image back = DecodePng(saved);
    EXPECT_EQ(back.colorType, c.colorType);
    EXPECT_EQ(back.depth, c.storedDepth);
    for (uint16_t s : back.samples) ASSERT_EQ(s, 0);
    const auto types = FileChunkTypes(saved);
    // The palette chunk that a grey picture holds in its list must not reach the file. Only colour
    // type 3 writes one.
    EXPECT_EQ(std::count(types.begin(), types.end(), "PLTE"), c.colorType == 3 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngBlank,
                         ::testing::Values(BlankCase{0, 1, 1, 1, 2}, BlankCase{0, 2, 4, 4, 16},
                                           BlankCase{0, 4, 4, 4, 16}, BlankCase{0, 8, 8, 8, 256},
                                           BlankCase{0, 16, 16, 8, 256}, BlankCase{2, 8, 8, 24, 0},
                                           BlankCase{2, 16, 16, 24, 0}, BlankCase{3, 1, 1, 1, 2},
                                           BlankCase{3, 2, 4, 4, 16}, BlankCase{3, 4, 4, 4, 16},
                                           BlankCase{3, 8, 8, 8, 256}, BlankCase{4, 8, 8, 8, 256},
                                           BlankCase{4, 16, 16, 8, 256}, BlankCase{6, 8, 8, 24, 0},
                                           BlankCase{6, 16, 16, 24, 0}),
                         [](const ::testing::TestParamInfo<BlankCase>& i) {
                             // Googletest accepts only letters, digits and underscores in these
                             // names and they must be unique. The requested depth is used because
                             // the stored one repeats: 2 and 4 are both stored as 4.
                             return "type" + std::to_string(i.param.colorType) + "_depth" +
                                    std::to_string(i.param.depth);
                         });

TEST(PngBlankInvalid, KindsAndSizesOutsideTheCoderAreRefused) {
    // The columns are colour type, depth, width and height. The first four rows pair a known
    // colour type with a depth it does not have, the next three use colour types that do not
    // exist, and the last three fail on size alone.
    const int cases[][4] = {{3, 16, 4, 4}, {2, 4, 4, 4}, {6, 4, 4, 4}, {0, 3, 4, 4}, {1, 8, 4, 4},
                            {5, 8, 4, 4},  {7, 8, 4, 4}, {0, 8, 0, 4}, {0, 8, 4, -1}, {0, 8, 65536, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c[0] << "/" << c[1] << " " << c[2] << "x" << c[3]);
        ExpectError<EVsPngCreateParamsInvalid>([&] { TVsPngImage::CreateBlank(c[0], c[1], c[2], c[3]); },
                                               EPngCreateParamsInvalidText);
    }
}

// ---- conversion with bitmaps and other pictures

TEST(PngImageAssign, CopiesEveryChunkTheSettingsAndTheGamma) {
    const Image ref = RandomImage(6, 8, 13, 9, 10);
    const Bytes gama{0, 1, 0x86, 0xA0};  // 100000: tables that are not the identity
    // A private chunk short enough to be held in the chunk, and one that is not.
    // Pixel dimensions and a time, whose values the chunks hold as fields and write back from them.
    const Bytes phys{0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x14, 1};
    // The year is stored high byte first: 0x07E8 is 2024. A leap day is used, which is a valid
    // date only in such a year.
    const Bytes time{0x07, 0xE8, 2, 29, 13, 45, 59};
    auto src = Load(ref, {Chunk("gAMA", gama), Chunk("tEXt", Bytes{'k', 0, 'v'}), Chunk("prVt", Bytes{1, 2, 3}),
                          Chunk("prVl", Bytes(100, 0x5A)), Chunk("pHYs", phys), Chunk("tIME", time)});
    // None of the four settings is left at its default, so a setting that Assign forgot would show
    // up as the default value.
    src->SetInterlaceMethod(imAdam7);
    src->SetFilters({pfUp, pfPaeth});
    src->SetCompressionLevel(3);
    src->SetMaxIdatSize(70000);

    TVsPngImage dst;
    // The target already holds a picture of another kind and size, so the assignment has to
    // replace its chunks and not add to them.
    LoadFromBytes(dst, EncodePng(RandomImage(3, 8, 2, 2, 1)));
    dst.Assign(src.get());
    EXPECT_EQ(ChunkTypes(dst), ChunkTypes(*src));
    EXPECT_EQ(dst.InterlaceMethod(), imAdam7);
    EXPECT_EQ(dst.Filters(), (TVsPngFilters{pfUp, pfPaeth}));
    EXPECT_EQ(dst.CompressionLevel(), 3);
    EXPECT_EQ(dst.MaxIdatSize(), 70000);
    EXPECT_EQ(std::memcmp(dst.GammaTable, src->GammaTable, 256), 0);
    EXPECT_EQ(std::memcmp(dst.InverseGamma, src->InverseGamma, 256), 0);
    EXPECT_EQ(ComparePlanes(dst, ref), "");
    // Equal files cover what the single checks leave out: the contents of the private chunks and
    // the effect of the copied filters, level and interlacing.
    EXPECT_EQ(SaveToBytes(dst), SaveToBytes(*src));
    const auto* dims = dst.Chunks().FindChunk<TChunkpHYs>();
    ASSERT_NE(dims, nullptr);
    // The two densities differ by one, 0x0B13 and 0x0B14, so that exchanged fields would be
    // noticed.
    EXPECT_EQ(dims->PPUnitX(), 2835u);
    EXPECT_EQ(dims->PPUnitY(), 2836u);
    EXPECT_EQ(dims->UnitType(), utMeter);
    const auto* stamp = dst.Chunks().FindChunk<TChunktIME>();
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(std::vector<int>({stamp->Year(), stamp->Month(), stamp->Day(), stamp->Hour(), stamp->Minute(),
                                stamp->Second()}),
              std::vector<int>({2024, 2, 29, 13, 45, 59}));
    // The fields were read from bytes and are turned into bytes again when saved. Comparing them
    // with the input checks both directions, including the byte order.
    for (const RawChunk& c : SplitChunks(SaveToBytes(dst))) {
        if (c.type == "pHYs") {
            EXPECT_EQ(c.data, phys);
        }
        if (c.type == "tIME") {
            EXPECT_EQ(c.data, time);
        }
    }

    // Assigning null is allowed and empties the picture, while an object that is no graphic raises
    // the conversion error.
    dst.Assign(nullptr);
    EXPECT_TRUE(dst.Empty());
    vcl::TPicture notAGraphic;
    EXPECT_THROW(dst.Assign(&notAGraphic), rtl::EConvertError);
}

TEST(PngImageAssign, KeepsTheLowBytesOfSixteenBitSamples) {
    // A save drops the low bytes, so comparing saved files would not notice that a copy lost them.
    // The planes in memory are compared directly. Palette images are left out because they have no
    // 16-bit form.
    for (uint8_t colorType : {0, 2, 4, 6}) {
        auto src = Load(RandomImage(colorType, 16, 5, 4, 3), {});
        TVsPngImage dst;
        dst.Assign(src.get());
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(std::memcmp(dst.ExtraScanline(y), src->ExtraScanline(y), src->Header().BytesPerRow), 0)
                << int(colorType) << " row " << y;
    }
}

// Gives each column its own red and each row its own green, and lets blue alternate like a
// chessboard, so a shifted, mirrored or channel-swapped copy is noticed. Pixel (1, 1) is (40, 60,
// 0) and pixel (1, 0) is (40, 0, 255). For the sizes used here no channel passes 255.
vcl::TBitmap& Paint(vcl::TBitmap& bmp, vcl::TPixelFormat format, int w, int h) {
    bmp.SetPixelFormat(format);
    bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.Canvas().SetPixel(x, y, vcl::TColor(RGB(x * 40, y * 60, (x + y) % 2 ? 255 : 0)));
    return bmp;
}

TEST(PngImageAssign, FromTrueColorBitmapsWithAndWithoutTransparency) {
    vcl::TBitmap bmp;
    Paint(bmp, vcl::pf24bit, 5, 3);
    TVsPngImage png;
    png.Assign(&bmp);
    EXPECT_EQ(ChunkTypes(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(png.Header().ColorType(), COLOR_RGB);
    EXPECT_EQ(png.Header().BitDepth(), 8);
    EXPECT_EQ(AllPixels(png), AllPixels(bmp));
    EXPECT_EQ(png.TransparencyMode(), ptmNone);

    vcl::TBitmap bmp32;
    Paint(bmp32, vcl::pf32bit, 4, 4);
    // No pixel has this colour: (1, 1) has the same red and green but blue 0. The key must be
    // carried over as given, whether or not the image uses it.
    bmp32.SetTransparentColor(vcl::TColor(RGB(40, 60, 255)));
    bmp32.SetTransparent(true);
    png.Assign(&bmp32);
    EXPECT_EQ(ChunkTypes(png), (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));
    EXPECT_EQ(png.Header().ColorType(), COLOR_RGB);
    EXPECT_EQ(png.TransparencyMode(), ptmBit);
    EXPECT_EQ(png.TransparentColor(), vcl::TColor(RGB(40, 60, 255)));
    EXPECT_EQ(AllPixels(png), AllPixels(bmp32));

    // The written file is what an independent decoder sees.
    const Image back = DecodePng(SaveToBytes(png));
    EXPECT_EQ(back.colorType, 2);
    EXPECT_EQ(back.Sample(1, 1, 0), 40);
    EXPECT_EQ(back.Sample(1, 1, 1), 60);
    EXPECT_EQ(back.Sample(1, 1, 2), 0);

    // A bitmap that takes its transparent colour from its bottom-left pixel.
    bmp.SetTransparent(true);
    png.Assign(&bmp);
    // The bitmap is 5x3, so its bottom-left pixel is (0, 2): red 0, green 2 * 60 = 120, and blue 0
    // because 0 + 2 is even. The picture still held the 32-bit image and its key, and both must be
    // gone.
    EXPECT_EQ(png.TransparentColor(), vcl::TColor(RGB(0, 120, 0)));
    EXPECT_EQ(AllPixels(png), AllPixels(bmp));

    vcl::TBitmap empty;
    // An empty bitmap is accepted and leaves an empty picture. The other direction is an error, as
    // the test for a single transparent colour shows.
    png.Assign(&empty);
    EXPECT_TRUE(png.Empty());
}

TEST(PngImageAssign, FromPaletteBitmaps) {
    for (vcl::TPixelFormat format : {vcl::pf1bit, vcl::pf4bit, vcl::pf8bit}) {
        const int bits = vcl::PixelFormatBits(format);
        SCOPED_TRACE(bits);
        vcl::TBitmap bmp;
        bmp.SetPixelFormat(format);
        bmp.SetSize(9, 2);
        // Black and white are in every default colour table.
        for (int x = 0; x < 9; ++x) bmp.Canvas().SetPixel(x, x % 2, vcl::clWhite);
        TVsPngImage png;
        png.Assign(&bmp);
        const TChunkIHDR& h = png.Header();
        EXPECT_EQ(h.ColorType(), COLOR_PALETTE);
        EXPECT_EQ(h.BitDepth(), bits);
        // The whole colour table is taken over, 2, 16 or 256 entries, although the image uses just
        // black and white.
        EXPECT_EQ(png.Chunks().FindChunk<TChunkPLTE>()->Count(), 1 << bits);
        EXPECT_EQ(ChunkTypes(png), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
        EXPECT_EQ(AllPixels(png), AllPixels(bmp));
        TVsPngImage back;
        LoadFromBytes(back, SaveToBytes(png));
        EXPECT_EQ(AllPixels(back), AllPixels(bmp));
    }
}

TEST(PngImageAssign, ToBitmapsInTheFormatOfTheKind) {
    struct Case {
        uint8_t colorType, depth;
        vcl::TPixelFormat format;
    };
    // Depths of 1, 2 and 4 bits give an indexed bitmap, with 2 widened to 4. At 8 bits the kinds
    // part: a palette image stays at 8 bits, while grey becomes 24-bit, as does 16-bit grey.
    const Case cases[] = {{0, 1, vcl::pf1bit}, {0, 2, vcl::pf4bit},  {0, 4, vcl::pf4bit},
                          {0, 8, vcl::pf24bit}, {0, 16, vcl::pf24bit}, {2, 8, vcl::pf24bit},
                          {2, 16, vcl::pf24bit}, {3, 1, vcl::pf1bit}, {3, 2, vcl::pf4bit},
                          {3, 4, vcl::pf4bit},   {3, 8, vcl::pf8bit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.colorType) << "/" << int(c.depth));
        auto png = Load(RandomImage(c.colorType, c.depth, 7, 5, c.depth));
        vcl::TBitmap bmp;
        bmp.Assign(png.get());
        EXPECT_EQ(bmp.PixelFormat(), c.format);
        EXPECT_EQ(bmp.AlphaFormat(), vcl::afIgnored);
        EXPECT_EQ(bmp.Width(), 7);
        EXPECT_EQ(bmp.Height(), 5);
        EXPECT_FALSE(bmp.Transparent());
        EXPECT_EQ(AllPixels(bmp), AllPixels(*png));
    }
}

TEST(PngImageAssign, ToBitmapWithOneTransparentColor) {
    Image ref = Pixels(2, 8, 3, 1, {255, 0, 0, 0, 0, 255, 10, 20, 30});
    // For an RGB image the chunk holds three 16-bit values, high byte first, so these six bytes
    // name red 255, green 0, blue 0. That is the first pixel of the image.
    auto png = Load(ref, {Chunk("tRNS", Bytes{0, 255, 0, 0, 0, 0})});
    ASSERT_EQ(png->TransparencyMode(), ptmBit);
    vcl::TBitmap bmp;
    bmp.Assign(png.get());
    EXPECT_EQ(bmp.PixelFormat(), vcl::pf24bit);
    EXPECT_TRUE(bmp.Transparent());
    EXPECT_EQ(bmp.TransparentColor(), vcl::clRed);
    EXPECT_EQ(AllPixels(bmp), AllPixels(*png));

    // There is no bitmap for a picture without a header, so the bitmap reports a failed conversion
    // and is not silently emptied.
    TVsPngImage empty;
    EXPECT_THROW(bmp.Assign(&empty), rtl::EConvertError);
}

// From's clipboard data, as the clipboard holds it, loaded into To.
void ThroughTheClipboard(TVsPngImage& From, TVsPngImage& To) {
    // The handles start null so that the check for the data and the test before deleting the
    // palette also hold when nothing is stored in them.
    uint16_t format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    From.SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, CF_BITMAP);
    ASSERT_NE(data, nullptr);
    To.LoadFromClipboardFormat(format, data, palette);
    // The caller owns both handles. They are deleted before the callers look at the loaded
    // picture, so that picture must not depend on them. The palette can be null.
    DeleteObject(data);
    if (palette) DeleteObject(palette);
}

TEST(PngImageAssign, ClipboardFormatRoundTrip) {
    auto png = Load(RandomImage(2, 8, 6, 4, 12));
    TVsPngImage back;
    ThroughTheClipboard(*png, back);
    EXPECT_EQ(back.Header().ColorType(), COLOR_RGB);
    EXPECT_EQ(AllPixels(back), AllPixels(*png));
}

// Pictures with per-pixel alpha become 32-bit bitmaps with defined alpha, holding the picture
// drawn over transparent black: colours weighted by their alpha, the alpha in the fourth byte.
TEST(PngImageAssign, ToBitmapWithAlphaHoldsThePictureDrawnOverTransparentBlack) {
    // The three ways to per-pixel alpha: an RGBA image, a 16-bit grey one with alpha, and a
    // palette image whose chunk gives its entries the alphas 0, 128 and 255. In the last one full
    // green at alpha 128 comes out as about half green with alpha 128.
    const Bytes files[] = {
        EncodePng(RandomImage(6, 8, 7, 5, 50)),
        EncodePng(RandomImage(4, 16, 7, 5, 51)),
        EncodeWithChunks(Pixels(3, 4, 3, 1, {0, 1, 2}, {255, 0, 0, 0, 255, 0, 0, 0, 255}), {Chunk("tRNS", Bytes{0, 128, 255})}),
    };
    for (const Bytes& file : files) {
        const Expected e = ExpectedOf(file);
        auto png = std::make_unique<TVsPngImage>();
        LoadFromBytes(*png, file);
        SCOPED_TRACE(::testing::Message() << "colour type " << int(png->Header().ColorType()));
        // Pictures with a single key colour or none become bitmaps without an alpha channel, so
        // the comparison below makes sense only in this mode.
        ASSERT_EQ(png->TransparencyMode(), ptmPartial);
        vcl::TBitmap bmp;
        bmp.Assign(png.get());
        EXPECT_EQ(bmp.PixelFormat(), vcl::pf32bit);
        EXPECT_EQ(bmp.AlphaFormat(), vcl::afDefined);
        ASSERT_EQ(bmp.Width(), int(e.width));
        ASSERT_EQ(bmp.Height(), int(e.height));
        for (uint32_t y = 0; y < e.height; ++y)
            for (uint32_t x = 0; x < e.width; ++x)
                EXPECT_EQ(static_cast<uint32_t*>(bmp.ScanLine(int(y)))[x], Composite(e, x, y, e.width, e.height, 0))
                    << "(" << x << ", " << y << ")";
    }
}

// Such a bitmap holds premultiplied colours: drawn, it looks like the picture drawn at the same place.
TEST(PngImageAssign, ABitmapWithAlphaDrawsLikeThePicture) {
    auto png = Load(RandomImage(6, 8, 9, 7, 54));
    vcl::TBitmap bmp;
    bmp.Assign(png.get());
    // Paints the target white first, so that see-through parts show a known colour, and then draws
    // the graphic at its own size. The picture and the bitmap go through the same function and
    // differ only in their own drawing.
    auto drawnOverWhite = [](vcl::TGraphic& g) {
        vcl::TBitmap target;
        target.SetPixelFormat(vcl::pf32bit);
        target.SetSize(g.Width(), g.Height());
        target.Canvas().Brush().Color = vcl::clWhite;
        target.Canvas().FillRect(RECT{0, 0, g.Width(), g.Height()});
        target.Canvas().Draw(0, 0, g);
        return Pixels(target);
    };
    // The picture is blended from its plain colours, the bitmap from colours already multiplied by
    // alpha. The second way rounds once more, so the channels may differ by up to 2.
    const std::vector<uint32_t> direct = drawnOverWhite(*png), viaBitmap = drawnOverWhite(bmp);
    ASSERT_EQ(direct.size(), viaBitmap.size());
    // The shifts 0, 8 and 16 cover the three colour bytes. The top byte of the target is left out
    // of the comparison.
    for (size_t i = 0; i < direct.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int(direct[i] >> shift & 0xFF), int(viaBitmap[i] >> shift & 0xFF), 2) << "pixel " << i;
}

// On the clipboard a picture with transparency is the picture drawn over black.
TEST(PngImageAssign, ClipboardHoldsTransparentPicturesDrawnOverBlack) {
    const Bytes files[] = {
        EncodePng(RandomImage(6, 8, 6, 4, 52)),
        EncodeWithChunks(RandomImage(2, 8, 6, 4, 53), {Chunk("tRNS", Bytes{0, 7, 0, 7, 0, 7})}),
    };
    for (const Bytes& file : files) {
        // The file is decoded back into samples so that pixels of the key colour can be planted in
        // it.
        Image im = DecodePng(file);
        // A random RGB image may have no pixel of the key colour (7, 7, 7), and the key would then
        // go untested. Samples 0 to 2 are pixel 0, and samples 9 to 11 are pixel 3 of the first
        // row.
        if (im.colorType == 2) {
            // Some pixels of the key colour.
            for (int c = 0; c < 3; ++c) im.samples[c] = im.samples[9 + c] = 7;
        }
        // The changed samples have to be encoded again with the same key. The RGBA file needs no
        // change and is used as it is.
        const Bytes keyed = im.colorType == 2 ? EncodeWithChunks(im, {Chunk("tRNS", Bytes{0, 7, 0, 7, 0, 7})}) : file;
        const Expected e = ExpectedOf(keyed);
        TVsPngImage png;
        LoadFromBytes(png, keyed);
        SCOPED_TRACE(::testing::Message() << "transparency mode " << int(png.TransparencyMode()));
        TVsPngImage back;
        ThroughTheClipboard(png, back);
        for (uint32_t y = 0; y < e.height; ++y)
            for (uint32_t x = 0; x < e.width; ++x) {
                // A background of 0 is black, so a pixel of the key colour is expected black and a
                // half-transparent one darkened.
                const uint32_t want = Composite(e, x, y, e.width, e.height, 0);
                // The composite has red in bits 16 to 23, while a Windows colour value has red in
                // the lowest byte. The channels are therefore taken out one by one: 0x112233
                // becomes RGB(0x11, 0x22, 0x33).
                EXPECT_EQ(vcl::ColorToRGB(back.Pixels(int(x), int(y))),
                          RGB((want >> 16) & 255, (want >> 8) & 255, want & 255))
                    << "(" << x << ", " << y << ")";
            }
    }
}

// ---- Resize

TEST(PngImageResize, KeepsRowsAndColumnsAndMakesTheNewAreaZeroAndOpaque) {
    const Image ref = RandomImage(6, 8, 5, 4, 13);
    auto png = Load(ref);
    const auto before = AllPixels(*png);
    std::vector<uint8_t> alpha;
    // Rows are copied one after the other without gaps, 5 bytes each, so the alpha of (x, y) is at
    // y * 5 + x like the colours in before.
    for (int y = 0; y < 4; ++y) alpha.insert(alpha.end(), png->AlphaScanline(y), png->AlphaScanline(y) + 5);

    png->Resize(8, 6);
    EXPECT_EQ(png->Width(), 8);
    EXPECT_EQ(png->Height(), 6);
    EXPECT_EQ(png->Header().BytesPerRow, 24);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            // The old picture stays in the top-left corner. The rows are bottom up in memory, so a
            // taller picture has to move them and cannot simply extend the buffer.
            const bool old = x < 5 && y < 4;
            EXPECT_EQ(png->Pixels(x, y), old ? before[y * 5 + x] : 0);
            EXPECT_EQ(png->AlphaScanline(y)[x], old ? alpha[y * 5 + x] : 255);
        }

    // Width and height are now reduced one at a time, so each setter must keep the other dimension
    // and the pixels that remain.
    png->SetWidth(2);
    png->SetHeight(3);
    EXPECT_EQ(png->Width(), 2);
    EXPECT_EQ(png->Height(), 3);
    // The index still uses the original width of 5, because before was taken ahead of both
    // changes.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(png->Pixels(x, y), before[y * 5 + x]);
    // The canvas draws on the resized pixels: its context is the header's, made when it is first asked for.
    const HDC canvas = png->Canvas().Handle();
    EXPECT_EQ(canvas, png->Header().ImageDC.Get());

    // What is saved is the new size.
    const Image back = DecodePng(SaveToBytes(*png));
    EXPECT_EQ(back.width, 2u);
    EXPECT_EQ(back.height, 3u);
    // Channel 3 is alpha. Pixel (1, 2) was entry 2 * 5 + 1 = 11 of the original alpha, so that
    // plane has to be cut to the new size along with the colours.
    EXPECT_EQ(back.Sample(1, 2, 3), alpha[2 * 5 + 1]);

    // Zero, negative and 65536 are refused by their value alone, and the picture keeps its width
    // of 2.
    ExpectError<EVsPngResizeInvalid>([&] { png->Resize(0, 5); }, EPngResizeInvalidText);
    ExpectError<EVsPngResizeInvalid>([&] { png->Resize(5, -1); }, EPngResizeInvalidText);
    ExpectError<EVsPngResizeInvalid>([&] { png->Resize(65536, 1); }, EPngResizeInvalidText);
    EXPECT_EQ(png->Width(), 2);

    // A size the process cannot hold leaves the picture as it was.
    const auto kept = AllPixels(*png);
    // Both sides are within the allowed range, so this passes the size check and fails when memory
    // is requested: three bytes for each of 65535 * 65535 pixels are about 12.9 GB. The new planes
    // therefore have to be obtained before the old ones are given up.
    ExpectError<EVsPngOutOfResources>([&] { png->Resize(65535, 65535); }, EPngOutOfResourcesText);
    EXPECT_EQ(png->Width(), 2);
    EXPECT_EQ(png->Height(), 3);
    EXPECT_EQ(AllPixels(*png), kept);
    EXPECT_EQ(png->AlphaScanline(2)[1], alpha[2 * 5 + 1]);
}

TEST(PngImageResize, PaletteAndSixteenBitPlanesSurvive) {
    // Samples of 2 bits are held as 4 bits, so 9 columns end in the middle of a byte. Widening to
    // 12 must keep that half byte in place.
    auto palette = Load(RandomImage(3, 2, 9, 3, 14));
    const auto before = AllPixels(*palette);
    palette->Resize(12, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(palette->Pixels(x, y), before[y * 9 + x]);

    const Image ref = RandomImage(0, 16, 4, 4, 15);
    auto grey = Load(ref);
    // Narrower and taller in one call, so columns are cut while a row is added.
    grey->Resize(3, 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) {
            // A 16-bit sample is split over two planes: of 0x1234 the main row holds 0x12 and the
            // extra row 0x34. Both have to move together, and the low bytes of the added row are
            // zero.
            EXPECT_EQ(grey->Scanline(y)[x], ref.Sample(x, y, 0) >> 8);
            EXPECT_EQ(grey->ExtraScanline(y)[x], ref.Sample(x, y, 0) & 0xFF);
        }
    EXPECT_EQ(grey->ExtraScanline(4)[0], 0);
}

// ---- Pixels

TEST(PngImagePixels, ReadEachKind) {
    struct Case {
        const char* name;
        Image image;
        std::vector<Bytes> extra;
        std::vector<vcl::TColor> want;
    };
    // Three entries: index 0 is (10, 20, 30), index 1 is (200, 100, 50) and index 2 is (1, 2, 3).
    // A colour value has red in its lowest byte, so index 2 reads as 0x030201.
    const Bytes pal{10, 20, 30, 200, 100, 50, 1, 2, 3};
    // Grey below 8 bits is stretched to the full range: at 2 bits shade 2 is 2 * 85 = 170, or
    // 0xAA. Samples of 16 bits show their high byte, so 0x30FF reads as 0x30, and alpha has no
    // influence on the colour.
    const Case cases[] = {
        {"grey 1", Pixels(0, 1, 3, 1, {1, 0, 1}), {}, {0xFFFFFF, 0, 0xFFFFFF}},
        {"grey 2", Pixels(0, 2, 4, 1, {3, 2, 1, 0}), {}, {0xFFFFFF, 0xAAAAAA, 0x555555, 0}},
        {"grey 4", Pixels(0, 4, 2, 1, {15, 1}), {}, {0xFFFFFF, 0x111111}},
        {"grey 8", Pixels(0, 8, 2, 1, {200, 7}), {}, {0xC8C8C8, 0x070707}},
        {"grey 16", Pixels(0, 16, 2, 1, {0x1234, 0xFFFF}), {}, {0x121212, 0xFFFFFF}},
        {"grey alpha 8", Pixels(4, 8, 1, 1, {90, 3}), {}, {0x5A5A5A}},
        {"rgb 8", Pixels(2, 8, 1, 1, {1, 2, 3}), {}, {0x030201}},
        {"rgb 16", Pixels(2, 16, 1, 1, {0x1000, 0x2000, 0x30FF}), {}, {0x302010}},
        {"rgba 8", Pixels(6, 8, 1, 1, {1, 2, 3, 4}), {}, {0x030201}},
        {"palette 2", Pixels(3, 2, 3, 1, {2, 0, 1}, pal), {}, {0x030201, 0x1E140A, 0x3264C8}},
        {"palette 8", Pixels(3, 8, 2, 1, {1, 2}, pal), {}, {0x3264C8, 0x030201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto png = Load(c.image, c.extra);
        EXPECT_EQ(AllPixels(*png), c.want);
        // Width and Height are already outside, since coordinates run from 0. Reading there gives
        // 0 on all four sides and raises nothing.
        EXPECT_EQ(png->Pixels(-1, 0), 0);
        EXPECT_EQ(png->Pixels(0, -1), 0);
        EXPECT_EQ(png->Pixels(png->Width(), 0), 0);
        EXPECT_EQ(png->Pixels(0, png->Height()), 0);
    }
}

// The file with Extra put right after its header chunk (where a gamma chunk belongs).
std::unique_ptr<TVsPngImage> LoadWithAfterHeader(const Image& im, const Bytes& extra) {
    Bytes file = EncodePng(im);
    // The signature takes 8 bytes and the header chunk 25: 4 for the length, 4 for the type, 13 of
    // data and 4 for the checksum. Offset 33 is therefore the start of the second chunk.
    file.insert(file.begin() + 8 + 25, extra.begin(), extra.end());
    auto png = std::make_unique<TVsPngImage>();
    LoadFromBytes(*png, file);
    return png;
}

TEST(PngImagePixels, GammaReachesEveryColorOnce) {
    // Correcting the colours twice would take 64 to 136 and then on to about 190, so the values
    // expected below also show that the table is applied a single time.
    const Bytes gama{0, 1, 0x86, 0xA0};  // 100000: 64 -> 136, 128 -> 186
    // With the gamma chunk before the palette, the table is ready when the entries are read. A
    // palette image must be corrected in its entries and not again when a pixel is read.
    auto palette = LoadWithAfterHeader(Pixels(3, 8, 1, 1, {0}, Bytes{64, 128, 255}), Chunk("gAMA", gama));
    ASSERT_EQ(ChunkTypes(*palette), (std::vector<std::string>{"IHDR", "gAMA", "PLTE", "IDAT", "IEND"}));
    EXPECT_EQ(palette->Pixels(0, 0), vcl::TColor(RGB(136, 186, 255)));
    auto rgb = Load(Pixels(2, 8, 1, 1, {64, 128, 255}), {Chunk("gAMA", gama)});
    EXPECT_EQ(rgb->Pixels(0, 0), vcl::TColor(RGB(136, 186, 255)));
    auto grey = Load(Pixels(0, 8, 1, 1, {64}), {Chunk("gAMA", gama)});
    EXPECT_EQ(grey->Pixels(0, 0), vcl::TColor(RGB(136, 136, 136)));
}

TEST(PngImagePixels, WriteEachKindAndLeaveTheNeighbours) {
    struct Case {
        uint8_t colorType, depth;
        vcl::TColor write, read;
    };
    // Each row gives the colour written and the colour read back, which is the nearest one the
    // kind can hold. At 4 bits the shades are 17 apart, so 0x10 (16) becomes 0x11 (17). For grey
    // with alpha, a colour that has just red 0x80 is stored as grey 0x80.
    const Case cases[] = {
        {0, 1, 0xF0F0F0, 0xFFFFFF}, {0, 2, 0x565656, 0x555555}, {0, 4, 0x101010, 0x111111},
        {0, 8, 0x7F7F7F, 0x7F7F7F}, {0, 16, 0x404040, 0x404040}, {2, 8, 0x123456, 0x123456},
        {2, 16, 0x123456, 0x123456}, {4, 8, 0x000080, 0x808080}, {6, 16, 0xABCDEF, 0xABCDEF},
        {3, 8, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.colorType) << "/" << int(c.depth));
        auto png = TVsPngImage::CreateBlank(c.colorType, c.depth, 9, 2);
        const auto before = AllPixels(*png);
        png->SetPixels(4, 1, c.write);
        // Writes outside the picture, here left of it and right after the last column, are ignored
        // and raise nothing. The comparison of the whole picture below would show a stray one.
        png->SetPixels(-1, 0, c.write);
        png->SetPixels(9, 0, c.write);
        auto after = AllPixels(*png);
        EXPECT_EQ(after[9 + 4], c.read);
        // Putting the old value back at the one changed pixel lets a single comparison cover the
        // others. Below 8 bits this catches a write that spills into the pixels sharing the byte.
        after[9 + 4] = before[9 + 4];
        EXPECT_EQ(after, before);
        // Setting a colour leaves the alpha alone, so a pixel set in a new picture is still fully
        // transparent.
        if (c.colorType == 6) {
            EXPECT_EQ(png->AlphaScanline(1)[4], 0);
        }
    }
}

// ---- transparency

TEST(PngImageTransparency, ModeByKindAndTransparencyChunk) {
    const Bytes pal{0, 0, 0, 9, 9, 9, 90, 90, 90};
    struct Case {
        const char* name;
        Image image;
        std::vector<Bytes> extra;
        TVsPngTransparencyMode mode;
    };
    // A palette image counts as ptmBit when one entry is fully clear and the others opaque, as
    // with 255, 0, 255, and as ptmPartial with 0, 128. The mode comes from the chunk and not from
    // the pixels: in the first of these the only pixel uses an opaque entry. Kinds with an alpha
    // channel are ptmPartial whatever their values.
    const Case cases[] = {
        {"grey", Pixels(0, 8, 1, 1, {0}), {}, ptmNone},
        {"grey keyed", Pixels(0, 8, 1, 1, {0}), {Chunk("tRNS", Bytes{0, 0})}, ptmBit},
        {"rgb", Pixels(2, 8, 1, 1, {0, 0, 0}), {}, ptmNone},
        {"rgb keyed", Pixels(2, 8, 1, 1, {0, 0, 0}), {Chunk("tRNS", Bytes(6, 0))}, ptmBit},
        {"palette", Pixels(3, 2, 1, 1, {0}, pal), {}, ptmNone},
        {"palette one clear", Pixels(3, 2, 1, 1, {0}, pal), {Chunk("tRNS", Bytes{255, 0, 255})}, ptmBit},
        {"palette two below", Pixels(3, 2, 1, 1, {0}, pal), {Chunk("tRNS", Bytes{0, 128})}, ptmPartial},
        {"grey alpha", Pixels(4, 8, 1, 1, {0, 0}), {}, ptmPartial},
        {"rgba", Pixels(6, 8, 1, 1, {0, 0, 0, 0}), {}, ptmPartial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto png = Load(c.image, c.extra);
        EXPECT_EQ(png->TransparencyMode(), c.mode);
        EXPECT_EQ(png->Transparent(), c.mode != ptmNone);
        EXPECT_EQ(png->SupportsPartialTransparency(), c.mode == ptmPartial);
    }
}

TEST(PngImageTransparency, TransparentColorWrittenAndRead) {
    auto rgb = Load(Pixels(2, 8, 2, 1, {255, 0, 0, 0, 0, 255}));
    // The picture has no transparency chunk yet, so this adds one, and it must stand before the
    // image data.
    rgb->SetTransparentColor(vcl::clBlue);
    EXPECT_EQ(rgb->TransparencyMode(), ptmBit);
    EXPECT_EQ(rgb->TransparentColor(), vcl::clBlue);
    EXPECT_EQ(ChunkTypes(*rgb), (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));
    rgb->SetTransparentColor(vcl::clRed);  // the same chunk takes the new colour
    EXPECT_EQ(rgb->Chunks().Count(), 4u);
    TVsPngImage back;
    LoadFromBytes(back, SaveToBytes(*rgb));
    EXPECT_EQ(back.TransparentColor(), vcl::clRed);

    auto palette = Load(Pixels(3, 8, 2, 1, {0, 1}, Bytes{10, 20, 30, 40, 50, 60}));
    // The colour is that of entry 1. A palette image has no key colour in its file, so the entry
    // is marked clear, and reading the property gives the colour of that entry.
    palette->SetTransparentColor(vcl::TColor(RGB(40, 50, 60)));
    EXPECT_EQ(palette->TransparencyMode(), ptmBit);
    EXPECT_EQ(palette->TransparentColor(), vcl::TColor(RGB(40, 50, 60)));

    // These two kinds have alpha for each pixel and cannot carry a key colour as well, so the
    // request raises and is not ignored.
    for (uint8_t type : {4, 6}) {
        auto alpha = TVsPngImage::CreateBlank(type, 8, 2, 2);
        ExpectError<EVsPngTransparencyNotAllowed>([&] { alpha->SetTransparentColor(vcl::clRed); },
                                                  EPngTransparencyNotAllowedText);
    }
}

struct TGreyKeyCase {
    const char* Name;
    uint8_t Depth;
    uint8_t Grey;     // the colour asked for, RGB(Grey, Grey, Grey)
    uint16_t Sample;  // the nearest sample of the image's depth
};

class PngGreyKey : public ::testing::TestWithParam<TGreyKeyCase> {};

// The key of a grey image below 8 bits is a sample of its own depth, so that it can match its pixels.
TEST_P(PngGreyKey, IsTheNearestSampleOfTheDepth) {
    const TGreyKeyCase& c = GetParam();
    // The largest sample of the depth: 1 at one bit, 15 at four. A grey of 128 is 128 * 15 / 255,
    // about 7.5, and goes up to 8. A grey of 100 at one bit is about 0.4 and goes down to 0.
    const uint16_t max = static_cast<uint16_t>((1 << c.Depth) - 1);
    // The second pixel is the complement of the first, such as 7 next to 8. The maximum is odd, so
    // the two differ and only the first one can match the key.
    auto png = Load(Pixels(0, c.Depth, 2, 1, {c.Sample, static_cast<uint16_t>(max - c.Sample)}));
    png->SetTransparentColor(vcl::TColor(RGB(c.Grey, c.Grey, c.Grey)));
    EXPECT_EQ(png->TransparencyMode(), ptmBit);
    // The key is reported as the shade its sample shows and not as the colour asked for: sample 8
    // of 15 is 8 * 255 / 15 = 136, even when 128 was requested.
    const int shown = c.Sample * 255 / max;
    EXPECT_EQ(png->TransparentColor(), vcl::TColor(RGB(shown, shown, shown)));
    EXPECT_EQ(png->Pixels(0, 0), png->TransparentColor()) << "the key names the first pixel";
    const Bytes saved = SaveToBytes(*png);
    // Without this flag a file that has no transparency chunk would pass, because the loop would
    // then compare nothing.
    bool written = false;
    for (const RawChunk& chunk : SplitChunks(saved)) {
        if (chunk.type != "tRNS") continue;
        written = true;
        // The file stores the key in two bytes, high byte first, at its own depth: sample 8 is 0,
        // 8 and not the 8-bit shade 136.
        EXPECT_EQ(chunk.data, (Bytes{static_cast<uint8_t>(c.Sample >> 8), static_cast<uint8_t>(c.Sample)}));
    }
    EXPECT_TRUE(written);
}

INSTANTIATE_TEST_SUITE_P(Depths, PngGreyKey,
                         ::testing::Values(TGreyKeyCase{"OneBitWhite", 1, 255, 1}, TGreyKeyCase{"OneBitDark", 1, 100, 0},
                                           TGreyKeyCase{"FourBitMiddle", 4, 136, 8},
                                           TGreyKeyCase{"FourBitRoundsUp", 4, 128, 8}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PngImageTransparency, CreateAlphaTurnsTheKeyIntoAlpha) {
    // RGB with a key: opaque except where the key was, and no transparency chunk left.
    auto rgb = Load(Pixels(2, 8, 3, 1, {255, 0, 0, 0, 0, 255, 255, 0, 0}), {Chunk("tRNS", Bytes{0, 255, 0, 0, 0, 0})});
    rgb->CreateAlpha();
    EXPECT_EQ(rgb->Header().ColorType(), COLOR_RGBALPHA);
    EXPECT_EQ(rgb->TransparencyMode(), ptmPartial);
    EXPECT_EQ(rgb->Chunks().FindChunk<TChunktRNS>(), nullptr);
    // Pixels 0 and 2 had the key colour and get alpha 0, the blue one between them gets 255. Their
    // colours stay, so the saved samples below still show red with alpha 0.
    EXPECT_EQ(std::vector<uint8_t>(rgb->AlphaScanline(0), rgb->AlphaScanline(0) + 3), (std::vector<uint8_t>{0, 255, 0}));
    Image back = DecodePng(SaveToBytes(*rgb));
    EXPECT_EQ(back.colorType, 6);
    EXPECT_EQ(back.samples, (std::vector<uint16_t>{255, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0}));

    // Grey below 8 bits becomes 8-bit grey with alpha that looks the same.
    auto grey = Load(Pixels(0, 2, 4, 1, {3, 2, 1, 0}), {Chunk("tRNS", Bytes{0, 1})});
    // Taken before the conversion, since the samples themselves change while the colours they show
    // must not.
    const auto before = AllPixels(*grey);
    grey->CreateAlpha();
    EXPECT_EQ(grey->Header().ColorType(), COLOR_GRAYSCALEALPHA);
    EXPECT_EQ(grey->Header().BitDepth(), 8);
    EXPECT_EQ(AllPixels(*grey), before);
    back = DecodePng(SaveToBytes(*grey));
    EXPECT_EQ(back.colorType, 4);
    EXPECT_EQ(back.depth, 8);
    // Shades 3, 2, 1, 0 become 255, 170, 85, 0, each followed by its alpha. The key was sample 1,
    // so the third pixel alone is transparent. It has to be matched before the samples are
    // widened, because afterwards the shade is 85.
    EXPECT_EQ(back.samples, (std::vector<uint16_t>{255, 255, 170, 255, 85, 0, 0, 255}));

    // A grey image of 1 bit and without a key: one white pixel between two black ones.
    auto blankGrey = TVsPngImage::CreateBlank(0, 1, 3, 1);
    blankGrey->SetPixels(1, 0, vcl::clWhite);
    blankGrey->CreateAlpha();
    // The shades held in memory grow with the depth, from 2 entries to 256. With the old table the
    // 8-bit samples would show wrong colours.
    EXPECT_EQ(blankGrey->Chunks().FindChunk<TChunkPLTE>()->Count(), 256);
    back = DecodePng(SaveToBytes(*blankGrey));
    EXPECT_EQ(back.colorType, 4);
    // Without a key nothing was transparent, so the three alphas are all 255.
    EXPECT_EQ(back.samples, (std::vector<uint16_t>{0, 255, 255, 255, 0, 255}));

    // Palette images keep their values and get one for every palette entry.
    auto palette = Load(Pixels(3, 8, 3, 1, {0, 1, 2}, Bytes(9, 7)), {Chunk("tRNS", Bytes{0})});
    palette->CreateAlpha();
    const TChunktRNS* trns = palette->Chunks().FindChunk<TChunktRNS>();
    ASSERT_NE(trns, nullptr);
    EXPECT_EQ(trns->DataSize(), 3u);
    // The values are now 0, 255, 255, a pattern that a load would classify as ptmBit. After
    // CreateAlpha the chunk has to count as per-entry alpha nevertheless, so that the mode is
    // ptmPartial.
    EXPECT_FALSE(trns->BitTransparency());
    EXPECT_EQ(palette->TransparencyMode(), ptmPartial);
    const auto chunks = SplitChunks(SaveToBytes(*palette));
    const auto saved = std::find_if(chunks.begin(), chunks.end(), [](const RawChunk& c) { return c.type == "tRNS"; });
    ASSERT_NE(saved, chunks.end());
    // All three values are written, with 255 for the two entries that had none. The trailing
    // opaque ones are not cut off.
    EXPECT_EQ(saved->data, (Bytes{0, 255, 255}));

    // No transparency chunk exists here, so one is made with a value for each of the 16 palette
    // entries. It has to come after the palette and before the image data.
    auto blank = TVsPngImage::CreateBlank(3, 4, 2, 2);
    blank->CreateAlpha();
    EXPECT_EQ(blank->Chunks().FindChunk<TChunktRNS>()->DataSize(), 16u);
    EXPECT_EQ(ChunkTypes(*blank), (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));

    auto rgba = TVsPngImage::CreateBlank(6, 8, 2, 2);
    // The picture has alpha already and the call must leave it as it is: the new picture stays at
    // 0 and is not reset to opaque.
    rgba->CreateAlpha();
    EXPECT_EQ(rgba->AlphaScanline(0)[0], 0);
}

TEST(PngImageTransparency, RemoveTransparency) {
    auto rgba = Load(RandomImage(6, 8, 3, 3, 16));
    const auto before = AllPixels(*rgba);
    rgba->RemoveTransparency();
    EXPECT_EQ(rgba->Header().ColorType(), COLOR_RGB);
    EXPECT_EQ(rgba->AlphaScanline(0), nullptr);
    EXPECT_EQ(rgba->TransparencyMode(), ptmNone);
    // The colours are kept as stored. They are not blended with a background, so pixels that were
    // see-through now show whatever colour they had.
    EXPECT_EQ(AllPixels(*rgba), before);
    EXPECT_EQ(DecodePng(SaveToBytes(*rgba)).colorType, 2);

    auto greyAlpha = Load(RandomImage(4, 16, 3, 3, 17));
    greyAlpha->RemoveTransparency();
    EXPECT_EQ(greyAlpha->Header().ColorType(), COLOR_GRAYSCALE);
    EXPECT_EQ(DecodePng(SaveToBytes(*greyAlpha)).colorType, 0);

    auto palette = Load(Pixels(3, 8, 1, 1, {0}, Bytes{1, 2, 3}), {Chunk("tRNS", Bytes{0})});
    // A palette image has its transparency in the chunk alone, so the whole chunk goes and the
    // colour type stays the same.
    palette->RemoveTransparency();
    EXPECT_EQ(palette->Chunks().FindChunk<TChunktRNS>(), nullptr);
    EXPECT_EQ(palette->TransparencyMode(), ptmNone);

    // A key colour is left in place: the call takes away alpha planes and palette alpha, so an RGB
    // picture with a key still has its chunk and its mode afterwards.
    auto keyed = Load(Pixels(2, 8, 1, 1, {0, 0, 0}), {Chunk("tRNS", Bytes(6, 0))});
    keyed->RemoveTransparency();
    EXPECT_NE(keyed->Chunks().FindChunk<TChunktRNS>(), nullptr);
    EXPECT_EQ(keyed->TransparencyMode(), ptmBit);
}

// ---- text chunks

TEST(PngImageText, AddedBeforeTheEndAndKeptThroughASave) {
    auto png = Load(RandomImage(2, 8, 3, 3, 18));
    png->AddtEXt("Title", "Torvel");
    std::string longText;
    // Because 7 and 26 share no factor, the text runs through the whole alphabet and repeats after
    // 26 characters: a, h, o and so on. Repetition over 300 characters gives the compressor
    // something to shorten.
    for (int i = 0; i < 300; ++i) longText += char('a' + i * 7 % 26);
    png->AddzTXt("Comment", longText);
    EXPECT_EQ(ChunkTypes(*png), (std::vector<std::string>{"IHDR", "IDAT", "tEXt", "zTXt", "IEND"}));

    TVsPngImage back;
    LoadFromBytes(back, SaveToBytes(*png));
    // Items 0 and 1 are the header and the image data, so the texts are at 2 and 3 in the order
    // they were added. The casts also check that each chunk came back as its own class.
    const auto* text = dynamic_cast<const TChunktEXt*>(back.Chunks().Item(2));
    const auto* ztxt = dynamic_cast<const TChunkzTXt*>(back.Chunks().Item(3));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(ztxt, nullptr);
    EXPECT_EQ(text->Keyword(), "Title");
    EXPECT_EQ(text->Text(), "Torvel");
    EXPECT_EQ(ztxt->Keyword(), "Comment");
    EXPECT_EQ(ztxt->Text(), longText);
}

}  // namespace

namespace {

// Every valid corpus file opens through the picture system, and pictures without per-pixel
// alpha become bitmaps that show exactly the picture's pixels.
TEST(PngImageCorpus, ValidFilesOpenThroughThePictureAndConvertToBitmaps) {
    const std::wstring folder = testsupport::TestDataDir() + L"\\pngsuite\\";
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*.png").c_str(), &found);
    // Stops the test at once when the folder is missing or has no matching file, since found would
    // hold nothing usable.
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int files = 0, converted = 0;
    do {
        const std::wstring name = found.cFileName;
        // The files of this public test set whose names begin with x are broken on purpose. In a
        // do-while loop continue still evaluates the condition, so the search moves on to the next
        // file.
        if (name[0] == L'x') continue;
        SCOPED_TRACE(rtl::WideToUtf8(name));
        ++files;
        vcl::TPicture picture;
        picture.LoadFromFile(folder + name);
        auto* png = dynamic_cast<TVsPngImage*>(picture.Graphic());
        ASSERT_NE(png, nullptr);
        ASSERT_GT(png->Width(), 0);
        // A bitmap made from such a picture holds colours weighted by alpha, which differ from the
        // picture's own pixels, so it has only to open.
        if (png->TransparencyMode() == ptmPartial) continue;
        vcl::TBitmap bmp;
        bmp.Assign(png);
        EXPECT_EQ(bmp.Transparent(), png->TransparencyMode() == ptmBit);
        EXPECT_EQ(AllPixels(bmp), AllPixels(*png));
        ++converted;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // The counts keep the test from passing when most of the files are absent or are skipped by
    // one of the two continue lines.
    EXPECT_GT(files, 100);
    EXPECT_GT(converted, 80);
}

}  // namespace

namespace {

// Whatever a failed load leaves in the list, every operation of the picture either works or
// raises one of the system's exceptions; none may crash.
TEST(PngImageHostile, EveryOperationOnWhatATruncatedLoadLeaves) {
    const Bytes gama{0, 1, 0x86, 0xA0};
    // One source for each of the five colour types, with key or palette transparency, gamma and
    // text where the type allows it, so that the cuts fall into many kinds of chunk.
    const std::pair<Image, std::vector<Bytes>> sources[] = {
        {RandomImage(3, 2, 5, 4, 20), {Chunk("tRNS", Bytes{0, 100})}},
        {RandomImage(0, 2, 5, 4, 21), {Chunk("tRNS", Bytes{0, 1})}},
        {RandomImage(2, 8, 5, 4, 22), {Chunk("gAMA", gama), Chunk("tEXt", Bytes{'k', 0, 'v'})}},
        {RandomImage(6, 16, 5, 4, 23), {}},
        {RandomImage(4, 8, 5, 4, 24), {}},
    };
    for (const auto& [image, extra] : sources) {
        EncodeOptions opt;
        opt.extraChunks = extra;
        const Bytes file = EncodePng(image, opt);
        // The first cut leaves just the 8 signature bytes, and each following one adds a single
        // byte. The loop includes the full size, so the last round runs on a complete file.
        for (size_t cut = 8; cut <= file.size(); ++cut) {
            SCOPED_TRACE(::testing::Message() << int(image.colorType) << "/" << int(image.depth) << " cut " << cut);
            TVsPngImage png;
            bool loaded = true;
            try {
                LoadFromBytes(png, Bytes(file.begin(), file.begin() + std::ptrdiff_t(cut)));
            } catch (const rtl::Exception&) {
                loaded = false;
            }
            // Only the whole file is a picture: every cut lacks at least the end chunk.
            EXPECT_EQ(loaded, cut == file.size());
            // The order matters, because the lambdas share one picture and each works on what
            // those before it left. Pixels are read again after Resize and CreateAlpha, and the
            // second save follows RemoveTransparency, so a half-changed picture is used once more.
            const std::pair<const char*, std::function<void()>> operations[] = {
                {"pixels", [&] { AllPixels(png); }},
                {"set a pixel", [&] { png.SetPixels(1, 1, vcl::clRed); }},
                {"transparency mode", [&] { png.TransparencyMode(); }},
                {"set the transparent colour", [&] { png.SetTransparentColor(vcl::clBlue); }},
                {"transparent colour", [&] { png.TransparentColor(); }},
                {"to a bitmap",
                 [&] {
                     vcl::TBitmap bmp;
                     bmp.Assign(&png);
                 }},
                {"copy and save",
                 [&] {
                     TVsPngImage copy;
                     // Copying has to cope with a list that lacks the palette, the image data or
                     // the end chunk, and the copy is then saved as well.
                     copy.Assign(&png);
                     SaveToBytes(copy);
                 }},
                {"save", [&] { SaveToBytes(png); }},
                {"add text", [&] { png.AddtEXt("a", "b"); }},
                {"resize", [&] { png.Resize(7, 3); }},
                {"create alpha", [&] { png.CreateAlpha(); }},
                {"pixels again", [&] { AllPixels(png); }},
                {"remove transparency", [&] { png.RemoveTransparency(); }},
                {"save again", [&] { SaveToBytes(png); }},
                {"draw",
                 [&] {
                     vcl::TBitmap bmp;
                     bmp.SetSize(9, 9);
                     // Three ways of drawing are tried: stretched, at the picture's own size, and
                     // by its stored pixel dimensions. If one raises, the ones after it in this
                     // lambda are not reached in that round.
                     bmp.Canvas().StretchDraw(RECT{0, 0, 9, 9}, png);
                     bmp.Canvas().Draw(1, 2, png);
                     png.DrawUsingPixelInformation(bmp.Canvas(), POINT{0, 0});
                 }},
                {"to 32-bit bitmaps",
                 [&] {
                     gr32::TBitmap32 b32;
                     png.GetBitmap32(b32);
                     vcl::TBitmap bmp;
                     png.GetBitmap32(bmp);
                 }},
            };
            for (const auto& [name, operation] : operations) {
                // Each operation has its own try block, so one that raises does not keep the later
                // ones from running. The library's own exception is an accepted answer, while
                // another standard exception is recorded with the operation's name and the loop
                // goes on.
                try {
                    operation();
                } catch (const rtl::Exception&) {
                } catch (const std::exception& e) {
                    ADD_FAILURE() << name << ": not one of the system's exceptions: " << e.what();
                }
            }
        }
    }
}

}  // namespace
