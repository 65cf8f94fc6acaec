// The GIF picture class: saving and its version, the screen and setting limits, drawing and its
// re-entry, composition after each disposal and without graphic control (as the renderer plays it),
// in any order and after edits, with and without dithering (and over ten thousand frames, and on a
// screen too large to hold), assignment and its event handlers, the clipboard and the picture system.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "images/gif/uVsGIFImage.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/Picture.h"
#include "tests/images/support/GifDrivenClock.h"
#include "tests/images/support/GifPictureFixture.h"
#include "tests/images/support/PngSurface.h"
#include "tests/support/ExpectError.h"
#include "tests/support/TestPaths.h"

using namespace giftest;

namespace {

std::string Signature(TVsGIFImage& image) {
    const Bytes b = SaveGif(image);
    return std::string(b.begin(), b.begin() + 6);
}

TEST(GifPictureSave, EmptyRefusesAndTheVersionFollowsTheFrames) {
    TVsGIFImage image;
    EXPECT_TRUE(image.Transparent()) << "a new picture is transparent";
    testsupport::ExpectError<EVsGIFException>([&] { SaveGif(image); }, L"Cannot save empty GIF");
    TVsGIFFrame& f = AddFrame(image, 0, 0, 2, 1, {0, 1}, {kRed, kGreen});
    image.SetAspectRatio(33);
    EXPECT_TRUE(image.Modified());
    EXPECT_EQ(Signature(image), "GIF87a") << "the header's own features do not count";
    EXPECT_FALSE(image.Modified());
    Control(f, dmNone);
    EXPECT_EQ(Signature(image), "GIF89a");
}

TEST(GifPictureSettings, ScreenSpeedAndBitsStayInTheirLimits) {
    TVsGIFImage image;
    image.SetWidth(70000);
    EXPECT_EQ(image.Width(), 0);
    AddFrame(image, 30, 0, 10, 1, {}, {kRed});
    image.SetWidth(10);
    EXPECT_EQ(image.Width(), 40) << "the screen covers every frame";
    image.SetWidth(70000);
    EXPECT_EQ(image.Width(), 40);
    image.SetWidth(100);
    EXPECT_EQ(image.Width(), 100);

    image.SetAnimationSpeed(-5);
    EXPECT_EQ(image.AnimationSpeed(), 0);
    image.SetAnimationSpeed(5000);
    EXPECT_EQ(image.AnimationSpeed(), 1000);
    for (int bits : {2, 9})
        testsupport::ExpectError<EVsGIFException>([&] { image.SetReductionBits(bits); },
                                                  L"Invalid Bits Per Pixel value");
    for (int bits : {3, 8}) {
        image.SetReductionBits(bits);
        EXPECT_EQ(image.ReductionBits(), bits);
    }
}

TEST(GifPictureEquality, OnlyThePictureItself) {
    TVsGIFImage a, b;
    AddFrame(a, 0, 0, 1, 1, {0}, {kRed});
    AddFrame(b, 0, 0, 1, 1, {0}, {kRed});
    EXPECT_FALSE(a.Equals(&b));
    EXPECT_TRUE(a.Equals(&a));
}

// Draws the picture into a rectangle of the surface.
void DrawOn(TVsGIFImage& image, pngtest::Surface& s, const RECT& r) { s.Canvas().StretchDraw(r, image); }

// Other test programs use the system's clipboard too: it is opened once, when it is free, for a whole
// exchange.
bool OpenWhenFree(std::optional<vcl::TClipboard>& aClipboard) {
    for (int attempt = 0; attempt < 5000 && !aClipboard; ++attempt) {
        try {
            aClipboard.emplace();
        } catch (const rtl::EOSError&) {
            SwitchToThread();
        }
    }
    return aClipboard.has_value();
}

// The colours of a platform bitmap's pixels, row by row.
std::vector<vcl::TColor> Colours(vcl::TBitmap& b) {
    std::vector<vcl::TColor> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out.push_back(b.Canvas().Pixel(x, y));
    return out;
}

TEST(GifPictureDraw, AFrameOverTheBackgroundAndNothingWhileDrawing) {
    // A 2 x 1 frame, its second pixel transparent, on a 4 x 1 screen.
    TVsGIFImage image;
    image.SetWidth(4);
    TVsGIFFrame& f = AddFrame(image, 0, 0, 2, 1, {0, 1}, {kRed, kGreen});
    Control(f, dmNone, 1);
    pngtest::Surface s(4, 1);
    s.Fill(0xFF404040);
    DrawOn(image, s, RECT{0, 0, 4, 1});
    auto row = [&s] {
        std::vector<uint32_t> out;
        for (int x = 0; x < 4; ++x) out.push_back(s.At(x, 0) & 0xFFFFFF);
        return out;
    };
    EXPECT_EQ(row(), (std::vector<uint32_t>{0xFF0000, 0x404040, 0x404040, 0x404040})) << "the canvas shows through";

    // Not transparent: the screen is filled with the background colour and the frame drawn opaque.
    image.SetTransparent(false);
    image.SetDrawBackgroundColor(kBlue);
    DrawOn(image, s, RECT{0, 0, 4, 1});
    EXPECT_EQ(row(), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF}));

    // The frame's rendering reports progress; a draw made from there draws nothing.
    pngtest::Surface inner(4, 1);
    inner.Fill(0xFF404040);
    struct Reentry {
        TVsGIFImage* image;
        pngtest::Surface* inner;
        int calls = 0;
        void Progress(rtl::TPersistent*, vcl::TProgressStage, uint8_t, bool, const RECT&, const std::wstring&) {
            ++calls;
            DrawOn(*image, *inner, RECT{0, 0, 4, 1});
        }
    } reentry{&image, &inner};
    image.OnProgress = rtl::MakeMethod<&Reentry::Progress>(&reentry);
    f.SetPixels(0, 0, 1);  // a new rendering is due
    DrawOn(image, s, RECT{0, 0, 4, 1});
    EXPECT_GT(reentry.calls, 0);
    EXPECT_EQ(inner.At(0, 0) & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(row()[0], 0x00FF00u) << "the outer draw went on";
}

// Three frames on a 4 x 1 screen: 0 fills it red, 1 puts green on its middle two pixels with the
// disposal given, 2 puts blue on the last pixel.
std::vector<uint32_t> AfterThirdFrame(int disposal, bool platform) {
    TVsGIFImage image;
    Control(AddFrame(image, 0, 0, 4, 1, {0, 0, 0, 0}, {kRed}), dmNone);
    Control(AddFrame(image, 1, 0, 2, 1, {0, 0}, {kGreen}), disposal);
    AddFrame(image, 3, 0, 1, 1, {0}, {kBlue});
    gr32::TBitmap32 b;
    if (!platform) {
        EXPECT_TRUE(image.GetBitmap32(2, b));
        return Pixels(b);
    }
    vcl::TBitmap target;
    EXPECT_TRUE(image.GetBitmap32(2, target));
    return Pixels(target);
}

TEST(GifPictureComposition, WhatEachDisposalLeavesUnderTheNextFrame) {
    const uint32_t r = Opaque(kRed), g = Opaque(kGreen), b = Opaque(kBlue);
    for (bool platform : {false, true}) {
        SCOPED_TRACE(platform ? "platform bitmap" : "32-bit bitmap");
        EXPECT_EQ(AfterThirdFrame(dmNoDisposal, platform), (std::vector<uint32_t>{r, g, g, b}));
        EXPECT_EQ(AfterThirdFrame(dmPrevious, platform), (std::vector<uint32_t>{r, r, r, b})) << "frames 0 and 2 only";
        EXPECT_EQ(AfterThirdFrame(dmBackground, platform), (std::vector<uint32_t>{r, Clear, Clear, b}))
            << "frame 1's rectangle transparent black";
        EXPECT_EQ(AfterThirdFrame(5, platform), (std::vector<uint32_t>{r, g, g, b})) << "an undefined disposal keeps it";
    }
    TVsGIFImage empty;
    gr32::TBitmap32 untouched;
    EXPECT_FALSE(empty.GetBitmap32(0, untouched));
    TVsGIFImage one;
    AddFrame(one, 0, 0, 1, 1, {0}, {kRed});
    EXPECT_THROW(one.GetBitmap32(1, untouched), rtl::EListError);
}

TEST(GifPictureComposition, RestoringPreviousAfterAClearedFrameRestoresTheClearing) {
    // Frame 1 is cleared (dmBackground) and frame 2 restored (dmPrevious): what lay under frame 2
    // was frame 0 with frame 1's rectangle cleared, not frame 1.
    TVsGIFImage image;
    Control(AddFrame(image, 0, 0, 3, 1, {0, 0, 0}, {kRed}), dmNone);
    Control(AddFrame(image, 0, 0, 2, 1, {0, 0}, {kGreen}), dmBackground);
    Control(AddFrame(image, 1, 0, 2, 1, {0, 0}, {kBlue}), dmPrevious);
    AddFrame(image, 2, 0, 1, 1, {0}, {kGreen});
    gr32::TBitmap32 b;
    ASSERT_TRUE(image.GetBitmap32(3, b));
    EXPECT_EQ(Pixels(b), (std::vector<uint32_t>{Clear, Clear, Opaque(kGreen)}));
}

TEST(GifPictureComposition, TenThousandFramesComposeWithoutDeepCalls) {
    // Every disposal that refers to an earlier frame, round and round; each frame a pixel of its own.
    TVsGIFImage image;
    image.GlobalColorMap().Add(kRed);
    image.GlobalColorMap().Add(kGreen);
    const int n = 10000;
    image.SetWidth(n);
    image.SetHeight(1);
    const int disposals[] = {dmNone, dmPrevious, dmNoDisposal, dmBackground};
    for (int i = 0; i < n; ++i) Control(AddFrame(image, i, 0, 1, 1, {uint8_t(i % 2)}), disposals[i % 4]);
    Loaded loaded = LoadGif(SaveGif(image));
    ASSERT_EQ(loaded.image->Images().Count(), n);
    gr32::TBitmap32 b;
    ASSERT_TRUE(loaded.image->GetBitmap32(n - 1, b));
    const std::vector<uint32_t> p = Pixels(b);
    // Frames with dmNone or dmNoDisposal stay (0, 2, 4, ...); dmPrevious and dmBackground ones
    // (1, 3, ...) leave nothing; the last frame is drawn.
    for (int i : {0, 1, 2, 3, 4, n - 2, n - 1})
        EXPECT_EQ(p[size_t(i)], i % 2 == 0 ? Opaque(kRed) : i == n - 1 ? Opaque(kGreen) : Clear) << i;
}

TEST(GifPictureComposition, AFrameWithoutGraphicControlStaysUnderTheNextAsThePlaybackShowsIt) {
    // Two frames of a GIF87a file: neither has a graphic control block.
    DrivenClock clock;
    DrivenImage image(clock);
    AddFrame(image, 0, 0, 2, 1, {0, 0}, {kRed});
    AddFrame(image, 1, 0, 1, 1, {0}, {kGreen});
    gr32::TBitmap32 b;
    ASSERT_TRUE(image.GetBitmap32(1, b));
    EXPECT_EQ(Pixels(b), (std::vector<uint32_t>{Opaque(kRed), Opaque(kGreen)}));
    vcl::TBitmap platform;
    ASSERT_TRUE(image.GetBitmap32(1, platform));
    EXPECT_EQ(Pixels(platform), Pixels(b));
    const std::vector<std::vector<uint32_t>> played = PlayedScreens(image, clock);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1], ShownScreen(image, 1));
}

struct DitheringCase {
    const char* name;
    TVsGIFDithering dithering;
    bool platform;
    friend void PrintTo(const DitheringCase& c, std::ostream* os) { *os << c.name; }
};

class GifPictureDithering : public ::testing::TestWithParam<DitheringCase> {};

TEST_P(GifPictureDithering, TheCompositionShowsTheColourMapsColours) {
    // Dithering is for drawing on palette devices; the 32-bit pixels keep the colours of the map.
    TVsGIFImage image;
    image.SetDithering(GetParam().dithering);
    Control(AddFrame(image, 0, 0, 3, 1, {0, 1, 2}, {kRed, kGreen, 0x336699}), dmNone, 2);
    const std::vector<uint32_t> want{Opaque(kRed), Opaque(kGreen), Clear};
    if (GetParam().platform) {
        vcl::TBitmap composed, frame;
        ASSERT_TRUE(image.GetBitmap32(0, composed));
        ASSERT_TRUE(image.Images().Frames(0)->GetBitmap32(frame));
        EXPECT_EQ(Pixels(composed), want);
        EXPECT_EQ(Pixels(frame), want);
    } else {
        gr32::TBitmap32 composed, frame;
        ASSERT_TRUE(image.GetBitmap32(0, composed));
        ASSERT_TRUE(image.Images().Frames(0)->GetBitmap32(frame));
        EXPECT_EQ(Pixels(composed), want);
        EXPECT_EQ(Pixels(frame), want);
    }
}

const DitheringCase ditheringCases[] = {
    {"Off32BitBitmap", gdDisabled, false},
    {"On32BitBitmap", gdEnabled, false},
    {"OffPlatformBitmap", gdDisabled, true},
    {"OnPlatformBitmap", gdEnabled, true},
};

INSTANTIATE_TEST_SUITE_P(Table, GifPictureDithering, ::testing::ValuesIn(ditheringCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifPictureComposition, AChangeMadeAfterAComposingIsSeenByTheNext) {
    TVsGIFImage image;
    TVsGIFFrame& first = AddFrame(image, 0, 0, 2, 1, {0, 0}, {kRed, kGreen});
    TVsGIFFrame& second = AddFrame(image, 1, 0, 1, 1, {1}, {kRed, kGreen});
    gr32::TBitmap32 b;
    ASSERT_TRUE(image.GetBitmap32(1, b));
    EXPECT_EQ(Pixels(b), (std::vector<uint32_t>{Opaque(kRed), Opaque(kGreen)}));
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<uint32_t> want;
    } changes[] = {
        {"a pixel of the frame under it", [&] { first.SetPixels(0, 0, 1); }, {Opaque(kGreen), Opaque(kGreen)}},
        {"an index written in place", [&] { first.Data()[0] = 0; }, {Opaque(kRed), Opaque(kGreen)}},
        {"its disposal", [&] { Control(first, dmBackground); }, {Clear, Opaque(kGreen)}},
        {"a colour of its map", [&] { second.ColorMap().SetColor(1, kBlue); }, {Clear, Opaque(kBlue)}},
        {"its transparency", [&] { Control(second, dmNone, 1); }, {Clear, Clear}},
        {"the frames' order", [&] { image.Images().Exchange(0, 1); }, {Opaque(kRed), Opaque(kRed)}},
    };
    for (const auto& c : changes) {
        c.change();
        ASSERT_TRUE(image.GetBitmap32(1, b));
        EXPECT_EQ(Pixels(b), c.want) << c.what;
    }
}

TEST(GifPictureComposition, AScreenTooLargeToHoldFailsWithThePicturesError) {
    WarnedImage image;
    AddFrame(image, 0, 0, 1, 1, {0}, {kRed});
    image.SetWidth(65535);
    image.SetHeight(65535);
    gr32::TBitmap32 b;
    vcl::TBitmap platform;
    testsupport::ExpectError<EVsGIFOutOfMemory>([&] { image.GetBitmap32(0, b); }, sOutOfMemory);
    testsupport::ExpectError<EVsGIFOutOfMemory>([&] { image.GetBitmap32(0, platform); }, sOutOfMemory);
    testsupport::ExpectError<EVsGIFOutOfMemory>([&] { image.GetBitmap(); }, sOutOfMemory);
    // Drawing needs no buffer of the screen's size.
    pngtest::Surface s(2, 2);
    s.Fill(0);
    DrawOn(image, s, RECT{0, 0, 65535, 65535});
    EXPECT_EQ(s.At(0, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST(GifPictureAssign, CopiesTheSettingsAndKeepsItsOwnHandlersAndBits) {
    struct Log {
        std::vector<std::wstring> warnings;
        int progress = 0;
        void Warn(const void*, TVsGIFSeverity, const std::wstring& m) { warnings.push_back(m); }
        void Progress(rtl::TPersistent*, vcl::TProgressStage, uint8_t, bool, const RECT&, const std::wstring&) {
            ++progress;
        }
    } mine, theirs;
    TVsGIFImage source;
    AddFrame(source, 0, 0, 2, 1, {0, 1}, {kRed, kGreen});
    source.SetTransparent(false);
    source.SetAnimationSpeed(250);
    source.SetAnimate(true);
    source.SetColorReduction(rmNetscape);
    source.SetDitherMode(dmBurkes);
    source.SetReductionBits(4);
    source.OnWarning = rtl::MakeMethod<&Log::Warn>(&theirs);
    source.OnProgress = rtl::MakeMethod<&Log::Progress>(&theirs);
    TVsGIFImage target;
    target.OnWarning = rtl::MakeMethod<&Log::Warn>(&mine);
    target.OnProgress = rtl::MakeMethod<&Log::Progress>(&mine);
    target.Assign(&source);
    EXPECT_GT(theirs.progress, 0) << "the copy reports to the source's handler";
    EXPECT_EQ(target.Images().Count(), 1);
    EXPECT_FALSE(target.Transparent());
    EXPECT_EQ(target.AnimationSpeed(), 250);
    EXPECT_TRUE(target.Animate());
    EXPECT_EQ(target.ColorReduction(), rmNetscape);
    EXPECT_EQ(target.DitherMode(), dmBurkes);
    EXPECT_EQ(target.ReductionBits(), 8) << "its own";
    EXPECT_TRUE(target.OnWarning == rtl::MakeMethod<&Log::Warn>(&mine));
    EXPECT_TRUE(target.OnProgress == rtl::MakeMethod<&Log::Progress>(&mine));
    const int before = theirs.progress;
    target.Images().Frames(0)->SetLeft(5);  // the screen grows and warns
    SaveGif(target);
    EXPECT_EQ(mine.warnings, std::vector<std::wstring>{L"Image exceeds Logical Screen size"});
    EXPECT_TRUE(theirs.warnings.empty());
    EXPECT_EQ(theirs.progress, before);
}

TEST(GifPictureAssign, FromABitmapAndToOne) {
    auto bitmap = SolidBitmap(3, 2, kBlue);
    TVsGIFImage image;
    image.Assign(bitmap.get());
    ASSERT_EQ(image.Images().Count(), 1);
    EXPECT_EQ(image.Width(), 3);
    gr32::TBitmap32 b;
    ASSERT_TRUE(image.GetBitmap32(0, b));
    EXPECT_EQ(Pixels(b), std::vector<uint32_t>(6, Opaque(kBlue)));
    vcl::TBitmap back;
    back.Assign(&image);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(back.Canvas().Pixel(2, 1), kBlue);
    testsupport::ExpectError<EVsGIFException>([&] { image.Add(&image.GlobalColorMap()); },
                                          L"Object type not supported for operation");
}

// The picture's bitmap is its first frame on the screen: where the frame does not reach or is
// transparent, what a new bitmap holds (black), or for a transparent frame the background colour.
TEST(GifPictureBitmap, TheFirstFrameOnTheScreenWithTheBackgroundWhereItIsTransparent) {
    constexpr vcl::TColor k = 0x000000, r = kRed, b = kBlue;
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        TVsGIFImage image;
        image.SetWidth(4);
        image.SetHeight(3);
        image.SetDrawBackgroundColor(kBlue);
        TVsGIFFrame& f = AddFrame(image, 1, 1, 2, 2, {0, 0, 0, 1}, {kRed, kGreen});
        if (transparent) Control(f, dmNone, 1);
        vcl::TBitmap* bitmap = image.GetBitmap();
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->Width(), 4);
        ASSERT_EQ(bitmap->Height(), 3);
        const vcl::TColor out = transparent ? b : k, last = transparent ? b : kGreen;
        EXPECT_EQ(Colours(*bitmap), (std::vector<vcl::TColor>{out, out, out, out,  //
                                                               out, r, r, out,      //
                                                               out, r, last, out}));
    }
}

TEST(GifPictureAdd, TakesEveryFrameOfAPictureItselfIncludedAndAGraphicAsOneFrame) {
    TVsGIFImage source;
    AddFrame(source, 0, 0, 2, 1, {0, 1}, {kRed, kGreen});
    AddFrame(source, 1, 0, 1, 1, {0}, {kBlue});
    TVsGIFImage image;
    TVsGIFFrame* last = image.Add(&source);
    ASSERT_EQ(image.Images().Count(), 2);
    EXPECT_EQ(last, image.Images().Frames(1));
    EXPECT_EQ(FrameIndices(*image.Images().Frames(0)), (Bytes{0, 1}));
    EXPECT_EQ(image.Images().Frames(1)->Left(), 1);
    // Its own frames are counted before it adds them: twice as many, not without end.
    image.Add(&image);
    ASSERT_EQ(image.Images().Count(), 4);
    EXPECT_EQ(FrameIndices(*image.Images().Frames(2)), (Bytes{0, 1}));

    auto bitmap = SolidBitmap(3, 1, kGreen);
    TVsGIFFrame* added = image.Add(bitmap.get());
    ASSERT_EQ(image.Images().Count(), 5);
    EXPECT_EQ(added, image.Images().Frames(4));
    gr32::TBitmap32 frame;
    ASSERT_TRUE(added->GetBitmap32(frame));
    EXPECT_EQ(Pixels(frame), std::vector<uint32_t>(3, Opaque(kGreen)));
    TVsGIFFrame* copy = image.Add(image.Images().Frames(0));
    ASSERT_EQ(image.Images().Count(), 6) << "a frame gives one copy";
    EXPECT_EQ(FrameIndices(*copy), (Bytes{0, 1}));
}

// A picture and a clipboard hand over the graphic they hold; a bitmap on the clipboard becomes a frame.
TEST(GifPictureAssign, FromAPictureTheClipboardsBitmapAndNothingElse) {
    auto red = SolidBitmap(2, 2, kRed);
    vcl::TBitmap& bitmap = *red;
    auto isRed = [](TVsGIFImage& image) {
        gr32::TBitmap32 b;
        return image.Images().Count() == 1 && image.GetBitmap32(0, b) && Pixels(b) == std::vector<uint32_t>(4, Opaque(kRed));
    };
    vcl::TPicture picture;
    picture.Assign(&bitmap);
    TVsGIFImage image;
    image.Assign(&picture);
    EXPECT_TRUE(isRed(image)) << "from a picture";

    // What a frame cannot be made from is refused, and the picture is left empty.
    EXPECT_THROW(image.Assign(&image.GlobalColorMap()), rtl::EConvertError);
    EXPECT_TRUE(image.Empty());

    // The system's bitmap format handed over directly, and on a clipboard that holds nothing else.
    uint16_t format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    bitmap.SaveToClipboardFormat(format, data, palette);
    ASSERT_EQ(format, CF_BITMAP);
    rtl::UniqueGdiObject handle(data);
    rtl::UniquePalette ownPalette(palette);
    image.LoadFromClipboardFormat(format, handle.Get(), palette);
    EXPECT_TRUE(isRed(image)) << "from the bitmap's clipboard format";

    std::optional<vcl::TClipboard> clipboard;
    ASSERT_TRUE(OpenWhenFree(clipboard)) << "the clipboard stayed busy";
    clipboard->Assign(bitmap);
    ASSERT_TRUE(vcl::TClipboard::HasFormat(CF_BITMAP));
    ASSERT_FALSE(vcl::TClipboard::HasFormat(CF_GIF()));
    TVsGIFImage pasted;
    pasted.Assign(&*clipboard);
    EXPECT_TRUE(isRed(pasted)) << "from the clipboard";
    clipboard->Clear();
    EXPECT_THROW(pasted.Assign(&*clipboard), rtl::EConvertError) << "a clipboard without a picture";
}

// A progress handler that aborts the rendering: no bitmap, and the next asking renders it whole.
TEST(GifPictureProgress, ARenderingAbortedByItsHandlerLeavesNoBitmap) {
    struct TAbort {
        bool abort = true;
        std::vector<vcl::TProgressStage> stages;
        void Progress(rtl::TPersistent*, vcl::TProgressStage Stage, uint8_t, bool, const RECT&, const std::wstring& Msg) {
            if (Msg != L"Rendering") return;
            stages.push_back(Stage);
            if (abort && Stage == vcl::psRunning) throw rtl::EAbort(L"");
        }
    } handler;
    TVsGIFImage image;
    TVsGIFFrame& f = AddFrame(image, 0, 0, 3, 64, Bytes(3 * 64, 1), {kRed, kGreen});
    image.OnProgress = rtl::MakeMethod<&TAbort::Progress>(&handler);
    EXPECT_EQ(f.Bitmap(), nullptr);
    EXPECT_FALSE(f.HasBitmap());
    EXPECT_EQ(handler.stages, (std::vector<vcl::TProgressStage>{vcl::psStarting, vcl::psRunning, vcl::psEnding}));
    handler.abort = false;
    ASSERT_NE(f.Bitmap(), nullptr);
    EXPECT_EQ(f.Bitmap()->Height(), 64);
    EXPECT_EQ(f.Bitmap()->Canvas().Pixel(2, 63), kGreen);
}

// Frames and extensions moved, inserted and put in another's place: what is composed and written
// follows the new order, also after a composition of the old one.
TEST(GifPictureLists, FramesAndExtensionsReorderedInsertedAndReplaced) {
    TVsGIFImage image;
    TVsGIFFrame* red = &AddFrame(image, 0, 0, 1, 1, {0}, {kRed});
    TVsGIFFrame* green = &AddFrame(image, 0, 0, 1, 1, {0}, {kGreen});
    TVsGIFFrame* blue = &AddFrame(image, 0, 0, 1, 1, {0}, {kBlue});
    TVsGIFFrameList& frames = image.Images();
    auto composed = [&](int aIndex) {
        gr32::TBitmap32 b;
        EXPECT_TRUE(image.GetBitmap32(aIndex, b));
        return Pixels(b).front();
    };
    EXPECT_EQ(composed(1), Opaque(kGreen));
    frames.Move(2, 0);
    EXPECT_EQ(frames.IndexOf(blue), 0);
    EXPECT_EQ(composed(1), Opaque(kRed)) << "the composition of the old order is not reused";
    EXPECT_EQ(frames.Add(green), 2) << "a frame already there keeps its place";
    frames.Remove(red);
    frames.Insert(0, red);
    EXPECT_EQ(frames.IndexOf(red), 0);
    EXPECT_EQ(composed(2), Opaque(kGreen));
    // Another frame in green's place; green, no longer in the list, is the caller's to free.
    TVsGIFFrame* white = &AddFrame(image, 0, 0, 1, 1, {0}, {vcl::TColor(0xFFFFFF)});
    frames.Remove(white);
    frames.SetItems(2, white);
    delete green;
    ASSERT_EQ(frames.Count(), 3);
    EXPECT_EQ(composed(2), Opaque(vcl::TColor(0xFFFFFF)));
    EXPECT_EQ(frames.IndexOf(green), -1);

    // Two comments of the first frame, written in the order of its list.
    auto comment = [&](const wchar_t* aText) {
        auto* c = new TVsGIFCommentExtension(red);
        c->Text().SetText(aText);
        return c;
    };
    TVsGIFCommentExtension* a = comment(L"a");
    TVsGIFCommentExtension* b = comment(L"b");
    TVsGIFExtensionList& extensions = red->Extensions();
    auto order = [&] {
        std::string out;
        TVsGIFImage back;
        BytesStream in(SaveGif(image));
        back.LoadFromStream(in);
        TVsGIFExtensionList& loaded = back.Images().Frames(0)->Extensions();
        for (int i = 0; i < loaded.Count(); ++i)
            if (auto* c = dynamic_cast<TVsGIFCommentExtension*>(loaded.Extensions(i)))
                out += rtl::WideToUtf8(c->Text().Text().substr(0, 1));
        return out;
    };
    EXPECT_EQ(order(), "ab");
    extensions.Move(1, 0);
    EXPECT_EQ(order(), "ba");
    extensions.Remove(a);
    extensions.Insert(0, a);
    EXPECT_EQ(order(), "ab");
    TVsGIFCommentExtension* c = comment(L"c");
    extensions.Remove(c);
    extensions.SetItems(extensions.IndexOf(b), c);
    delete b;
    EXPECT_EQ(order(), "ac");
}

TEST(GifPictureClipboard, FormatDataAndTheSystemClipboard) {
    TVsGIFImage empty;
    uint16_t format = 1;
    HANDLE data = &format;
    HPALETTE palette = nullptr;
    empty.SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(data, nullptr);

    Loaded loaded = LoadGif(CorpusFile(L"anim2_dispose3.gif"));
    ASSERT_FALSE(loaded.error);
    loaded.image->SaveToClipboardFormat(format, data, palette);
    ASSERT_EQ(format, CF_GIF());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(palette, nullptr);
    rtl::UniqueGlobal block(data);
    TVsGIFImage back;
    back.LoadFromClipboardFormat(format, block.Get(), nullptr);
    EXPECT_EQ(SaveGif(back), SaveGif(*loaded.image));

    // A block cut inside the data: only its own bytes are read.
    const Bytes whole = SaveGif(*loaded.image);
    rtl::UniqueGlobal cut(GlobalAlloc(GMEM_MOVEABLE, 40));
    std::memcpy(rtl::ScopedGlobalLock(cut.Get()).Data(), whole.data(), 40);
    WarnedImage partial;
    EXPECT_NO_THROW(partial.LoadFromClipboardFormat(format, cut.Get(), nullptr));
    EXPECT_TRUE(PixelFrames(partial).empty());
    testsupport::ExpectError<EVsGIFException>([&] { back.LoadFromClipboardFormat(CF_TEXT, cut.Get(), nullptr); },
                                          L"Unsupported clipboard format");

    // Through the system's clipboard, and back into a picture of the registered class.
    std::optional<vcl::TClipboard> clipboard;
    ASSERT_TRUE(OpenWhenFree(clipboard)) << "the clipboard stayed busy";
    clipboard->Assign(*loaded.image);
    ASSERT_TRUE(vcl::TClipboard::HasFormat(CF_GIF()));
    TVsGIFImage pasted;
    pasted.Assign(&*clipboard);
    // A copy of a picture: each frame with its own copy of the colours it used.
    ASSERT_EQ(pasted.Images().Count(), loaded.image->Images().Count());
    for (int i = 0; i < pasted.Images().Count(); ++i) {
        gr32::TBitmap32 a, b;
        ASSERT_TRUE(pasted.GetBitmap32(i, a));
        ASSERT_TRUE(loaded.image->GetBitmap32(i, b));
        EXPECT_EQ(Pixels(a), Pixels(b)) << i;
    }
    vcl::TPicture picture;
    clipboard->AssignTo(picture);
    EXPECT_NE(dynamic_cast<TVsGIFImage*>(picture.Graphic()), nullptr);
    clipboard->Clear();
}

TEST(GifPictureRegistration, GifFilesLoadAsGifPicturesAndDraw) {
    EXPECT_EQ(vcl::TPicture::FileFormatClass(L".gif"), TVsGIFImage::StaticClass());
    EXPECT_EQ(vcl::TPicture::GraphicClassByName(L"TVsGIFImage"), TVsGIFImage::StaticClass());
    bool described = false;
    for (const vcl::TFileFormat& f : vcl::TPicture::FileFormats())
        if (f.GraphicClass == TVsGIFImage::StaticClass()) described = f.Description == L"Vs GIF Image";
    EXPECT_TRUE(described);
    ASSERT_NE(CF_GIF(), 0);
    EXPECT_EQ(CF_GIF(), vcl::RegisterClipboardFormat(L"Vs GIF Image"));
    EXPECT_EQ(vcl::TPicture::ClipboardFormatClass(CF_GIF()), TVsGIFImage::StaticClass());

    vcl::TPicture picture;
    picture.LoadFromFile(testsupport::TestDataDir() + L"\\gif\\anim2_dispose0.gif");
    auto* gif = dynamic_cast<TVsGIFImage*>(picture.Graphic());
    ASSERT_NE(gif, nullptr);
    // Drawn at its size over a grey canvas: frame 0 where it is opaque, the canvas elsewhere.
    gr32::TBitmap32 first;
    ASSERT_TRUE(gif->GetBitmap32(0, first));
    pngtest::Surface s(gif->Width(), gif->Height());
    s.Fill(0xFF808080);
    s.Canvas().Draw(0, 0, *picture.Graphic());
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const uint32_t want = *first.GetPixelPtr(x, y);
            EXPECT_EQ(s.At(x, y) & 0xFFFFFF, want ? want & 0xFFFFFF : 0x808080u) << x << "," << y;
        }
}

}  // namespace
