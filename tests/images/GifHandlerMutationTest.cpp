// Handlers that change the picture under a running operation: while it draws, composes, renders a
// step, optimises or loads, a progress, change or warning handler (or the change handler of the
// bitmap it composes into) frees a frame, clears or reloads the picture, or frees it. The operation
// ends on live memory without an error, the heaps stay valid, and the picture is as the handler left it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/images/support/GifDrivenClock.h"
#include "tests/images/support/GifPictureFixture.h"
#include "tests/images/support/PngSurface.h"
#include "tests/support/HeapCheck.h"

using namespace giftest;

namespace {

enum class Action { FreeFrame, Clear, Reload, FreePicture };
enum class Operation {
    Draw,
    StretchDraw,
    Bitmap32,
    PlatformBitmap32,
    FramePlatformBitmap32,
    RenderStep,
    Optimize,
    OptimizeColorMap,
    Load
};

// Four frames of 120 x 100 with their own colours and every disposal; the screen is narrower than
// they are, which the load warns of.
const Bytes& Source() {
    static const Bytes file = [] {
        TVsGIFImage image;
        AddAnimation(image, 4, 120, 100, 3);
        Bytes bytes = SaveGif(image);
        // A screen narrower than the frames, which the first one grows with a warning.
        bytes[6] = 100;
        bytes[7] = 0;
        return bytes;
    }();
    return file;
}

struct HandlerCase {
    Operation operation;
    Action action;
    int call;  // the handler call that acts, from 1
};

std::string Name(const HandlerCase& c) {
    static const char* operations[] = {"Draw",       "StretchDraw", "Bitmap32",         "PlatformBitmap32",
                                       "FramePlatformBitmap32", "RenderStep", "Optimize", "OptimizeColorMap", "Load"};
    static const char* actions[] = {"FreesAFrame", "Clears", "Reloads", "FreesThePicture"};
    return std::string(operations[int(c.operation)]) + actions[int(c.action)] + "AtCall" + std::to_string(c.call);
}

// The picture, the host that draws it, and the handlers that act once.
struct Host {
    explicit Host(const HandlerCase& c) : c(c) {
        BytesStream stream(Source());
        image->LoadFromStream(stream);
    }
    void Watch() {
        image->OnProgress = rtl::MakeMethod<&Host::Progress>(this);
        image->OnChange = rtl::MakeMethod<&Host::Changed>(this);
        image->OnWarning = rtl::MakeMethod<&Host::Warned>(this);
        target.OnChange = rtl::MakeMethod<&Host::Changed>(this);
    }
    void Show() {
        if (image) surface.Canvas().StretchDraw(RECT{0, 0, 120, 100}, *image);
    }
    void Act() {
        if (++calls != c.call) return;
        acted = true;
        switch (c.action) {
            case Action::FreeFrame: delete image->Images().Frames(0); break;
            case Action::Clear: image->Clear(); break;
            case Action::Reload: {
                BytesStream stream(Source());
                image->LoadFromStream(stream);
                break;
            }
            case Action::FreePicture: image.reset(); break;
        }
    }
    void Progress(rtl::TPersistent*, vcl::TProgressStage, uint8_t, bool, const RECT&, const std::wstring&) { Act(); }
    void Changed(rtl::TPersistent*) {
        Act();
        // The host draws a picture that tells of a change again, as a player's host does.
        if (c.operation == Operation::RenderStep && image && !drawing) {
            drawing = true;
            Show();
            drawing = false;
        }
    }
    void Warned(const void*, TVsGIFSeverity, const std::wstring&) { Act(); }

    const HandlerCase c;
    DrivenClock clock;
    std::unique_ptr<DrivenImage> image = std::make_unique<DrivenImage>(clock);
    pngtest::Surface surface{120, 100};
    vcl::TBitmap target;
    int calls = 0;
    bool acted = false, drawing = false;
};

class GifHandler : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(GifHandler, TheOperationEndsOnLiveMemory) {
    const HandlerCase& c = GetParam();
    testsupport::ScopedHeapCheck heaps;
    Host host(c);
    const int frames = host.image->Images().Count();
    ASSERT_EQ(frames, 4);
    if (c.operation == Operation::RenderStep) {
        host.image->SetAnimate(true);
        host.Show();
    }
    if (c.operation == Operation::OptimizeColorMap)
        for (int i = 0; i < frames; ++i) host.image->Images().Frames(i)->SetHasBitmap(true);
    host.Watch();
    EXPECT_NO_THROW({
        gr32::TBitmap32 b;
        BytesStream stream(Source());
        switch (c.operation) {
            case Operation::Draw: host.surface.Canvas().Draw(0, 0, *host.image); break;
            case Operation::StretchDraw: host.surface.Canvas().StretchDraw(RECT{0, 0, 240, 200}, *host.image); break;
            case Operation::Bitmap32: host.image->GetBitmap32(frames - 1, b); break;
            case Operation::PlatformBitmap32: host.image->GetBitmap32(frames - 1, host.target); break;
            case Operation::FramePlatformBitmap32: host.image->Images().Frames(frames - 1)->GetBitmap32(host.target); break;
            case Operation::RenderStep: host.clock.Fire(); break;
            case Operation::Optimize: host.image->Optimize(GIFAllOptimizeOptions); break;
            case Operation::OptimizeColorMap: host.image->OptimizeColorMap(); break;
            case Operation::Load: host.image->LoadFromStream(stream); break;
        }
    });
    if (!host.acted) {
        ASSERT_TRUE(host.image);
        return;
    }
    switch (c.action) {
        case Action::FreePicture: EXPECT_FALSE(host.image); return;
        case Action::Clear: EXPECT_TRUE(host.image->Empty()); break;
        case Action::Reload: EXPECT_EQ(host.image->Images().Count(), frames); break;
        case Action::FreeFrame: EXPECT_LE(host.image->Images().Count(), frames); break;
    }
    // What is left is a picture like any other.
    host.image->OnChange = {};
    host.image->OnProgress = {};
    host.image->OnWarning = {};
    for (int k = 0; k < host.image->Images().Count(); ++k) {
        gr32::TBitmap32 b;
        EXPECT_TRUE(host.image->GetBitmap32(k, b)) << k;
    }
    host.Show();
    if (!host.image->Empty()) {
        EXPECT_FALSE(SaveGif(*host.image).empty());
    }
}

std::vector<HandlerCase> HandlerCases() {
    std::vector<HandlerCase> cases;
    for (int o = 0; o <= int(Operation::Load); ++o)
        for (int a = 0; a <= int(Action::FreePicture); ++a)
            for (int call : {1, 3}) cases.push_back({Operation(o), Action(a), call});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, GifHandler, ::testing::ValuesIn(HandlerCases()),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
