/*
 * Checks that forms rescale once, and by the right amount, when they are shown, when the user's
 * scale factor changes and when Windows reports a new monitor density. TScaledForm starts from a
 * known design at 96 PPI, writes its density changes to a shared journal and counts the moves of
 * its window. The tests compare journal, counter and bounds with values computed from the density
 * and the factor. The factor outlives a single form, so the fixture sets it to 1 before and after
 * a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/uVsAutoScalingForm.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/display/DisplayFixture.h"

namespace display {
namespace {

// Shared by all forms of a test, so that it also shows the order in which they change. An entry
// reads "A 96>144". ScalingTest::SetUp empties it.
std::vector<std::wstring> journal;

// A form of 400 x 300 at 96 PPI with one label, recording its density changes.
class TScaledForm : public TVsAutoScalingForm {
public:
    TScaledForm(const std::wstring& aName, vcl::TFormBorderStyle aBorder) : TVsAutoScalingForm(vcl::Application) {
        SetName(aName);
        vcl::TComponentLoader loader(this);
        SetBorderStyle(aBorder);
        SetBounds(20, 20, 400, 300);
        label = new vcl::TLabel(this);
        loader.Add(label);
        // A label that sized itself to its caption would not keep the 100 x 20 that the tests
        // scale.
        label->SetAutoSize(false);
        label->SetBounds(8, 16, 100, 20);
        label->SetParent(this);
        OnBeforeMonitorDpiChanged = rtl::MakeMethod<&TScaledForm::Before>(this);
        loader.Finish();
    }
    void Before(rtl::TPersistent*, int aOld, int aNew) {
        journal.push_back(Name() + L" " + std::to_wstring(aOld) + L">" + std::to_wstring(aNew));
    }
    // Every move or resize of the window: one a SetWindowPos.
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == WM_WINDOWPOSCHANGING) {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
            // A change of the stacking order or visibility alone carries both flags and is not
            // counted. With one of them missing, the window is moved or resized and the call
            // counts once, even if it does both.
            if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) ++moves;
        }
        TVsAutoScalingForm::WndProc(Message);
    }
    vcl::TLabel* label;
    int moves = 0;
};

class ScalingTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        journal.clear();
        SetUiScale(1.0f);
        ppi = vcl::Screen->MonitorFromWindow(host).PixelsPerInch;
    }
    void TearDown() override {
        // Forms still alive may be rescaled by this and write to the journal, which is why SetUp
        // clears it again.
        SetUiScale(1.0f);
        DisplayTest::TearDown();
    }
    // Fits forms that are still at their design density; the old value is fixed at 96.
    std::wstring Change(const wchar_t* name, int to) { return std::wstring(name) + L" 96>" + std::to_wstring(to); }
    int ppi = 96;
};

TEST_F(ScalingTest, TheDesktopDensityIsTheOneThisRunWasStartedFor) {
    const char* prefix = getenv("TORVEL_PREFIX");
    // An unset variable or another prefix means 96. The other tests take the density as they find
    // it, so a desktop started at the wrong one would show up here alone.
    int expected = prefix && std::string(prefix) == "x11-144" ? 144 : 96;
    EXPECT_EQ(ppi, expected);
    EXPECT_EQ(vcl::Screen->PixelsPerInch(), expected);
}

TEST_F(ScalingTest, ShowingScalesToTheMonitorOnceAndShowingAgainChangesNothing) {
    auto* form = new TScaledForm(L"A", vcl::bsSizeable);
    form->Show();
    EXPECT_EQ(form->PixelsPerInch(), ppi);
    EXPECT_EQ(form->label->Width(), MulDiv(100, ppi, 96));
    EXPECT_EQ(form->label->Top(), MulDiv(16, ppi, 96));
    form->Hide();
    form->Show();
    std::vector<std::wstring> expected;
    // At 96 PPI there is nothing to scale and the journal stays empty. At 144 it holds one entry
    // although the form was shown twice.
    if (ppi != 96) expected.push_back(Change(L"A", ppi));
    EXPECT_EQ(journal, expected);
}

TEST_F(ScalingTest, ANewFactorRescalesEveryLiveFormOnceInListOrder) {
    auto* a = new TScaledForm(L"A", vcl::bsSizeable);
    auto* b = new TScaledForm(L"B", vcl::bsDialog);
    auto* gone = new TScaledForm(L"Gone", vcl::bsDialog);
    // A destroyed form must have left the list of live forms, or the new factor would reach freed
    // memory. Its name must not appear in the journal.
    delete gone;
    SetUiScale(1.25f);
    SetUiScale(1.25f);
    // On a 96 PPI monitor this is 120, so the label's height of 20 becomes 25. The second call
    // with the same factor adds no entries.
    const int target = VsScaledPPI(ppi, 1.25f);
    EXPECT_EQ(journal, (std::vector<std::wstring>{Change(L"A", target), Change(L"B", target)}));
    EXPECT_EQ(a->PixelsPerInch(), target);
    EXPECT_EQ(b->label->Height(), MulDiv(20, target, 96));
}

TEST_F(ScalingTest, AFactorThatCannotScaleIsRefusedBeforeAnyFormIsTouched) {
    new TScaledForm(L"A", vcl::bsSizeable);
    // Starting from 1.5 shows whether a refused value leaves the old factor in place or falls back
    // to 1. The change to 1.5 is journalled itself, hence the clearing.
    SetUiScale(1.5f);
    journal.clear();
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SetUiScale(bad);
        EXPECT_EQ(GetUiScale(), 1.5f) << bad;
    }
    EXPECT_TRUE(journal.empty());
}

struct TDpiCase {
    const char* Name;
    vcl::TFormBorderStyle Border;
    float Scale;
    int MessageDpi;
    SIZE Expected;  // cx -1: the suggested rectangle's size
};

class ScalingDpiMessageTest : public ScalingTest, public testing::WithParamInterface<TDpiCase> {};

TEST_P(ScalingDpiMessageTest, SetsTheSizeByTheBorder) {
    const TDpiCase& c = GetParam();
    auto* form = new TScaledForm(L"F", c.Border);
    // Asking for the handle makes the window exist, so that there is something to send the message
    // to.
    form->Handle();
    SetUiScale(c.Scale);
    // The factor has just rescaled the form. Back at 96, the message brings a real change in the
    // cases whose target is 120 or 144.
    form->ScaleForPPI(96);
    // 333 x 222 is no scaled form of 400 x 300, so the final size tells which of the two was used.
    RECT suggested{30, 40, 30 + 333, 40 + 222};
    form->moves = 0;
    SendMessageW(form->Handle(), vcl::WM_DPICHANGED_MESSAGE, MAKEWPARAM(c.MessageDpi, c.MessageDpi),
                 reinterpret_cast<LPARAM>(&suggested));
    SIZE expected = c.Expected.cx < 0 ? SIZE{333, 222} : c.Expected;
    EXPECT_EQ(form->moves, 1) << "one SetWindowPos, straight to the rectangle";
    EXPECT_EQ(form->Left(), 30);
    EXPECT_EQ(form->Top(), 40);
    EXPECT_EQ(form->Width(), expected.cx);
    EXPECT_EQ(form->Height(), expected.cy);
    EXPECT_EQ(form->PixelsPerInch(), VsScaledPPI(c.MessageDpi, c.Scale));
    EXPECT_EQ(suggested.right, 30 + 333) << "the system's rectangle is not written";
}

// Fixed borders scale 400 x 300 by density and factor: 144/96 gives 600 x 450, and 96 PPI with the
// factor 1.25 counts as 120 and gives 500 x 375. Sizeable borders take the 333 x 222 as it is.
INSTANTIATE_TEST_SUITE_P(
    Borders, ScalingDpiMessageTest,
    testing::Values(TDpiCase{"FixedBorderTakesItsDesignSize", vcl::bsDialog, 1.0f, 144, {600, 450}},
                    TDpiCase{"FixedBorderWithTheFactor", vcl::bsSingle, 1.25f, 96, {500, 375}},
                    TDpiCase{"SizeableKeepsTheSuggestion", vcl::bsSizeable, 1.0f, 144, {-1, 0}},
                    TDpiCase{"SizeableToolWindowKeepsTheSuggestion", vcl::bsSizeToolWin, 1.0f, 120, {-1, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The About box's case: a fixed form moved to a denser monitor and back, each time in one move to the
// rectangle its design size gives at the new density, its controls scaled with it.
TEST_F(ScalingTest, AFixedFormGoesTo144AndBackInOneMoveEach) {
    auto* form = new TScaledForm(L"F", vcl::bsDialog);
    form->ScaleForPPI(96);
    form->Show();
    struct {
        int dpi;
        RECT suggested;
        RECT expected;
        // The label follows the same ratio: 8,16 and 100 x 20 become 12,24 and 150 x 30 at 144,
        // and must return to exactly the first numbers at 96.
        RECT label;
    } steps[] = {{144, {30, 40, 30 + 333, 40 + 222}, {30, 40, 30 + 600, 40 + 450}, {12, 24, 12 + 150, 24 + 30}},
                 {96, {50, 60, 50 + 333, 60 + 222}, {50, 60, 50 + 400, 60 + 300}, {8, 16, 8 + 100, 16 + 20}}};
    for (auto& step : steps) {
        SCOPED_TRACE(step.dpi);
        form->moves = 0;
        SendMessageW(form->Handle(), vcl::WM_DPICHANGED_MESSAGE, MAKEWPARAM(step.dpi, step.dpi),
                     reinterpret_cast<LPARAM>(&step.suggested));
        EXPECT_EQ(form->moves, 1);
        RECT window;
        // The rectangle is asked of the window itself, so a form that merely noted its new bounds
        // would fail.
        GetWindowRect(form->Handle(), &window);
        EXPECT_TRUE(EqualRect(&window, &step.expected))
            << window.left << "," << window.top << " " << window.right - window.left << "x" << window.bottom - window.top;
        EXPECT_EQ(form->PixelsPerInch(), step.dpi);
        const RECT label = form->label->BoundsRect();
        EXPECT_TRUE(EqualRect(&label, &step.label)) << label.left << "," << label.top << " " << label.right - label.left;
    }
}

}  // namespace
}  // namespace display
