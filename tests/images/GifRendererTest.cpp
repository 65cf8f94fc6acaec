// The animation renderer on a driven clock: a frame's display time by its delay and the speed, the
// time spent drawing, loop counts, disposal in the frame buffer and the clearing before a new play,
// frames without image data, a restart in another rectangle, speed 0, and no timer left once the
// picture or its renderer goes; no graphics object made per frame played; every corpus animation
// played through as the picture composes its frames; and the system's timer in its hidden window.
#include <gtest/gtest.h>

#include <optional>

#include "images/gif/uVsGIFExtensions.h"
#include "platform/vcl/Forms.h"
#include "tests/images/support/GifDrivenClock.h"
#include "tests/images/support/GifPictureFixture.h"
#include "tests/images/support/PngSurface.h"
#include "tests/support/GdiObjects.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/TestFiles.h"

using namespace giftest;

namespace {

// Grey marks pixels cleared to the background colour and kCanvas pixels the picture left alone;
// the two must differ for the disposal cases to tell a clearing from a transparent hole.
constexpr vcl::TColor kGrey = 0x808080;
constexpr uint32_t kCanvas = 0x404040;

// A colour as the surface holds it.
uint32_t Rgb(vcl::TColor c) { return Opaque(c) & 0xFFFFFF; }
const uint32_t R = Rgb(kRed), G = Rgb(kGreen), B = Rgb(kBlue), Grey = Rgb(kGrey);

// A picture on a driven clock, drawn into a rectangle of a surface by a host that draws again
// whenever the picture changes.
struct Player {
    // The rectangle covers the whole surface, so a picture with the surface's size is drawn pixel
    // for pixel and Row() can be compared with frame positions directly.
    Player(int width, int height) : surface(width, height), rect{0, 0, width, height} {
        surface.Fill(0xFF000000 | kCanvas);
        image.SetAnimate(true);
        image.SetDrawBackgroundColor(kGrey);
        image.OnChange = rtl::MakeMethod<&Player::Changed>(this);
    }
    void Show() { surface.Canvas().StretchDraw(rect, image); }
    // The timer fires, the picture tells of the new frame, the host draws. False when no timer is armed.
    bool Tick() {
        // Taken before the clock fires, so that a step signalled twice fails as surely as one not
        // signalled at all.
        const int before = changes;
        if (!clock.Fire()) return false;
        EXPECT_EQ(changes, before + 1) << "the step is signalled";
        Show();
        return true;
    }
    // Reads the top row without its alpha byte, to compare with R, G, B, Grey and kCanvas.
    std::vector<uint32_t> Row() const {
        std::vector<uint32_t> out;
        for (int x = 0; x < surface.Width(); ++x) out.push_back(surface.At(x, 0) & 0xFFFFFF);
        return out;
    }
    // Counts and does not draw; Tick() draws afterwards, outside the notification.
    void Changed(rtl::TPersistent*) { ++changes; }

    // Declared before the image, which is built on it: members are destroyed in reverse order, so
    // the clock is still there while the image goes.
    DrivenClock clock;
    DrivenImage image{clock};
    pngtest::Surface surface;
    RECT rect;
    int changes = 0;
};

// Frame 0 red at x = 0 and frame 1 green at x = 1 of a 2 x 1 screen.
void TwoFrames(TVsGIFImage& image, int loops = -1) {
    // Without a loop count the frames play once. A count of 0 or more is put on frame 0 as a loop
    // extension, 0 meaning without end.
    TVsGIFFrame& first = AddFrame(image, 0, 0, 1, 1, {0}, {kRed});
    Control(first, dmNone);
    Control(AddFrame(image, 1, 0, 1, 1, {0}, {kGreen}), dmNone);
    if (loops >= 0) (new TVsGIFLoopExtension(&first))->SetLoops(uint16_t(loops));
}

// The delay is brought into 3 to 1000 hundredths, with 0 or no graphic control counting as 10.
// That times 12 ms is then divided by speed / 100. Delay 1 at speed 200 gives 3 * 12 / 2 = 18, so
// the minimum applies before the speed does.
struct IntervalCase {
    const char* name;
    int delay;  // -1: no graphic control
    int speed;
    UINT milliseconds;
    // gtest finds this overload by argument lookup and prints the case's name in its messages;
    // without it the struct would be shown as raw bytes.
    friend void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }
};

class GifRendererInterval : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(GifRendererInterval, AFrameShowsForTwelveMillisecondsAHundredthAtSpeed100) {
    const IntervalCase& c = GetParam();
    Player p(2, 1);
    TVsGIFFrame& first = AddFrame(p.image, 0, 0, 1, 1, {0}, {kRed});
    // Delay 0 still adds a graphic control while -1 adds none, so the two ways to the default of
    // 120 ms are tested apart.
    if (c.delay >= 0) Control(first, dmNone, -1, uint16_t(c.delay));
    AddFrame(p.image, 1, 0, 1, 1, {0}, {kGreen});
    p.image.SetAnimationSpeed(c.speed);
    p.Show();
    EXPECT_EQ(p.clock.Armed(), c.milliseconds);
}

// Rounding is to the nearest, halves up: at speed 800 the minimum of 36 ms becomes 4.5 and so 5,
// at speed 1000 it becomes 3.6 and so 4. Speed 1 stretches the maximum to 12000 * 100 = 1200000
// ms.
const IntervalCase intervalCases[] = {
    {"Delay0", 0, 100, 120},           {"Delay1UpToTheMinimum", 1, 100, 36},
    {"Delay7", 7, 100, 84},            {"Delay2000DownToTheMaximum", 2000, 100, 12000},
    {"NoGraphicControl", -1, 100, 120}, {"Delay0Speed200", 0, 200, 60},
    {"Delay1Speed200", 1, 200, 18},    {"Delay2000Speed200", 2000, 200, 6000},
    {"Delay0Speed50", 0, 50, 240},     {"Delay1Speed50", 1, 50, 72},
    {"Delay2000Speed50", 2000, 50, 24000}, {"HalfUpRounds", 1, 800, 5},
    {"Speed1000Rounds", 1, 1000, 4},   {"Speed1", 2000, 1, 1200000},
};

// gtest takes test names of letters, digits and underscores, without duplicates, so the names in a
// table must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, GifRendererInterval, ::testing::ValuesIn(intervalCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DrawTimeCase {
    const char* name;
    uint32_t start, step;  // the clock at the draw, and how far it moves at each reading
    UINT milliseconds;
    friend void PrintTo(const DrawTimeCase& c, std::ostream* os) { *os << c.name; }
};

class GifRendererDrawTime : public ::testing::TestWithParam<DrawTimeCase> {};

// Both frames have the default display time of 120 ms. The clock moves by one step between the
// readings around the drawing, and that step is taken off: 120 - 50 = 70.
TEST_P(GifRendererDrawTime, TheTimeSpentDrawingCountsAgainstTheDelay) {
    const DrawTimeCase& c = GetParam();
    Player p(2, 1);
    TwoFrames(p.image);
    p.clock.now = c.start;
    p.clock.step = c.step;
    p.Show();
    EXPECT_EQ(p.clock.Armed(), c.milliseconds);
}

// When drawing uses up the whole delay the timer is still armed, with 1 ms. In the wrap case the
// clock goes from 0xFFFFFFF0 to 0x22, which in unsigned 32-bit arithmetic is still 50 ms and
// leaves 70.
const DrawTimeCase drawTimeCases[] = {
    {"NoTime", 0, 0, 120},      {"Part", 1000, 50, 70},          {"AllButOne", 0, 119, 1},
    {"AllOfIt", 0, 120, 1},     {"LongerThanTheDelay", 0, 5000, 1}, {"AcrossTheClocksWrap", 0xFFFFFFF0u, 50, 70},
};

INSTANTIATE_TEST_SUITE_P(Table, GifRendererDrawTime, ::testing::ValuesIn(drawTimeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One play of two frames takes two steps: the first shows frame 1, the second finds the play over
// and halts. Three plays therefore take 3 * 2 = 6.
struct LoopCase {
    const char* name;
    int loops;  // the loop extension's count, -1 without one
    int ticks;  // steps until the animation halts, -1 for none
    friend void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }
};

class GifRendererLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(GifRendererLoops, PlaysAsOftenAsTheLoopExtensionSaysAndStaysOnTheLastFrame) {
    const LoopCase& c = GetParam();
    Player p(2, 1);
    TwoFrames(p.image, c.loops);
    p.Show();
    int ticks = 0;
    // Well above the longest finite case of 6 steps, so reaching it stands for an animation that
    // does not end.
    constexpr int kBound = 60;
    while (ticks < kBound && p.Tick()) ++ticks;
    if (c.ticks < 0) {
        EXPECT_EQ(ticks, kBound) << "without end";
        return;
    }
    EXPECT_EQ(ticks, c.ticks);
    // The halting step is signalled and drawn like the others, but it must not clear frame 1's
    // area as the start of another play would.
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, G}));
    p.Show();
    EXPECT_FALSE(p.clock.Armed()) << "a halted animation stays halted";
}

const LoopCase loopCases[] = {
    {"WithoutLoopExtensionOnePlay", -1, 2}, {"CountOne", 1, 2}, {"CountThree", 3, 6}, {"CountZeroWithoutEnd", 0, -1},
};

INSTANTIATE_TEST_SUITE_P(Table, GifRendererLoops, ::testing::ValuesIn(loopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A disposal takes effect when the next frame is due, so it is seen in the row after frame 2, not
// in the one that shows frame 1.
struct DisposalCase {
    const char* name;
    int disposal;
    bool transparent;  // a transparent picture shows the canvas where it is cleared
    std::vector<uint32_t> afterFrame2;
    friend void PrintTo(const DisposalCase& c, std::ostream* os) { *os << c.name; }
};

class GifRendererDisposal : public ::testing::TestWithParam<DisposalCase> {};

// Frame 2 lies outside frame 1's rectangle, so the middle two pixels show frame 1's disposal
// alone.
TEST_P(GifRendererDisposal, WhatTheFrameBufferHoldsUnderTheNextFrame) {
    // Frame 0 fills a 4 x 1 screen red, frame 1 puts green on its middle two pixels with the
    // disposal given, frame 2 blue on the last pixel.
    const DisposalCase& c = GetParam();
    Player p(4, 1);
    Control(AddFrame(p.image, 0, 0, 4, 1, {0, 0, 0, 0}, {kRed}), dmNone);
    Control(AddFrame(p.image, 1, 0, 2, 1, {0, 0}, {kGreen}), c.disposal);
    // Its transparent index is never used; it makes the picture transparent.
    Control(AddFrame(p.image, 3, 0, 1, 1, {0}, {kBlue, 0}), dmNone, c.transparent ? 1 : -1);
    // Set before the first draw, because changing a drawing setting drops the running renderer.
    p.image.SetTransparent(c.transparent);
    p.Show();
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, R, R, R}));
    ASSERT_TRUE(p.Tick());
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, G, G, R}));
    ASSERT_TRUE(p.Tick());
    EXPECT_EQ(p.Row(), c.afterFrame2);
}

// The middle pixels tell the cases apart: green is kept, grey or the canvas is cleared, red is
// restored from frame 0. Disposal value 5 keeps the pixels as dmNone does.
const DisposalCase disposalCases[] = {
    {"None", dmNone, false, {R, G, G, B}},
    {"NoDisposal", dmNoDisposal, false, {R, G, G, B}},
    {"BackgroundColour", dmBackground, false, {R, Grey, Grey, B}},
    {"BackgroundTheCanvas", dmBackground, true, {R, kCanvas, kCanvas, B}},
    {"Previous", dmPrevious, false, {R, R, R, B}},
    {"PreviousTransparent", dmPrevious, true, {R, R, R, B}},
    {"UndefinedKeeps", 5, false, {R, G, G, B}},
};

INSTANTIATE_TEST_SUITE_P(Table, GifRendererDisposal, ::testing::ValuesIn(disposalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows run R R R, then G G R, then Grey B B once frame 1 is cleared and frame 2 drawn.
// Restoring gives Grey Grey R, and frame 3 puts green on the last pixel. A copy saved before the
// clearing would bring back green or red at the left.
TEST(GifRendererDisposal, RestoringPreviousAfterAClearedFrameRestoresTheClearing) {
    // As the picture composes it: what lay under frame 2 is frame 0 with frame 1's rectangle cleared.
    Player p(3, 1);
    Control(AddFrame(p.image, 0, 0, 3, 1, {0, 0, 0}, {kRed}), dmNone);
    Control(AddFrame(p.image, 0, 0, 2, 1, {0, 0}, {kGreen}), dmBackground);
    Control(AddFrame(p.image, 1, 0, 2, 1, {0, 0}, {kBlue}), dmPrevious);
    AddFrame(p.image, 2, 0, 1, 1, {0}, {kGreen});
    p.Show();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.Tick());
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{Grey, Grey, G}));
}

// The endless loop is needed here: with one play the second step would halt and leave R, G. Frame
// 0 covers just x = 0, so the grey at x = 1 can come from the clearing alone.
TEST(GifRendererLoop, ANewPlayStartsWithTheLastFramesAreaCleared) {
    Player p(2, 1);
    TwoFrames(p.image, 0);
    p.Show();
    ASSERT_TRUE(p.Tick());
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, G}));
    ASSERT_TRUE(p.Tick());
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, Grey})) << "frame 1 kept no disposal, yet its area is cleared";
}

// The empty frame's delay of 500 would give 6000 ms. One step goes straight from frame 0 to frame
// 2, and the timer gets 7 * 12 = 84 ms from the latter.
TEST(GifRendererEmptyFrames, FramesWithoutImageDataAreSteppedOver) {
    Player p(2, 1);
    Control(AddFrame(p.image, 0, 0, 1, 1, {0}, {kRed}), dmNone);
    Control(*new TVsGIFFrame(&p.image), dmNone, -1, 500);
    Control(AddFrame(p.image, 1, 0, 1, 1, {0}, {kGreen}), dmNone, -1, 7);
    p.Show();
    ASSERT_TRUE(p.Tick());
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, G}));
    EXPECT_EQ(p.clock.Armed(), 84u) << "the display time of the frame shown";
}

struct EmptyCase {
    const char* name;
    bool firstHasData;
    int loops;
    int ticks;  // steps before the animation halts
    friend void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }
};

// The parameterized tests are registered as Table/GifRendererEmptyFrames, so they do not clash
// with the plain test that uses the same suite name.
class GifRendererEmptyFrames : public ::testing::TestWithParam<EmptyCase> {};

// With data in frame 0 the timer is armed once, and that step finds no other frame to show and
// halts, even in an endless loop. With no data anywhere no timer is armed at all. Without this
// halt an endless loop would search the empty frames forever.
TEST_P(GifRendererEmptyFrames, NothingLeftToStepToHalts) {
    const EmptyCase& c = GetParam();
    Player p(2, 1);
    if (c.firstHasData)
        Control(AddFrame(p.image, 0, 0, 1, 1, {0}, {kRed}), dmNone);
    else
        Control(*new TVsGIFFrame(&p.image), dmNone);
    for (int i = 0; i < 3; ++i) Control(*new TVsGIFFrame(&p.image), dmNone, -1, 1);
    if (c.loops >= 0) (new TVsGIFLoopExtension(p.image.Images().Frames(0)))->SetLoops(uint16_t(c.loops));
    p.Show();
    int ticks = 0;
    while (ticks < 10 && p.Tick()) ++ticks;
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_FALSE(p.clock.Armed());
    // Without any frame to draw the picture still paints its background over the rectangle.
    EXPECT_EQ(p.Row()[0], c.firstHasData ? R : Grey);
}

const EmptyCase emptyCases[] = {
    {"LaterFramesEmptyWithoutEnd", true, 0, 1},
    {"LaterFramesEmptyOnePlay", true, -1, 1},
    {"NoFrameHasDataWithoutEnd", false, 0, 0},
    {"NoFrameHasDataOnePlay", false, -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, GifRendererEmptyFrames, ::testing::ValuesIn(emptyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The delays differ so that the armed time names the frame: 5 * 12 = 60 ms for frame 0, 9 * 12 =
// 108 for frame 1.
TEST(GifRendererDraw, AnotherRectangleStartsAgainAtFrame0) {
    Player p(4, 1);
    TVsGIFFrame& first = AddFrame(p.image, 0, 0, 1, 1, {0}, {kRed});
    Control(first, dmNone, -1, 5);
    Control(AddFrame(p.image, 1, 0, 1, 1, {0}, {kGreen}), dmNone, -1, 9);
    p.rect = {0, 0, 2, 1};
    p.Show();
    ASSERT_TRUE(p.Tick());
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, G, kCanvas, kCanvas}));
    p.rect = {2, 0, 4, 1};
    p.Show();
    // The first two pixels are what the earlier draws left on the surface; the new rectangle shows
    // frame 0 and its background.
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, G, R, Grey}));
    EXPECT_EQ(p.clock.Armed(), 60u) << "frame 0's display time";
    ASSERT_TRUE(p.Tick());
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, G, R, G}));
    // Going back to the first rectangle is a change too: its earlier progress is not kept, and
    // frame 1's green gives way to grey.
    p.rect = {0, 0, 2, 1};
    p.Show();
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, Grey, R, G}));
}

// The 2 x 1 picture fills 4 x 2, so a source pixel covers a 2 x 2 block; the second row is checked
// as well as the first.
TEST(GifRendererDraw, AStretchedRectangleScalesEveryFrame) {
    Player p(4, 2);
    TwoFrames(p.image);
    p.Show();
    ASSERT_TRUE(p.Tick());
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, R, G, G}));
    EXPECT_EQ(p.surface.At(3, 1) & 0xFFFFFF, G);
}

// The endless loop rules out a finished play as the reason for the missing timer.
TEST(GifRendererSpeed, SpeedZeroStandsStillOnTheFirstFrame) {
    Player p(2, 1);
    TwoFrames(p.image, 0);
    p.image.SetAnimationSpeed(0);
    p.Show();
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, Grey}));
    EXPECT_FALSE(p.clock.Armed());
    EXPECT_EQ(p.clock.LiveTimers(), 0);
}

// Timers are counted on one shared clock, so each block must leave the count at zero for the next
// one to mean anything.
TEST(GifRendererLifetime, NoTimerOutlivesThePictureOrItsRenderer) {
    DrivenClock clock;
    pngtest::Surface s(2, 1);
    auto show = [&](TVsGIFImage& image) { s.Canvas().StretchDraw(RECT{0, 0, 2, 1}, image); };
    auto animated = [&] {
        auto image = std::make_unique<DrivenImage>(clock);
        TwoFrames(*image, 0);
        image->SetAnimate(true);
        show(*image);
        EXPECT_TRUE(clock.Armed());
        return image;
    };

    animated().reset();
    EXPECT_EQ(clock.LiveTimers(), 0) << "freed while a frame is due";

    auto image = animated();
    delete image->Images().Frames(1);
    EXPECT_EQ(clock.LiveTimers(), 0) << "a frame of the animation freed";

    // The new picture is built before the assignment frees the old one, whose timer is already
    // gone by then.
    image = animated();
    image->SetAnimate(false);
    EXPECT_EQ(clock.LiveTimers(), 0) << "a drawing setting changed";

    // The host's change handler frees the picture while the step is signalled.
    struct Freer {
        // The handler destroys the picture that is calling it, so nothing on the way back to
        // Fire() may touch the picture or its renderer. The heap check at the end looks for damage
        // from that.
        std::unique_ptr<DrivenImage> image;
        void Changed(rtl::TPersistent*) { image.reset(); }
    } freer{animated()};
    freer.image->OnChange = rtl::MakeMethod<&Freer::Changed>(&freer);
    EXPECT_TRUE(clock.Fire());
    EXPECT_FALSE(freer.image);
    EXPECT_EQ(clock.LiveTimers(), 0);
    EXPECT_TRUE(testsupport::HeapsValid());
}

// Suspending nests: two suspends need two resumes before the picture animates again. A halt
// survives a suspend and resume, so the finished play stays on its last frame.
TEST(GifRendererLifetime, SuspendingStopsTheTimerAndResumingStartsItUnlessHalted) {
    Player p(2, 1);
    TwoFrames(p.image);
    p.Show();
    p.image.SuspendDraw();
    p.image.SuspendDraw();
    EXPECT_EQ(p.clock.LiveTimers(), 0);
    p.image.ResumeDraw();
    EXPECT_EQ(p.clock.LiveTimers(), 0) << "only the outermost resume restarts";
    p.image.ResumeDraw();
    p.Show();
    EXPECT_EQ(p.clock.Armed(), 120u);
    ASSERT_TRUE(p.Tick());
    ASSERT_TRUE(p.Tick());
    EXPECT_FALSE(p.clock.Armed()) << "one play";
    p.image.SuspendDraw();
    p.image.ResumeDraw();
    p.Show();
    EXPECT_FALSE(p.clock.Armed()) << "halted until the renderer starts again";
    EXPECT_EQ(p.Row(), (std::vector<uint32_t>{R, G}));
}

// Every composed animation: a frame without graphic control stays under the next one in both.
std::vector<std::string> Animations() {
    std::vector<std::string> names;
    for (const std::string& name : ComposedCorpusFiles())
        if (Reference().at(name).images.size() > 1) names.push_back(name);
    return names;
}

class GifRendererCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(GifRendererCorpus, EveryFrameOfTheFirstPlayShowsWhatThePictureComposes) {
    DrivenClock clock;
    DrivenImage image(clock);
    BytesStream stream(CorpusFile(rtl::Utf8ToWide(GetParam())));
    image.LoadFromStream(stream);
    const std::vector<std::vector<uint32_t>> played = PlayedScreens(image, clock);
    // One screen per frame is expected, and the ASSERT on the size also keeps the index into
    // played within range below.
    ASSERT_EQ(int(played.size()), image.Images().Count());
    for (int k = 0; k < image.Images().Count(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        EXPECT_EQ(DifferentPixels(ShownScreen(image, k), played[size_t(k)]), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Giflib, GifRendererCorpus, ::testing::ValuesIn(Animations()), testsupport::FileStemName());

class GifRendererObjects : public ::testing::TestWithParam<int> {};

// The n frames take n steps, the last of which halts the play. The count is taken after the first
// draw, so objects made once for the whole playback are not charged to the frames.
TEST_P(GifRendererObjects, APlaybackMakesNoObjectPerFrame) {
    // Frames of a pixel each with their own colour table, as animations with local tables have.
    const int n = GetParam();
    Player p(4, 4);
    // The frames walk over the 16 pixels of the surface, row by row. The colour's product is an
    // int: for the last of 30000 frames it is 29999 * 66309 = 1989203691, which still fits, but
    // not many more frames would.
    for (int i = 0; i < n; ++i)
        Control(AddFrame(p.image, i % 4, (i / 4) % 4, 1, 1, {0}, {vcl::TColor(i * 0x010305 & 0xFFFFFF)}), dmNone, -1, 1);
    p.Show();
    const int before = testsupport::GdiObjectsLeft();
    for (int i = 1; i <= n; ++i) ASSERT_TRUE(p.Tick()) << "step " << i;
    EXPECT_FALSE(p.clock.Armed()) << "one play, halted on the last frame";
    // Two objects of slack whatever n is. With 30000 frames, one kept per frame would also pass
    // the default Windows limit of 10000 GDI handles for a process.
    EXPECT_GE(testsupport::GdiObjectsLeft(), before - 2);
    EXPECT_EQ(p.surface.At((n - 1) % 4, ((n - 1) / 4) % 4) & 0xFFFFFF, Rgb(vcl::TColor((n - 1) * 0x010305 & 0xFFFFFF)));
}

INSTANTIATE_TEST_SUITE_P(Frames, GifRendererObjects, ::testing::Values(1000, 30000));

// The thread's windows that only take messages: where the platform's timers live.
int HiddenWindows() {
    // The search under HWND_MESSAGE also returns windows of other threads and processes, so those
    // of the calling thread alone are counted.
    int n = 0;
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
        n += GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId();
    return n;
}

// Uses a plain TVsGIFImage, which runs on the system's timer. Counts are compared with the one at
// the start, since the thread may already own other message windows.
TEST(GifRendererSystemClock, TheTimerWindowGoesWithThePictureAndWithTheRelease) {
    const int before = HiddenWindows();
    pngtest::Surface s(2, 1);
    auto animated = [&] {
        auto image = std::make_unique<TVsGIFImage>();
        TwoFrames(*image, 0);
        image->SetAnimate(true);
        s.Canvas().StretchDraw(RECT{0, 0, 2, 1}, *image);
        EXPECT_EQ(HiddenWindows(), before + 1) << "the armed timer's window";
        return image;
    };
    animated().reset();
    EXPECT_EQ(HiddenWindows(), before);

    auto image = animated();
    // The picture is still alive and animated here. Freeing it afterwards must cope with a timer
    // window that has already gone.
    vcl::ReleaseWindows();
    EXPECT_EQ(HiddenWindows(), before) << "the plug-in's Finalize leaves no timer";
    image.reset();
    EXPECT_EQ(HiddenWindows(), before);
}

}  // namespace
