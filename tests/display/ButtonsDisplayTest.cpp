/*
 * Drives button controls with real pointer input on a visible form and checks the events, mouse
 * capture and modal results that follow. A test builds its control on the fixture's form, queues
 * steps on a stepper and blocks in ShowModal, whose message loop lets the stepper's timer run
 * them. Input travels through the system's queue, so steps that send it are followed by steps that
 * wait for its effect. The handlers count into the fixture's counters, which are read inside the
 * loop and after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "localisation/controls/RQButton.h"
#include "localisation/controls/RQLinkButton.h"
#include "tests/display/DisplayFixture.h"
#include "tests/localisation/support/RecordingShell.h"

namespace display {
namespace {

// The result is in screen coordinates, as SendMouse and PointerAt need; an odd sum loses its half,
// so edges at 200 and 281 give 240.
POINT CentreOf(vcl::TWinControl& aControl) {
    RECT r;
    GetWindowRect(aControl.Handle(), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool PointerAt(POINT aScreen) {
    POINT p;
    GetCursorPos(&p);
    return p.x == aScreen.x && p.y == aScreen.y;
}

struct TCounts {
    int clicks = 0, hovers = 0, leaves = 0;
    void Click(rtl::TPersistent*) { ++clicks; }
    void Hover(rtl::TPersistent*, vcl::TShiftState, int, int) { ++hovers; }
    void Leave(rtl::TPersistent*) { ++leaves; }
};

class ButtonsDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        form = new vcl::TForm(vcl::Application);
        form->SetBorderStyle(vcl::bsDialog);
        form->SetBounds(100, 100, 320, 160);
    }
    // Moves the pointer to where the place is when the step runs, and waits until it is there.
    void MoveTo(TStepper& aSteps, std::function<POINT()> aWhere, const char* aWhat) {
        // Both steps outlive this call, so they share the target through a shared_ptr and hold
        // their own copy of aWhere. The place is worked out only when the step runs, because the
        // window has no final position while the steps are being queued. The move is sent once;
        // only the wait for its arrival is retried.
        auto target = std::make_shared<POINT>();
        aSteps.Add([=] {
            *target = aWhere();
            SendMouse(MOUSEEVENTF_MOVE, *target);
            return true;
        }, aWhat);
        aSteps.Add([=] { return PointerAt(*target); }, aWhat);
    }
    // Shows the form modally while the steps run; a last step ends the loop.
    vcl::TModalResult Run(TStepper& aSteps) {
        // Goes behind the steps already queued, so Run must be called after the last Add. The
        // rescue's 99 differs from mrOk, which lets a caller tell a rescued loop from a finished
        // one.
        aSteps.Add([&] { form->SetModalResult(vcl::mrOk); return true; }, "end");
        aSteps.Rescue = [&] { form->SetModalResult(99); };
        aSteps.Start();
        const vcl::TModalResult result = form->ShowModal();
        EXPECT_FALSE(aSteps.Failed());
        return result;
    }
    vcl::TForm* form = nullptr;
    // A fixture member, so the bound handlers still have their target while TearDown releases the
    // windows.
    TCounts counts;
};

// Does not use Run, whose last step would set mrOk itself: here only the button can produce that
// result.
TEST_F(ButtonsDisplayTest, ARealClickEndsTheModalLoopWithTheButtonsModalResult) {
    auto* ok = new TRQButton(form);
    ok->SetParent(form);
    ok->SetCaption(L"OK");
    ok->SetBounds(200, 90, 80, 26);
    ok->SetModalResult(vcl::mrOk);
    ok->OnClick = rtl::MakeMethod<&TCounts::Click>(&counts);
    TStepper steps;
    steps.Rescue = [&] { form->SetModalResult(99); };
    steps.Add([&] { return ok->HandleAllocated() && IsWindowVisible(ok->Handle()); }, "shown");
    MoveTo(steps, [&] { return CentreOf(*ok); }, "onto the button");
    // Pressed, moved away and released: no click, and the loop goes on.
    steps.Add([&] { SendMouse(MOUSEEVENTF_LEFTDOWN); return true; }, "press");
    // The button is 80 wide, so 150 to the left of its centre is well outside it.
    MoveTo(steps, [&] { return POINT{CentreOf(*ok).x - 150, CentreOf(*ok).y}; }, "away while pressed");
    steps.Add([&] { SendMouse(MOUSEEVENTF_LEFTUP); return true; }, "release outside");
    // Without this wait the next step could find zero clicks merely because the release had not
    // been handled yet.
    steps.Add([&] { return !ok->MouseCapture() && GetCapture() == nullptr; }, "the press is over");
    steps.Add([&] {
        EXPECT_EQ(counts.clicks, 0);
        EXPECT_EQ(form->ModalResult(), vcl::mrNone);
        return true;
    }, "no click");
    MoveTo(steps, [&] { return CentreOf(*ok); }, "back onto the button");
    steps.Add([&] { SendMouse(MOUSEEVENTF_LEFTDOWN); SendMouse(MOUSEEVENTF_LEFTUP); return true; }, "click");
    steps.Start();
    EXPECT_EQ(form->ShowModal(), vcl::mrOk);
    EXPECT_FALSE(steps.Failed());
    EXPECT_EQ(counts.clicks, 1);
}

TEST_F(ButtonsDisplayTest, ThePointerEnteringAndLeavingRaisesHoverAndLeaveOnce) {
    auto* button = new TRQButton(form);
    button->SetParent(form);
    button->SetBounds(40, 40, 80, 26);
    button->OnMouseHover = rtl::MakeMethod<&TCounts::Hover>(&counts);
    button->OnMouseLeave = rtl::MakeMethod<&TCounts::Leave>(&counts);
    TStepper steps;
    steps.Add([&] { return button->HandleAllocated() && IsWindowVisible(button->Handle()); }, "shown");
    // The pointer may start anywhere, so it is first put outside the button; 60 up clears the half
    // height of 13 and makes the next move a real entry.
    MoveTo(steps, [&] { return POINT{CentreOf(*button).x, CentreOf(*button).y - 60}; }, "above the button");
    MoveTo(steps, [&] { return CentreOf(*button); }, "onto the button");
    steps.Add([&] { return counts.hovers == 1 && button->Hovered(); }, "hovered");
    // Three pixels from the centre is still inside, so this move must not count as a second hover.
    MoveTo(steps, [&] { return POINT{CentreOf(*button).x + 3, CentreOf(*button).y}; }, "within the button");
    MoveTo(steps, [&] { return POINT{CentreOf(*button).x, CentreOf(*button).y - 60}; }, "off the button");
    steps.Add([&] { return counts.leaves == 1 && !button->Hovered(); }, "left");
    Run(steps);
    // Counted again after the loop, because the steps above passed as soon as the count reached
    // one and would miss a later repeat.
    EXPECT_EQ(counts.hovers, 1);
    EXPECT_EQ(counts.leaves, 1);
}

// A disabled window hears nothing of the pointer: the button enabled under it takes it as entering then.
TEST_F(ButtonsDisplayTest, AButtonEnabledUnderThePointerIsHoveredAndLeftOnceAfter) {
    auto* button = new TRQButton(form);
    button->SetParent(form);
    button->SetBounds(40, 40, 80, 26);
    button->SetEnabled(false);
    button->OnMouseHover = rtl::MakeMethod<&TCounts::Hover>(&counts);
    button->OnMouseLeave = rtl::MakeMethod<&TCounts::Leave>(&counts);
    TStepper steps;
    steps.Add([&] { return button->HandleAllocated() && IsWindowVisible(button->Handle()); }, "shown");
    MoveTo(steps, [&] { return CentreOf(*button); }, "onto the disabled button");
    // The check and the enabling share one step, so the zero count is taken right before the
    // change. No move is queued until the hover has been seen, so the hover must come without one.
    steps.Add([&] {
        EXPECT_EQ(counts.hovers, 0);
        EXPECT_FALSE(button->Hovered());
        button->SetEnabled(true);
        return true;
    }, "enable it");
    steps.Add([&] { return counts.hovers == 1 && button->Hovered(); }, "hovered");
    MoveTo(steps, [&] { return POINT{CentreOf(*button).x, CentreOf(*button).y - 60}; }, "off the button");
    steps.Add([&] { return counts.leaves == 1 && !button->Hovered(); }, "left");
    Run(steps);
    EXPECT_EQ(counts.hovers, 1);
    EXPECT_EQ(counts.leaves, 1);
}

TEST_F(ButtonsDisplayTest, ALinkOpensOnAReleaseOverItsTextOnly) {
    TRecordingShell shell;
    auto* link = new TRQLinkButton(form);
    link->SetParent(form);
    link->SetBounds(10, 20, 200, 24);
    link->SetCaption(L"www.example.org");
    link->SetLinkType(ltHTML);
    link->SetLink(L"www.example.org");
    link->SetShell(&shell);
    auto textCentre = [&] {
        const RECT& r = link->TextRect();
        return link->ClientToScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    TStepper steps;
    // The text rectangle is empty until the link has been painted, and textCentre has no use
    // before that.
    steps.Add([&] { return !IsRectEmpty(&link->TextRect()); }, "painted");
    MoveTo(steps, textCentre, "onto the text");
    steps.Add([&] { SendMouse(MOUSEEVENTF_LEFTDOWN); SendMouse(MOUSEEVENTF_LEFTUP); return true; }, "click");
    steps.Add([&] { return shell.opened.size() == 1; }, "opened");
    steps.Add([&] { SendMouse(MOUSEEVENTF_LEFTDOWN); return true; }, "press on the text");
    MoveTo(steps, [&] { return POINT{textCentre().x, textCentre().y + 60}; }, "away while pressed");
    steps.Add([&] { SendMouse(MOUSEEVENTF_LEFTUP); return true; }, "release away");
    steps.Add([&] { return GetCapture() == nullptr; }, "the press is over");
    Run(steps);
    // One entry proves both halves: the click opened the link, and the press released 60 pixels
    // below the text opened nothing more.
    EXPECT_EQ(shell.opened, std::vector<std::wstring>{L"http:\\\\www.example.org"});
}

}  // namespace
}  // namespace display
