// The picture's optimisations: each option of Optimize on small pictures (cleanup, crop, merge,
// colour maps), its progress and its failure; OptimizeColorMap's merged map (its order, the sum of
// a colour met in two maps, the cut to 256 or 255 colours and the nearest colour of the rest,
// pixels beyond a map); and the corpus, whose every optimised file composes frame by frame as
// before, with no more bytes.
#include <gtest/gtest.h>

#include <functional>

#include "images/gif/uVsGIFExtensions.h"
#include "tests/images/support/GifDrivenClock.h"
#include "tests/images/support/GifPictureFixture.h"
#include "tests/support/ExpectError.h"
#include "tests/support/TestFiles.h"

using namespace giftest;

namespace {

// The progress a picture reports.
struct Reported {
    vcl::TProgressStage stage;
    int percent;
    std::wstring message;
};
// Records the progress and change events of one picture. The tests read the calls afterwards, and
// can have one of them raise to see how Optimize copes with a handler that fails.
struct ProgressLog {
    std::vector<Reported> calls;
    int changes = 0;
    size_t abortAt = 0;  // the call that raises, 0 for none
    void Progress(rtl::TPersistent*, vcl::TProgressStage Stage, uint8_t PercentDone, bool, const RECT&,
                  const std::wstring& Msg) {
        // The call is stored before the check, so the size is already 1 at the first call, which
        // is why an abortAt of 0 matches none. The call that raises is in the log too. The stage
        // test keeps the closing psEnding call from raising.
        calls.push_back({Stage, PercentDone, Msg});
        if (Stage == vcl::psRunning && calls.size() == abortAt) throw rtl::EAbort(L"stopped");
    }
    void Changed(rtl::TPersistent*) { ++changes; }
    void Watch(TVsGIFImage& image) {
        // Both handlers hold this log's address, so it has to stay where it is for as long as the
        // picture reports to it.
        image.OnProgress = rtl::MakeMethod<&ProgressLog::Progress>(this);
        image.OnChange = rtl::MakeMethod<&ProgressLog::Changed>(this);
    }
};

// Gives the pixels of the screen as it stands with frame Index shown, earlier frames and their
// disposals included. A failing GetBitmap32 marks the test as failed but does not stop it.
std::vector<uint32_t> Composed(TVsGIFImage& image, int index) {
    gr32::TBitmap32 b;
    EXPECT_TRUE(image.GetBitmap32(index, b));
    return Pixels(b);
}

// Counts by dynamic_cast, so an extension of a class derived from E counts as well.
template <class E>
int CountOf(const TVsGIFFrame& frame) {
    int n = 0;
    for (int i = 0; i < frame.Extensions().Count(); ++i) n += dynamic_cast<const E*>(frame.Extensions().Extensions(i)) != nullptr;
    return n;
}

// 128 indices of three colours without a pattern; from First on, the rest shifted by one colour.
Bytes Noise(int First = 128) {
    // The fixed seed gives the same 128 indices on each run, and the 32-bit product simply wraps
    // round. Two calls differ from their First on and nowhere else: Noise() shifts nothing, since
    // i ends at 127, while Noise(127) changes just the last pixel, because (c + 1) % 3 is never c.
    Bytes out;
    uint32_t seed = 7;
    for (int i = 0; i < 128; ++i) {
        seed = seed * 1103515245u + 12345u;
        out.push_back(uint8_t(((seed >> 16) % 3 + (i >= First ? 1 : 0)) % 3));
    }
    return out;
}

// The constructor attaches the extension to the frame given to it, so the pointer is not kept here
// and must not be deleted here.
void Comment(TVsGIFFrame& frame) { (new TVsGIFCommentExtension(&frame))->Text().SetText(L"made by hand"); }

TEST(GifOptimize, APictureWithoutFramesIsLeftAlone) {
    TVsGIFImage image;
    ProgressLog log;
    log.Watch(image);
    image.Optimize(GIFAllOptimizeOptions);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(log.changes, 0);
}

TEST(GifOptimize, ReportsItsProgressAndTheChange) {
    TVsGIFImage image;
    Control(AddFrame(image, 0, 0, 2, 1, {0, 1}, {kRed, kGreen}), dmNone, 1, 10);
    Control(AddFrame(image, 0, 0, 2, 1, {1, 1}, {kRed, kGreen}), dmNone, -1, 10);
    ProgressLog log;
    log.Watch(image);
    image.Optimize(GIFAllOptimizeOptions);
    // A start, at least one running step and an end. The loop below leaves out the first and the
    // last call, so with fewer than three it would check nothing.
    ASSERT_GE(log.calls.size(), 3u);
    EXPECT_EQ(log.calls.front().stage, vcl::psStarting);
    EXPECT_EQ(log.calls.front().percent, 0);
    EXPECT_EQ(log.calls.back().stage, vcl::psEnding);
    EXPECT_EQ(log.calls.back().percent, 100);
    int last = 0;
    for (size_t i = 1; i + 1 < log.calls.size(); ++i) {
        EXPECT_EQ(log.calls[i].stage, vcl::psRunning);
        // Neighbouring steps may report the same percentage, but it must never fall.
        EXPECT_GE(log.calls[i].percent, last);
        EXPECT_LE(log.calls[i].percent, 100);
        last = log.calls[i].percent;
    }
    for (const Reported& r : log.calls) EXPECT_EQ(r.message, L"Optimizing");
    // One change for the whole run, however many steps it took.
    EXPECT_EQ(log.changes, 1);
}

// One picture made, optimised with some options and looked at.
struct OptimizeCase {
    const char* name;
    TVsGIFOptimizeOptions options;
    // Fills an empty picture. The frames it adds belong to that picture, so the lambda keeps
    // nothing.
    std::function<void(TVsGIFImage&)> make;
    // Sees the same picture after Optimize has returned.
    std::function<void(TVsGIFImage&)> check;
    friend void PrintTo(const OptimizeCase& c, std::ostream* os) { *os << c.name; }
};

class GifOptimizeCases : public ::testing::TestWithParam<OptimizeCase> {};

TEST_P(GifOptimizeCases, Optimize) {
    TVsGIFImage image;
    GetParam().make(image);
    image.Optimize(GetParam().options);
    GetParam().check(image);
}

const OptimizeCase optimizeCases[] = {
    {"ATransparentIndexNoPixelUsesIsDropped", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) {
         // Index 1 is the transparent one in both frames, but just the second frame has a pixel of
         // it, so the first can become opaque without showing anything different.
         Control(AddFrame(image, 0, 0, 2, 1, {0, 0}, {kRed, kGreen}), dmNone, 1, 10);
         Control(AddFrame(image, 0, 0, 2, 1, {0, 1}, {kRed, kGreen}), dmNone, 1, 10);
     },
     [](TVsGIFImage& image) {
         EXPECT_FALSE(image.Images().Frames(0)->Transparent());
         EXPECT_TRUE(image.Images().Frames(1)->Transparent());
     }},
    {"ASingleFrameLosesAControlOfNoTransparencyAndNoInputWhateverItsDelay", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) { Control(AddFrame(image, 0, 0, 1, 1, {0}, {kRed}), dmBackground, -1, 500); },
     [](TVsGIFImage& image) {
         EXPECT_EQ(image.Images().Frames(0)->GraphicControlExtension(), nullptr);
         // The graphic control was the picture's one extension. Without it nothing is left that
         // needs the 89a format, and the version falls back to 87a.
         EXPECT_EQ(image.Version(), gv87a);
     }},
    {"ASingleFrameKeepsAControlThatWaitsForInput", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) { Control(AddFrame(image, 0, 0, 1, 1, {0}, {kRed}), dmNone).SetUserInput(true); },
     [](TVsGIFImage& image) { EXPECT_NE(image.Images().Frames(0)->GraphicControlExtension(), nullptr); }},
    {"AnAnimationKeepsTheControlsThatTimeIt", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) {
         Control(AddFrame(image, 0, 0, 1, 1, {0}, {kRed}), dmNone, -1, 10);
         Control(AddFrame(image, 0, 0, 1, 1, {0}, {kGreen}), dmNone, -1, 10);
     },
     [](TVsGIFImage& image) {
         for (int i = 0; i < 2; ++i) EXPECT_NE(image.Images().Frames(i)->GraphicControlExtension(), nullptr) << i;
     }},
    {"AnAnimationLosesTheControlsThatSayNothing", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) {
         // Without its control a frame stays under the next one, as with dmNone or dmNoDisposal.
         Control(AddFrame(image, 0, 0, 2, 1, {0, 0}, {kRed}), dmNone);
         Control(AddFrame(image, 1, 0, 1, 1, {0}, {kGreen}), dmNoDisposal);
         Control(AddFrame(image, 0, 0, 1, 1, {0}, {kBlue}), dmBackground);
     },
     [](TVsGIFImage& image) {
         for (int i = 0; i < 2; ++i) EXPECT_EQ(image.Images().Frames(i)->GraphicControlExtension(), nullptr) << i;
         EXPECT_NE(image.Images().Frames(2)->GraphicControlExtension(), nullptr) << "it clears its area";
         // Frame 0 paints both pixels red and frame 1 puts green at x = 1. Red still at x = 0
         // shows that frame 0 stays on the screen without its control.
         EXPECT_EQ(Composed(image, 1), (std::vector<uint32_t>{Opaque(kRed), Opaque(kGreen)}));
     }},
    {"CommentsTextAndUnknownBlocksGoTheLoopStaysOnFrame0", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) {
         for (int i = 0; i < 2; ++i) {
             TVsGIFFrame& f = AddFrame(image, 0, 0, 1, 1, {0}, {kRed});
             Control(f, dmNone, -1, 10);
             Comment(f);
             new TVsGIFTextExtension(&f);
             new TVsGIFUnknownAppExtension(&f);
             // With this each frame carries five extensions: control, comment, text, unknown
             // application block and loop.
             new TVsGIFLoopExtension(&f);
         }
     },
     [](TVsGIFImage& image) {
         ASSERT_EQ(image.Images().Count(), 2);
         for (int i = 0; i < 2; ++i) {
             const TVsGIFFrame& f = *image.Images().Frames(i);
             // Frame 0 keeps its control and its loop, two of five; frame 1 keeps the control
             // alone, as its loop goes with the rest.
             EXPECT_EQ(f.Extensions().Count(), i == 0 ? 2 : 1) << i;
             EXPECT_EQ(CountOf<TVsGIFLoopExtension>(f), i == 0 ? 1 : 0) << i;
             EXPECT_NE(f.GraphicControlExtension(), nullptr);
         }
     }},
    {"ASingleFrameLosesItsLoop", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) {
         TVsGIFFrame& f = AddFrame(image, 0, 0, 1, 1, {0}, {kRed});
         // The kind of block that frame 0 of the animation above keeps. Here there is no second
         // frame to loop back from, and it goes.
         new TVsGIFLoopExtension(&f);
         Comment(f);
     },
     [](TVsGIFImage& image) { EXPECT_EQ(image.Images().Frames(0)->Extensions().Count(), 0); }},
    {"AFrameOfOnlyACommentIsFreed", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) {
         Control(AddFrame(image, 0, 0, 1, 1, {0}, {kRed}), dmNone, -1, 10);
         // This frame never gets bounds or pixels. Once cleanup has taken its comment it holds
         // nothing, and the picture's three frames become two.
         Comment(*new TVsGIFFrame(&image));
         Control(AddFrame(image, 0, 0, 1, 1, {0}, {kGreen}), dmNone, -1, 10);
     },
     [](TVsGIFImage& image) { EXPECT_EQ(image.Images().Count(), 2); }},
    {"ClearingUnderAnOpaqueCoveringFrameIsDropped", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) {
         // What frame 0 restores at x = 1 is painted over at once by frame 1, and what frame 1
         // clears is painted over by frame 2, both opaque across 0 to 1. Neither disposal can be
         // seen, so both turn into dmNone.
         Control(AddFrame(image, 1, 0, 1, 1, {0}, {kRed}), dmPrevious, -1, 10);
         Control(AddFrame(image, 0, 0, 2, 1, {0, 0}, {kGreen}), dmBackground, -1, 10);
         Control(AddFrame(image, 0, 0, 2, 1, {0, 0}, {kBlue}), dmNone, -1, 10);
     },
     [](TVsGIFImage& image) {
         EXPECT_EQ(image.Images().Frames(0)->GraphicControlExtension()->Disposal(), dmNone);
         EXPECT_EQ(image.Images().Frames(1)->GraphicControlExtension()->Disposal(), dmNone);
     }},
    {"ClearingUnderAFrameThatRestoresStays", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) {
         // Frame 1 restores what lay under it, the cleared rectangle, after it is shown.
         Control(AddFrame(image, 0, 0, 1, 1, {0}, {kRed}), dmBackground, -1, 10);
         Control(AddFrame(image, 0, 0, 2, 1, {0, 0}, {kGreen}), dmPrevious, -1, 10);
         Control(AddFrame(image, 1, 0, 1, 1, {0}, {kBlue}), dmNone, -1, 10);
     },
     [](TVsGIFImage& image) {
         EXPECT_EQ(image.Images().Frames(0)->GraphicControlExtension()->Disposal(), dmBackground);
         // Frame 1 puts back the pixel that frame 0 had cleared, so x = 0 ends up empty. Had frame
         // 0 been changed to dmNone, its red would come back there.
         EXPECT_EQ(Composed(image, 2), (std::vector<uint32_t>{Clear, Opaque(kBlue)}));
     }},
    {"ClearingUnderASmallerOrTransparentFrameStays", GIFOptimizeOptions(ooCleanup),
     [](TVsGIFImage& image) {
         Control(AddFrame(image, 0, 0, 2, 1, {0, 0}, {kRed}), dmBackground, -1, 10);
         // Covers x = 0 only, so the red of frame 0 at x = 1 would stay visible if frame 0 stopped
         // clearing.
         Control(AddFrame(image, 0, 0, 1, 1, {0}, {kGreen}), dmBackground, -1, 10);
         // Over the one pixel of frame 1 this frame is opaque blue, and its transparent pixel lies
         // beside it at x = 1. The clearing of frame 1 is still expected to stay: a frame with
         // transparency in use does not count as covering, wherever the transparent pixel is.
         Control(AddFrame(image, 0, 0, 2, 1, {0, 1}, {kBlue, kRed}), dmNone, 1, 10);
     },
     [](TVsGIFImage& image) {
         EXPECT_EQ(image.Images().Frames(0)->GraphicControlExtension()->Disposal(), dmBackground);
         EXPECT_EQ(image.Images().Frames(1)->GraphicControlExtension()->Disposal(), dmBackground);
     }},
    {"AFullyTransparentFrameWithoutDelayBetweenTwoIsRemoved", GIFOptimizeOptions(ooCrop),
     [](TVsGIFImage& image) {
         Control(AddFrame(image, 0, 0, 3, 1, {0, 1, 1}, {kRed, kGreen}), dmNone, 1, 30);
         // Index 1 is transparent, so this frame draws nothing, and with a delay of 0 it takes no
         // time either. It can go without a change to the delays around it, and frame 0 still has
         // its 30 below.
         Control(AddFrame(image, 0, 0, 3, 1, {1, 1, 1}, {kRed, kGreen}), dmNone, 1, 0);
         Control(AddFrame(image, 0, 0, 3, 1, {1, 1, 0}, {kRed, kGreen}), dmNone, 1, 20);
     },
     [](TVsGIFImage& image) {
         ASSERT_EQ(image.Images().Count(), 2);
         EXPECT_EQ(image.Images().Frames(0)->GraphicControlExtension()->Delay(), 30);
         const TVsGIFFrame& f = *image.Images().Frames(0);
         EXPECT_EQ(f.Width(), 1) << "cropped to its opaque pixel";
         const TVsGIFFrame& g = *image.Images().Frames(1);
         // Of {1, 1, 0} just the last pixel is opaque, so the crop moves the left edge from 0 to 2
         // and leaves a width of 1.
         EXPECT_EQ(g.Left(), 2);
         EXPECT_EQ(g.Width(), 1);
     }},
    {"AFullyTransparentFrameWithADelayKeepsOnePixel", GIFOptimizeOptions(ooCrop),
     [](TVsGIFImage& image) {
         Control(AddFrame(image, 0, 0, 3, 1, {0, 1, 1}, {kRed, kGreen}), dmNone, 1, 30);
         Control(AddFrame(image, 1, 0, 2, 1, {1, 1}, {kRed, kGreen}), dmNone, 1, 40);
     },
     [](TVsGIFImage& image) {
         ASSERT_EQ(image.Images().Count(), 2);
         const TVsGIFFrame& f = *image.Images().Frames(1);
         // A right edge of 1 with a single index puts the remaining pixel at x = 0, not at the
         // frame's old left edge of 1. The frame itself has to stay, as its delay of 40 is part of
         // the timing.
         EXPECT_EQ(f.BoundsRect().right, 1);
         EXPECT_EQ(FrameIndices(f), Bytes{1});
         EXPECT_EQ(image.Images().Frames(0)->GraphicControlExtension()->Delay(), 30);
     }},
    {"AClearingFrameKeepsTheRectangleItClears", GIFOptimizeOptions(ooCrop),
     [](TVsGIFImage& image) {
         Control(AddFrame(image, 0, 0, 2, 1, {0, 0}, {kRed, kGreen}), dmNone, -1, 10);
         // Its pixel at x = 1 is transparent and could be cropped for drawing alone, but the frame
         // clears its whole rectangle afterwards. Cut to a width of 1 it would leave the red of
         // frame 0 at x = 1, where the check expects an empty pixel.
         Control(AddFrame(image, 0, 0, 2, 1, {0, 1}, {kBlue, kGreen}), dmBackground, 1, 10);
         Control(AddFrame(image, 0, 0, 1, 1, {0}, {kGreen, kRed}), dmNone, -1, 10);
     },
     [](TVsGIFImage& image) {
         EXPECT_EQ(image.Images().Frames(1)->Width(), 2);
         EXPECT_EQ(Composed(image, 2), (std::vector<uint32_t>{Opaque(kGreen), Clear}));
     }},
    {"MergingStepsBackOverFramesThatRestore", GIFOptimizeOptions(ooMerge),
     [](TVsGIFImage& image) {
         Control(AddFrame(image, 0, 0, 2, 1, {0, 0}, {kRed, kGreen, kBlue}), dmNone, -1, 10);
         Control(AddFrame(image, 0, 0, 2, 1, {1, 1}, {kRed, kGreen, kBlue}), dmPrevious, -1, 10);
         // Frame 1 is taken off the screen again before this frame is drawn, so the comparison has
         // to be with the red of frame 0. Pixel 0 is red over red and becomes transparent; pixel 1
         // is green over red and stays. A comparison with frame 1 would give the opposite.
         Control(AddFrame(image, 0, 0, 2, 1, {0, 1}, {kRed, kGreen, kBlue}), dmNone, -1, 10);
     },
     [](TVsGIFImage& image) {
         const TVsGIFFrame& last = *image.Images().Frames(2);
         ASSERT_TRUE(last.Transparent());
         const uint8_t t = last.GraphicControlExtension()->TransparentColorIndex();
         // The map's three colours take entries 0 to 2, so the transparent index is the next one,
         // 3, which still fits in 2 bits a pixel.
         EXPECT_EQ(t, 3);
         EXPECT_EQ(FrameIndices(last), (Bytes{t, 1})) << "red as frame 0 shows it, not green as frame 1 did";
         EXPECT_EQ(Composed(image, 2), (std::vector<uint32_t>{Opaque(kRed), Opaque(kGreen)}));
     }},
    {"AMergeThatPaysIsKept", GIFOptimizeOptions(ooMerge),
     [](TVsGIFImage& image) {
         Control(AddFrame(image, 0, 0, 128, 1, Noise(), {kRed, kGreen, kBlue}), dmNone, -1, 10);
         // Differs from frame 0 in pixel 127 alone. The other 127 pixels, which have no pattern,
         // become one long transparent run that codes shorter, at the same 2 bits a pixel.
         Control(AddFrame(image, 0, 0, 128, 1, Noise(127), {kRed, kGreen, kBlue}), dmNone, -1, 10);
     },
     [](TVsGIFImage& image) {
         const TVsGIFFrame& f = *image.Images().Frames(1);
         ASSERT_TRUE(f.Transparent());
         EXPECT_EQ(f.GraphicControlExtension()->TransparentColorIndex(), 3);
         EXPECT_EQ(FrameIndices(f)[0], 3);
     }},
    {"FramesWithoutControlAreMergedOverAndMergedAsBefore", GIFOptimizeOptions(ooMerge),
     [](TVsGIFImage& image) {
         // A frame without graphic control stays under the next one: frame 1 is merged over frame 0,
         // and the control it gains for that keeps it under frame 2 as before.
         AddFrame(image, 0, 0, 128, 1, Noise(), {kRed, kGreen, kBlue});
         AddFrame(image, 0, 0, 128, 1, Noise(127), {kRed, kGreen, kBlue});
         AddFrame(image, 0, 0, 1, 1, {0}, {kRed});
     },
     [](TVsGIFImage& image) {
         const TVsGIFFrame& merged = *image.Images().Frames(1);
         ASSERT_TRUE(merged.Transparent());
         EXPECT_EQ(merged.GraphicControlExtension()->Disposal(), dmNone);
         const vcl::TColor colours[] = {kRed, kGreen, kBlue};
         const std::vector<uint32_t> screen = Composed(image, 2);
         const Bytes shown = Noise(127);
         // Starts at 1 because frame 2 covers x = 0 with its own pixel. The rest must show the
         // colours frame 1 had before its repeated pixels were made transparent.
         for (size_t x = 1; x < shown.size(); ++x) EXPECT_EQ(screen[x], Opaque(colours[shown[x]])) << x;
     }},
    {"AMergeThatWouldNeedMoreBitsAPixelIsUndone", GIFOptimizeOptions(ooMerge),
     [](TVsGIFImage& image) {
         image.GlobalColorMap().Add(kRed);
         image.GlobalColorMap().Add(kGreen);
         Control(AddFrame(image, 0, 0, 4, 1, {0, 1, 0, 1}), dmNone, -1, 10);
         // Pixels 0 and 2 repeat frame 0 and could become transparent, but both entries of the map
         // are taken. A third would raise 1 bit a pixel to 2.
         Control(AddFrame(image, 0, 0, 4, 1, {0, 0, 0, 0}), dmNone, -1, 10);
     },
     [](TVsGIFImage& image) {
         // The map is shared by both frames, so undoing the merge also has to take back an entry
         // added to it, not just restore the frame's indices and control.
         EXPECT_EQ(image.GlobalColorMap().Count(), 2);
         EXPECT_FALSE(image.Images().Frames(1)->Transparent());
         EXPECT_EQ(FrameIndices(*image.Images().Frames(1)), (Bytes{0, 0, 0, 0}));
     }},
    {"ColourMapsAreSortedByUse", GIFOptimizeOptions(ooColorMap),
     [](TVsGIFImage& image) {
         image.GlobalColorMap().Add(kRed);
         image.GlobalColorMap().Add(kGreen);
         // Uses green twice and red once, so the two entries change places and the indices {1, 1,
         // 0} become {0, 0, 1}. Reordering a map without rewriting the indices would swap the
         // colours on the screen.
         Control(AddFrame(image, 0, 0, 3, 1, {1, 1, 0}), dmNone, -1, 10);
         // Counts here are red 1, green 0 and blue 2. The local map becomes blue, red, and {0, 2,
         // 2} turns into {1, 0, 0}.
         Control(AddFrame(image, 0, 0, 3, 1, {0, 2, 2}, {kRed, kGreen, kBlue}), dmNone, -1, 10);
     },
     [](TVsGIFImage& image) {
         EXPECT_EQ(image.GlobalColorMap().Data()[0], TVsGIFColorMap::Color2RGB(kGreen));
         EXPECT_TRUE(image.GlobalColorMap().Optimized());
         EXPECT_EQ(FrameIndices(*image.Images().Frames(0)), (Bytes{0, 0, 1}));
         const TVsGIFLocalColorMap& local = image.Images().Frames(1)->ColorMap();
         ASSERT_EQ(local.Count(), 2) << "the unused green drops off";
         EXPECT_EQ(local.Data()[0], TVsGIFColorMap::Color2RGB(kBlue));
         EXPECT_EQ(FrameIndices(*image.Images().Frames(1)), (Bytes{1, 0, 0}));
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, GifOptimizeCases, ::testing::ValuesIn(optimizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifOptimize, AStepThatFailsEndsTheProgressAtZeroAndKeepsWhatWasDone) {
    TVsGIFImage image;
    for (vcl::TColor c : {kRed, kGreen}) {
        TVsGIFFrame& f = AddFrame(image, 0, 0, 1, 1, {0}, {c});
        Control(f, dmNone, -1, 10);
        Comment(f);
    }
    // Stops after the second cleanup has done the last frame.
    ProgressLog log;
    // Call 1 is psStarting, so the one that raises is the fourth running step.
    log.abortAt = 5;
    log.Watch(image);
    // The handler's exception has to come out of Optimize unchanged, message included.
    testsupport::ExpectError<rtl::EAbort>([&] { image.Optimize(GIFOptimizeOptions(ooCleanup)); }, L"stopped");
    EXPECT_EQ(CountOf<TVsGIFCommentExtension>(*image.Images().Frames(1)), 0) << "done before the failure";
    // The frames are worked through from the last to the first, so frame 0 still has its comment
    // when the run stops.
    EXPECT_EQ(CountOf<TVsGIFCommentExtension>(*image.Images().Frames(0)), 1);
    // The end is reported even though a handler raised, but with 0 percent instead of 100, and no
    // change is announced below although frame 1 has been altered.
    EXPECT_EQ(log.calls.back().stage, vcl::psEnding);
    EXPECT_EQ(log.calls.back().percent, 0);
    EXPECT_EQ(log.changes, 0);
}

// ---------------------------------------------------------------------------------------------------------
// OptimizeColorMap

std::vector<TVsGIFColor> Colours(const TVsGIFColorMap& map) { return {map.Data(), map.Data() + map.Count()}; }

TVsGIFColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b}; }

// The colour each pixel of the frame shows.
std::vector<TVsGIFColor> Shown(TVsGIFFrame& frame) {
    std::vector<TVsGIFColor> out;
    // The active map is the frame's own before the merge and the global one after it, so results
    // from both sides can be compared. An index beyond the map gives (1, 2, 3), a colour that none
    // of the maps read through here contains.
    const TVsGIFColorMap& map = frame.ActiveColorMap();
    for (uint8_t i : FrameIndices(frame)) out.push_back(i < map.Count() ? map.Data()[i] : Rgb(1, 2, 3));
    return out;
}

TEST(GifOptimizeColorMap, TwoMapsBecomeOneInOrderOfUseAColourOfBothCountedOnce) {
    WarnedImage image;
    // Green is used once in the first map and three times in the second: four in all.
    TVsGIFFrame& a = AddFrame(image, 0, 0, 4, 1, {0, 0, 0, 1}, {kRed, kGreen});
    // Adds green 3 and blue 2 to the red 3 and green 1 of the first frame. The totals are green 4,
    // red 3, blue 2, which is the order of the merged map. Without adding up the shared colour,
    // green would not lead on its own.
    TVsGIFFrame& b = AddFrame(image, 0, 0, 5, 1, {1, 0, 0, 0, 1}, {kGreen, kBlue});
    Control(a, dmNone, -1, 10);
    // Drops whatever was reported while the picture was built, so that the empty Messages at the
    // end speaks for OptimizeColorMap alone.
    image.warnings.clear();
    const auto shownA = Shown(a), shownB = Shown(b);
    ProgressLog log;
    log.Watch(image);
    image.OptimizeColorMap();
    const TVsGIFColor red = Rgb(255, 0, 0), green = Rgb(0, 255, 0), blue = Rgb(0, 0, 255);
    EXPECT_EQ(Colours(image.GlobalColorMap()), (std::vector<TVsGIFColor>{green, red, blue}));
    EXPECT_TRUE(image.GlobalColorMap().Optimized());
    EXPECT_EQ(a.ColorMap().Count(), 0);
    EXPECT_EQ(b.ColorMap().Count(), 0);
    EXPECT_EQ(FrameIndices(a), (Bytes{1, 1, 1, 0}));
    EXPECT_EQ(FrameIndices(b), (Bytes{2, 0, 0, 0, 2}));
    EXPECT_EQ(Shown(a), shownA);
    EXPECT_EQ(Shown(b), shownB);
    EXPECT_EQ(log.changes, 1);
    EXPECT_EQ(image.Messages(), "");
}

TEST(GifOptimizeColorMap, ATransparentIndexInUseTakesTheEntryAfterTheColours) {
    WarnedImage image;
    TVsGIFFrame& a = AddFrame(image, 0, 0, 3, 1, {0, 2, 0}, {kRed, kGreen, kBlue});
    Control(a, dmNone, 2);
    // Transparent, but no pixel is: it becomes opaque.
    TVsGIFFrame& b = AddFrame(image, 0, 0, 3, 1, {0, 0, 0}, {kBlue, kRed});
    Control(b, dmNone, 1);
    image.OptimizeColorMap();
    // Blue is shown three times by b and red twice by a. The transparent pixel of a is not counted
    // as blue, the unused green drops out, and the black third entry is there just to give the
    // transparent index 2 a place in the map.
    EXPECT_EQ(Colours(image.GlobalColorMap()), (std::vector<TVsGIFColor>{Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(0, 0, 0)}));
    ASSERT_TRUE(a.Transparent());
    EXPECT_EQ(a.GraphicControlExtension()->TransparentColorIndex(), 2);
    EXPECT_EQ(FrameIndices(a), (Bytes{1, 2, 1}));
    EXPECT_FALSE(b.Transparent());
    EXPECT_EQ(FrameIndices(b), (Bytes{0, 0, 0}));
}

TEST(GifOptimizeColorMap, APixelBeyondItsMapBecomesTheFirstColourWithOneWarning) {
    WarnedImage image;
    TVsGIFFrame& f = AddFrame(image, 0, 0, 4, 1, {0, 1, 7, 9}, {kRed, kGreen});
    image.OptimizeColorMap();
    // Two pixels, 7 and 9, lie beyond the two entries of the map, yet there is one message, sent
    // by the frame.
    EXPECT_EQ(image.Messages(), "Color not in color table");
    EXPECT_EQ(image.warnings[0].sender, &f);
    EXPECT_EQ(image.warnings[0].severity, gsWarning);
    EXPECT_EQ(Shown(f), (std::vector<TVsGIFColor>{Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(255, 0, 0), Rgb(255, 0, 0)}));
}

class GifOptimizeManyColours : public ::testing::TestWithParam<bool> {};

TEST_P(GifOptimizeManyColours, TheMostUsedAreKeptAndTheRestShowTheNearestOfThem) {
    // 256 greys, grey 0 used twice and the others three times, and 44 colours one step off a
    // grey, used once: the greys stay (with transparency in use, all but grey 0, whose nearest
    // is grey 1), and each of the 44 shows its grey.
    const bool transparency = GetParam();
    TVsGIFImage image;
    // A TColor keeps red in its low byte, then green, then blue, so adding 1 << 16 to a grey
    // raises its blue by one.
    auto grey = [](int g) { return vcl::TColor(g | g << 8 | g << 16); };
    // Adds a frame one pixel high in which colour i fills uses[i] pixels side by side as index i.
    // The indices are bytes, so a list may hold 256 colours at most; those below have 200 and up
    // to 101.
    auto add = [&](int left, const std::vector<vcl::TColor>& colours, const std::vector<int>& uses) {
        Bytes indices;
        for (size_t i = 0; i < colours.size(); ++i) indices.insert(indices.end(), size_t(uses[i]), uint8_t(i));
        TVsGIFFrame& f = *new TVsGIFFrame(&image);
        for (vcl::TColor c : colours) f.ColorMap().Add(c);
        // Comes before the copy, because the bounds give the frame the pixel buffer that Data()
        // points to.
        f.SetBounds(left, 0, int(indices.size()), 1);
        std::copy(indices.begin(), indices.end(), f.Data());
        return &f;
    };
    std::vector<vcl::TColor> first, second;
    std::vector<int> firstUses, secondUses;
    for (int g = 0; g < 200; ++g) {
        first.push_back(grey(g));
        firstUses.push_back(g == 0 ? 2 : 3);
    }
    for (int g = 200; g < 256; ++g) {
        second.push_back(grey(g));
        secondUses.push_back(3);
    }
    for (int c = 10; c < 54; ++c) {
        // The colour (c, c, c + 1) is one step from grey c in one channel and one step from grey c
        // + 1 in two, so the nearest is clear. Those greys, 10 to 53, are in the other frame's
        // map, so the search has to run over the merged colours.
        second.push_back(grey(c) + (1 << 16));
        secondUses.push_back(1);
    }
    // Transparent pixels are not counted.
    if (transparency) {
        // With its 5 pixels red would be the most used colour of all if transparent pixels were
        // counted, and would take a place from a grey.
        second.push_back(kRed);
        secondUses.push_back(5);
    }
    TVsGIFFrame* f0 = add(0, first, firstUses);
    TVsGIFFrame* f1 = add(0, second, secondUses);
    // The transparent index is the last entry of the list, the red just added: 56 greys and 44
    // near greys come before it, which makes it 100.
    if (transparency) Control(*f1, dmNone, int(second.size()) - 1);
    image.OptimizeColorMap();

    const TVsGIFGlobalColorMap& map = image.GlobalColorMap();
    // There are 300 different colours to place. Opaque, the cut after 256 falls just behind grey 0
    // with its 2 uses. With transparency one entry is set aside, the cut comes after 255, and grey
    // 0 is lost.
    ASSERT_EQ(map.Count(), 256);
    if (transparency) {
        EXPECT_EQ(map.Data()[255], Rgb(0, 0, 0));
        EXPECT_EQ(f1->GraphicControlExtension()->TransparentColorIndex(), 255);
    }
    auto expect = [&](TVsGIFFrame* f, const std::vector<vcl::TColor>& colours, const std::vector<int>& uses, int from) {
        const Bytes indices = FrameIndices(*f);
        size_t p = 0;
        for (size_t i = 0; i < colours.size(); ++i)
            for (int u = 0; u < uses[i]; ++u, ++p) {
                if (colours[i] == kRed) {
                    EXPECT_EQ(indices[p], 255);
                    continue;
                }
                // Masking off blue and copying green into it turns (c, c, c + 1) back into grey c
                // and leaves a plain grey as it was.
                TVsGIFColor want = TVsGIFColorMap::Color2RGB(colours[i] & 0xFFFF) ;
                want.Blue = want.Green;
                if (transparency && colours[i] == 0) want = Rgb(1, 1, 1);
                // With transparency in use entry 255 is also black, so an opaque pixel pointing
                // there would vanish. In the opaque case a byte is below 256 anyway.
                ASSERT_LT(indices[p], transparency ? 255 : 256);
                EXPECT_EQ(map.Data()[indices[p]], want) << "colour " << from + int(i);
            }
    };
    expect(f0, first, firstUses, 0);
    expect(f1, second, secondUses, 200);
}

INSTANTIATE_TEST_SUITE_P(Table, GifOptimizeManyColours, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TransparencyInUse" : "Opaque"; });

// ---------------------------------------------------------------------------------------------------------
// The corpus

struct CorpusCase {
    std::string file;
    bool mergeMaps;  // OptimizeColorMap after Optimize
    friend void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file << (c.mergeMaps ? " merged" : ""); }
};

class GifOptimizeCorpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(GifOptimizeCorpus, ComposesAndPlaysFrameByFrameAsBeforeWithNoMoreBytes) {
    const RefComposite& want = CompositeReference().at(GetParam().file);
    const Bytes file = CorpusFile(rtl::Utf8ToWide(GetParam().file));
    DrivenClock clock;
    DrivenImage image(clock);
    BytesStream stream(file);
    image.LoadFromStream(stream);
    // What the frames showed before, played as a host shows them.
    std::vector<std::vector<uint32_t>> shown;
    for (int k = 0; k < image.Images().Count(); ++k) shown.push_back(ShownScreen(image, k));
    // Measured on what the library itself writes, not on the corpus file, so that both sizes come
    // from the same encoder.
    const size_t before = SaveGif(image).size();
    std::vector<TVsGIFFrame*> frames;
    // Kept to recognise the frames afterwards. Optimize may free some of them, so these pointers
    // may be compared but not followed.
    for (int i = 0; i < image.Images().Count(); ++i) frames.push_back(image.Images().Frames(i));
    image.Optimize(GIFAllOptimizeOptions);
    if (GetParam().mergeMaps) image.OptimizeColorMap();
    // A frame that is gone showed nothing of its own.
    ASSERT_GT(image.Images().Count(), 0);
    std::vector<size_t> kept;
    for (int k = 0; k < image.Images().Count(); ++k) {
        // Finds which frame this was before optimising, since the reference hashes and the stored
        // screens are numbered that way. A frame that is not found gives frames.size(), which the
        // next line rejects.
        const size_t old = size_t(std::find(frames.begin(), frames.end(), image.Images().Frames(k)) - frames.begin());
        ASSERT_LT(old, frames.size());
        SCOPED_TRACE("frame " + std::to_string(old));
        gr32::TBitmap32 composed;
        ASSERT_TRUE(image.GetBitmap32(k, composed));
        EXPECT_EQ(Hash(composed), want.hashes[old]);
        // A frame without pixels still composes, but playing gives no screen for it, so it is left
        // out of the list matched with the played screens.
        if (!image.Images().Frames(k)->Empty()) kept.push_back(old);
    }
    const std::vector<std::vector<uint32_t>> played = PlayedScreens(image, clock);
    ASSERT_EQ(played.size(), kept.size());
    for (size_t j = 0; j < played.size(); ++j)
        EXPECT_EQ(DifferentPixels(played[j], shown[kept[j]]), 0u) << "played frame " << kept[j];
    const Bytes after = SaveGif(image);
    // Merging maps gives no such promise: a frame of few colours may need more bits a pixel under
    // the larger common map.
    if (!GetParam().mergeMaps) {
        EXPECT_LE(after.size(), before);
    }
    Loaded again = LoadGif(after);
    ASSERT_FALSE(again.error) << *again.error;
    ASSERT_EQ(again.image->Images().Count(), image.Images().Count());
}

std::vector<CorpusCase> CorpusCases() {
    std::vector<CorpusCase> cases;
    for (const std::string& name : ComposedCorpusFiles())
        for (bool merge : {false, true}) cases.push_back({name, merge});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Giflib, GifOptimizeCorpus, ::testing::ValuesIn(CorpusCases()), [](const auto& info) {
    return testsupport::FileStem(info.param.file) + (info.param.mergeMaps ? "_MergedMaps" : "");
});

}  // namespace
