/*
 * Drives picture buttons on a form and checks which end up down, how many clicks and change
 * requests they raise, what look they report and where their picture is drawn. TProbe opens the
 * input steps and counts the events; the fixture makes a form, and the cases put buttons on it.
 * Group rules run from a table through one test body, while the focus, capture and accelerator
 * cases send window messages, so that the dispatch is covered too. A click counts only once the
 * window exists, so cases that expect clicks have a window made first.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <ostream>
#include <memory>
#include <string>

#include "localisation/controls/RQPictureButton.h"
#include "platform/vcl/Forms.h"
#include "tests/support/VclFixture.h"

namespace {

// The button with its input steps reachable, so a case can drive exactly the step it names.
class TProbe : public TRQPictureButton {
public:
    // Both events are bound to the probe itself, so the counters live as long as the button that
    // raises them.
    explicit TProbe(vcl::TComponent* AOwner) : TRQPictureButton(AOwner) {
        OnClick = rtl::MakeMethod<&TProbe::Clicked>(this);
        OnDownChanging = rtl::MakeMethod<&TProbe::DownChanging>(this);
    }
    using TRQPictureButton::GetPictureRect;
    using TRQPictureButton::GetPictureState;
    using TRQPictureButton::KeyDown;
    using TRQPictureButton::KeyUp;
    using TRQPictureButton::MouseDown;
    using TRQPictureButton::MouseMove;
    using TRQPictureButton::MouseUp;

    // The point (5, 5) lies inside the 40 by 30 button that the fixture makes.
    void Press() { MouseDown(vcl::mbLeft, vcl::ssLeft, 5, 5); }
    // By default the release comes at the point of the press; a case passes a point outside the
    // button to end the press there.
    void Release(int X = 5, int Y = 5) { MouseUp(vcl::mbLeft, 0, X, Y); }
    // Calls the key steps directly, without modifiers and without a window message.
    void Key(WORD aKey, bool aDown) {
        WORD k = aKey;
        aDown ? KeyDown(k, 0) : KeyUp(k, 0);
    }

    int clicks = 0;
    int downChanging = 0;
    // What the OnDownChanging handler leaves; unset leaves the value as it came.
    std::optional<bool> forceDown;

private:
    void Clicked(rtl::TPersistent*) { ++clicks; }
    // The answer goes back through the reference. The call is counted whether or not the answer is
    // overridden, so downChanging tells how often the button was asked, not how often it changed.
    void DownChanging(rtl::TPersistent*, bool& aDown) {
        ++downChanging;
        if (forceDown) aDown = *forceDown;
    }
};

class PictureButtonTest : public VclFixture {
protected:
    void SetUp() override {
        VclFixture::SetUp();
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(0, 0, 300, 200);
    }
    // The form is the owner, which makes the buttons candidates for one group, and also the
    // parent, which gives them a window to live in. Mouse points in the cases are relative to the
    // button, so x from 0 to 39 and y from 0 to 29 are inside.
    TProbe* Button(int aLeft) {
        auto* b = new TProbe(form);
        b->SetBounds(aLeft, 10, 40, 30);
        b->SetParent(form);
        return b;
    }
    vcl::TForm* form = nullptr;
};

// Group, keyboard and mouse rules on two buttons A and B of one owner.
enum TAction { acMouseClick, acMouseOut, acEnter, acSpace, acSpaceCancelled, acSetDown };
enum TTarget { onA, onB };

// The flags and ADown describe the start, the Expect fields the down states at the end. Clicks is
// checked on the target alone, the Changing counts on both buttons and only from the end of the
// set-up.
struct TGroupCase {
    const char* Name;
    int GroupIndex;
    bool AllowAllUp, AllowUp, ADown;
    TAction Action;
    TTarget Target;
    bool ExpectA, ExpectB;
    int Clicks;
    int ChangingA, ChangingB;
    // What the handler of A (released) or of B (pressed) leaves, when it overrides the rules.
    std::optional<bool> ForceA = std::nullopt, ForceB = std::nullopt;
};

// Makes GoogleTest show the case by name in a failure instead of dumping its bytes.
void PrintTo(const TGroupCase& c, std::ostream* os) { *os << c.Name; }

class GroupRuleTest : public PictureButtonTest, public testing::WithParamInterface<TGroupCase> {};

TEST_P(GroupRuleTest, LeavesTheGroupAsTheRulesSay) {
    const TGroupCase& c = GetParam();
    TProbe* a = Button(10);
    TProbe* b = Button(60);
    for (TProbe* x : {a, b}) {
        // All buttons up is allowed during the set-up, so that the starting state comes from
        // SetDown below. The case's own value follows once that state stands.
        x->SetAllowAllUp(true);
        x->SetAllowUp(c.AllowUp);
        x->SetGroupIndex(c.GroupIndex);
    }
    // Without a window the clicks of the action would not be counted.
    form->Handle();
    a->SetDown(c.ADown);
    for (TProbe* x : {a, b}) {
        // Putting A down may already have raised OnDownChanging, so the counters start again from
        // zero here, after the last step of the set-up that moves a button.
        x->SetAllowAllUp(c.AllowAllUp);
        x->downChanging = 0;
    }
    // Set only now, so that the set-up does not obey the forced answers. In the two cases that use
    // them, forcing B to false ends with both buttons up, although AllowAllUp is off, and forcing
    // A to true still ends with A up and B down.
    a->forceDown = c.ForceA;
    b->forceDown = c.ForceB;
    TProbe* t = c.Target == onA ? a : b;
    switch (c.Action) {
        case acMouseClick: t->Press(); t->Release(); break;
        // The button is 40 wide, so x = 80 puts both the move and the release outside it.
        case acMouseOut: t->Press(); t->MouseMove(vcl::ssLeft, 80, 5); t->Release(80, 5); break;
        case acEnter: t->Key(VK_RETURN, true); break;
        case acSpace: t->Key(VK_SPACE, true); t->Key(VK_SPACE, false); break;
        // The X arrives while Space is still held, so the final key up finds no press left to
        // finish.
        case acSpaceCancelled: t->Key(VK_SPACE, true); t->Key('X', true); t->Key(VK_SPACE, false); break;
        case acSetDown: t->SetDown(!t->Down()); break;
    }
    EXPECT_EQ(a->Down(), c.ExpectA);
    EXPECT_EQ(b->Down(), c.ExpectB);
    EXPECT_EQ(t->clicks, c.Clicks);
    EXPECT_EQ(a->downChanging, c.ChangingA);
    EXPECT_EQ(b->downChanging, c.ChangingB);
    // Checked after each kind of action, so a path that forgets to end its press fails even when
    // the down states and counts are right.
    EXPECT_FALSE(t->GetPictureState().aPressed) << "the press is over";
}

// MouseOnTheUpButtonMovesTheGroup starts with A down, clicks B and expects A up, B down, one click
// and one question to each. The input paths are not alike: on the down button A with AllowUp but
// no AllowAllUp, a mouse click asks once and leaves it down, Enter takes it up without asking, and
// Space clicks without asking or moving it. Changing one path to match another breaks these rows.
INSTANTIATE_TEST_SUITE_P(Cases, GroupRuleTest, testing::Values(
    TGroupCase{"NoGroupMouseClicksButNeverStaysDown", 0, false, true, false, acMouseClick, onA, false, false, 1, 0, 0},
    TGroupCase{"NoGroupEnterClicks", 0, false, true, false, acEnter, onA, false, false, 1, 0, 0},
    TGroupCase{"NoGroupSpaceClicks", 0, false, true, false, acSpace, onA, false, false, 1, 0, 0},
    TGroupCase{"NoGroupSettingDownDoesNothing", 0, false, true, false, acSetDown, onA, false, false, 0, 0, 0},
    TGroupCase{"MouseOnTheUpButtonMovesTheGroup", 1, false, true, true, acMouseClick, onB, false, true, 1, 1, 1},
    TGroupCase{"MouseOnTheDownButtonPutsItBack", 1, false, true, true, acMouseClick, onA, true, false, 1, 1, 0},
    TGroupCase{"MouseOnTheDownButtonWithAllUpReleasesIt", 1, true, true, true, acMouseClick, onA, false, false, 1, 1, 0},
    TGroupCase{"MouseWithoutAllowUpKeepsItDown", 1, false, false, true, acMouseClick, onA, true, false, 1, 0, 0},
    TGroupCase{"MouseReleasedOutsideNeitherClicksNorMoves", 1, false, true, true, acMouseOut, onB, true, false, 0, 0, 0},
    TGroupCase{"EnterReleasesTheDownButtonPastTheRules", 1, false, true, true, acEnter, onA, false, false, 1, 0, 0},
    TGroupCase{"EnterOnTheUpButtonMovesTheGroup", 1, false, true, true, acEnter, onB, false, true, 1, 1, 1},
    TGroupCase{"EnterWithoutAllowUpKeepsItDown", 1, false, false, true, acEnter, onA, true, false, 1, 1, 0},
    TGroupCase{"SpaceOnTheDownButtonClicksAtOnce", 1, false, true, true, acSpace, onA, true, false, 1, 0, 0},
    TGroupCase{"SpaceReleaseWithAllUpGoesThroughTheRules", 1, true, true, true, acSpace, onA, false, false, 1, 1, 0},
    TGroupCase{"SpaceOnTheUpButtonMovesTheGroup", 1, false, true, true, acSpace, onB, false, true, 1, 1, 1},
    TGroupCase{"AnotherKeyCancelsSpace", 1, false, true, true, acSpaceCancelled, onB, true, false, 0, 0, 0},
    TGroupCase{"SettingDownMovesTheGroup", 1, false, true, true, acSetDown, onB, false, true, 0, 1, 1},
    TGroupCase{"SettingTheOnlyDownButtonUpPutsItBack", 1, false, true, true, acSetDown, onA, true, false, 0, 1, 0},
    TGroupCase{"AHandlerRejectingThePressLeavesAllUp", 1, false, true, true, acMouseClick, onB, false, false, 1, 1, 1,
               std::nullopt, false},
    TGroupCase{"AReleasedButtonsHandlerCannotKeepASecondDown", 1, false, true, true, acMouseClick, onB, false, true, 1,
               1, 1, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// The character goes to the form, which has to find the button whose caption marks that letter
// with an ampersand. The match ignores case: both 'b' and 'B' reach the caption "&Be".
TEST_F(PictureButtonTest, AnAcceleratorPutsAnUpButtonDownAndClicksIt) {
    TProbe* a = Button(10);
    TProbe* b = Button(60);
    a->SetCaption(L"&A");
    b->SetCaption(L"&Be");
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    form->Show();
    // A joined group 1 while it had no down button and so went down by itself; B then found one
    // there and stayed up.
    ASSERT_TRUE(a->Down());
    // The result 1 tells the sender that a control took the character.
    EXPECT_EQ(form->Perform(vcl::CM_DIALOGCHAR, 'b'), 1);
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(b->clicks, 1);
    // A down button goes up only when both AllowAllUp and AllowUp allow it.
    b->SetAllowAllUp(true);
    b->SetAllowUp(false);
    // The button stays down, yet this character still counts as a click.
    form->Perform(vcl::CM_DIALOGCHAR, 'B');
    EXPECT_TRUE(b->Down());
    b->SetAllowUp(true);
    form->Perform(vcl::CM_DIALOGCHAR, 'B');
    EXPECT_FALSE(b->Down());
    // Three characters gave three clicks: one put B down, one left it down, one took it up.
    EXPECT_EQ(b->clicks, 3);
}

TEST_F(PictureButtonTest, ADownButtonJoiningAGroupThatHasOneGoesUp) {
    TProbe* a = Button(10);
    TProbe* b = Button(60);
    TProbe* c = Button(110);
    a->SetGroupIndex(1);
    b->SetGroupIndex(2);
    ASSERT_TRUE(a->Down());
    ASSERT_TRUE(b->Down());
    // Both buttons are down at this point, each alone in its group. The newcomer yields and the
    // button already in the group keeps its state.
    b->SetGroupIndex(1);
    EXPECT_TRUE(a->Down());
    EXPECT_FALSE(b->Down());
    // One question when B went down on joining the empty group 2, another when it went up on
    // joining group 1.
    EXPECT_EQ(b->downChanging, 2);
    // Leaving a group takes the button up; a new group without a down button gets this one down.
    a->SetGroupIndex(0);
    EXPECT_FALSE(a->Down());
    c->SetGroupIndex(3);
    EXPECT_TRUE(c->Down());
}

TEST_F(PictureButtonTest, LoadingKeepsTheFirstFinishedDownButtonOfAGroup) {
    // With nothing stored the first button goes down, with both stored the first one wins, and
    // with only B stored B keeps its state although A finishes before it.
    struct TLoad {
        bool StoredA, StoredB, ExpectA, ExpectB;
    } loads[] = {{false, false, true, false}, {true, true, true, false}, {false, true, false, true}};
    for (const TLoad& l : loads) {
        // A fresh owner for each row, because buttons left from an earlier row would belong to the
        // same group 4.
        auto* owner = new vcl::TForm(vcl::Application);
        TProbe* a;
        TProbe* b;
        {
            // Until Finish the buttons count as loading, and they finish in the order in which
            // they were added, so A comes first.
            vcl::TComponentLoader loader(owner);
            a = new TProbe(owner);
            b = new TProbe(owner);
            loader.Add(a);
            loader.Add(b);
            for (TProbe* x : {a, b}) {
                x->SetGroupIndex(4);
                x->SetParent(owner);
            }
            // While loading, these calls must not apply the group rules: in a live group, putting
            // B down would take A up, and the row with both stored could not end with A down.
            a->SetDown(l.StoredA);
            b->SetDown(l.StoredB);
            loader.Finish();
        }
        EXPECT_EQ(a->Down(), l.ExpectA) << l.StoredA << l.StoredB;
        EXPECT_EQ(b->Down(), l.ExpectB) << l.StoredA << l.StoredB;
        // Deleting the form also deletes the two buttons it owns, so the probes must not be used
        // after this.
        delete owner;
    }
}

TEST_F(PictureButtonTest, AClickCountsOnlyOnceTheWindowExists) {
    TProbe* a = Button(10);
    // No window exists yet, so this click is dropped rather than kept for later; the count after
    // the second click is 1, not 2.
    a->Click();
    EXPECT_EQ(a->clicks, 0);
    a->Handle();
    a->Click();
    EXPECT_EQ(a->clicks, 1);
}

// Two flags are followed apart: aPressed lasts from the press to the release, while aDown also
// needs the pointer inside.
TEST_F(PictureButtonTest, TheLookFollowsAPressOnlyWhileThePointerIsInside) {
    TProbe* a = Button(10);
    form->Handle();
    a->MouseMove(0, 5, 5);
    a->Press();
    EXPECT_TRUE(a->GetPictureState().aDown);
    EXPECT_TRUE(a->GetPictureState().aPressed);
    // x = 45 is past the right edge at 40: the look goes up but the press goes on.
    a->MouseMove(vcl::ssLeft, 45, 5);
    EXPECT_FALSE(a->GetPictureState().aDown);
    EXPECT_TRUE(a->GetPictureState().aPressed);
    // (39, 29) is the last point inside a 40 by 30 button, so an edge test that is off by one
    // fails here.
    a->MouseMove(vcl::ssLeft, 39, 29);
    EXPECT_TRUE(a->GetPictureState().aDown);
    a->Release(39, 29);
    EXPECT_EQ(a->clicks, 1);
    // A press with a modifier, or of another button, is no press.
    a->MouseDown(vcl::mbLeft, vcl::ssLeft | vcl::ssCtrl, 5, 5);
    a->MouseDown(vcl::mbRight, vcl::ssRight, 5, 5);
    EXPECT_FALSE(a->GetPictureState().aPressed);
}

TEST_F(PictureButtonTest, HoverIsRaisedAtBothCrossingsAndLeaveOnceOnLeaving) {
    struct TCounter {
        int hover = 0, leave = 0;
        void Hover(rtl::TPersistent*, vcl::TShiftState, int, int) { ++hover; }
        void Leave(rtl::TPersistent*) { ++leave; }
    } n;
    TProbe* a = Button(10);
    a->OnMouseHover = rtl::MakeMethod<&TCounter::Hover>(&n);
    a->OnMouseLeave = rtl::MakeMethod<&TCounter::Leave>(&n);
    form->Handle();
    a->MouseMove(0, 5, 5);
    a->MouseMove(0, 6, 6);
    EXPECT_EQ(n.hover, 1);
    EXPECT_TRUE(a->Hovered());
    // The first message ends the hover; the second finds the button no longer hovered and must
    // raise nothing.
    a->Perform(WM_MOUSELEAVE);
    a->Perform(WM_MOUSELEAVE);
    EXPECT_EQ(n.leave, 1);
    EXPECT_FALSE(a->Hovered());
    // Pressed, the pointer crosses the border both ways without leaving the captured window.
    a->MouseMove(0, 5, 5);
    a->Press();
    a->MouseMove(vcl::ssLeft, -3, 5);
    a->MouseMove(vcl::ssLeft, 5, 5);
    a->Release();
    // One from the first entry, then one each for the second entry, the crossing out at x = -3 and
    // the crossing back. The leave count stays at 1, since no further WM_MOUSELEAVE came.
    EXPECT_EQ(n.hover, 4);
    EXPECT_EQ(n.leave, 1);
}

// A press on a button of a form that has the focus takes the focus to the button: the form loses it to the
// pressed button, which does not end the press; losing it to any other window does.
TEST_F(PictureButtonTest, AFormLosingTheFocusToThePressedButtonKeepsThePress) {
    TProbe* a = Button(10);
    TProbe* b = Button(60);
    form->Handle();
    // The same press and release run twice, and only the window that receives the focus differs: A
    // itself lets the click through, B cancels it.
    for (auto [to, clicks] : {std::pair{a, 1}, std::pair{b, 0}}) {
        a->clicks = 0;
        a->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        // WM_KILLFOCUS carries the window that gets the focus in its first parameter, and the form
        // has to compare that with the pressed button.
        form->Perform(WM_KILLFOCUS, reinterpret_cast<WPARAM>(to->Handle()), 0);
        a->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(a->clicks, clicks) << (to == a ? "to the pressed button" : "to another button");
    }
}

// Each row starts a press, takes away the focus or the capture, and then sends the usual release,
// which must find nothing to finish.
TEST_F(PictureButtonTest, APressThatLosesTheFocusOrTheCaptureClicksNothing) {
    struct TLoss {
        const char* Name;
        bool Mouse;
        UINT Message;
    } losses[] = {
        {"mouse, focus", true, WM_KILLFOCUS},
        {"mouse, capture", true, WM_CAPTURECHANGED},
        {"space, focus", false, WM_KILLFOCUS},
        {"space, capture", false, WM_CAPTURECHANGED},
    };
    TProbe* a = Button(10);
    form->Handle();
    for (const TLoss& l : losses) {
        a->clicks = 0;
        if (l.Mouse)
            a->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        else
            a->Key(VK_SPACE, true);
        ASSERT_TRUE(a->GetPictureState().aPressed) << l.Name;
        // A zero first parameter means that no window receives the focus, so the exception for the
        // pressed button cannot apply.
        a->Perform(l.Message, 0, 0);
        EXPECT_FALSE(a->GetPictureState().aPressed) << l.Name;
        EXPECT_FALSE(a->GetPictureState().aDown) << l.Name;
        if (l.Mouse)
            a->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        else
            a->Key(VK_SPACE, false);
        EXPECT_EQ(a->clicks, 0) << l.Name;
    }
}

// The picture cache -----------------------------------------------------------------------------------

struct TFiller {
    int calls = 0;
    TRQPictureState last;
    bool raise = false;
    // The flags are stored in the order in which they arrive, so a case can compare them with a
    // picture state. The exception is thrown after Assign, when the picture has already changed,
    // which is the moment an automatic resize could slip in.
    void Fill(rtl::TPersistent*, vcl::TPicture* aPicture, bool d, bool p, bool h, bool f, bool a, bool e) {
        ++calls;
        last = {d, p, h, f, a, e};
        vcl::TBitmap face;
        face.SetSize(40, 30);
        aPicture->Assign(&face);
        if (raise) throw rtl::Exception(L"no face");
    }
};

TEST_F(PictureButtonTest, EachStateIsAskedForOnceUntilTheCacheIsCleared) {
    TProbe* a = Button(10);
    TFiller filler;
    a->OnNeedPicture = rtl::MakeMethod<&TFiller::Fill>(&filler);
    form->Handle();
    a->NeedPicture();
    a->NeedPicture();
    EXPECT_EQ(filler.calls, 1);
    // With nothing set on the button, the handler is asked for the default state.
    EXPECT_EQ(filler.last.Index(), TRQPictureState{}.Index());
    a->SetHovered(true);
    a->NeedPicture();
    EXPECT_EQ(filler.calls, 2);
    EXPECT_TRUE(filler.last.aHovered);
    // The third flag is the hovered one, so the current picture must be the very object stored for
    // that state.
    EXPECT_EQ(a->Picture(), a->Pictures(false, false, true, false, false, true));
    a->SetHovered(false);
    // Back in the first state, whose picture is still cached, so the handler is not asked again.
    a->NeedPicture();
    EXPECT_EQ(filler.calls, 2);
    a->ClearAllPictures();
    a->NeedPicture();
    EXPECT_EQ(filler.calls, 3);
}

TEST_F(PictureButtonTest, AutoSizeFollowsTheCurrentPictureButNotWhileItIsBeingFilled) {
    TProbe* a = Button(10);
    TFiller filler;
    filler.raise = true;
    a->OnNeedPicture = rtl::MakeMethod<&TFiller::Fill>(&filler);
    // Smaller than the 40 by 30 face of the filler, so that a resize would show in the width.
    a->SetBounds(10, 10, 20, 20);
    a->SetAutoSize(true);
    form->Handle();
    // The exception must reach the caller, yet the lock around the handler has to be undone on the
    // way out, or no later picture would resize the button.
    EXPECT_THROW(a->NeedPicture(), rtl::Exception);
    EXPECT_EQ(a->Width(), 20) << "filled while locked: no resize";
    vcl::TPicture picture;
    vcl::TBitmap big;
    big.SetSize(40, 30);
    picture.Assign(&big);
    a->SetPictures(false, false, false, false, false, true, &picture);
    EXPECT_EQ(a->Width(), 40);
    EXPECT_EQ(a->Height(), 30);
    // A second, different size shows that the button follows each new picture and does not just
    // take the first.
    big.SetSize(64, 48);
    picture.Assign(&big);
    a->SetPictures(false, false, false, false, false, true, &picture);
    EXPECT_EQ(a->Width(), 64) << "the lock was released after the handler raised";
    EXPECT_EQ(a->Height(), 48);
}

// A 40 by 20 picture in a 100 by 100 button gives each row its own rectangle. Centred, it starts
// at (100 - 40) / 2 = 30 and (100 - 20) / 2 = 40. Stretched in proportion, it grows by 100 / 40 =
// 2.5 to 100 by 50, and centring that moves it down by (100 - 50) / 2 = 25.
TEST_F(PictureButtonTest, ThePictureIsPlacedByStretchProportionalAndCenter) {
    struct TPlace {
        bool Stretch, Proportional, Center;
        RECT Expected;
    } places[] = {
        {false, false, false, {0, 0, 40, 20}},  {false, false, true, {30, 40, 70, 60}},
        {true, false, false, {0, 0, 100, 100}}, {true, true, false, {0, 0, 100, 50}},
        {true, true, true, {0, 25, 100, 75}},
    };
    TProbe* a = Button(10);
    a->SetBounds(0, 0, 100, 100);
    vcl::TPicture picture;
    vcl::TBitmap bmp;
    bmp.SetSize(40, 20);
    picture.Assign(&bmp);
    a->SetPictures(false, false, false, false, false, true, &picture);
    for (const TPlace& p : places) {
        a->SetStretch(p.Stretch);
        a->SetProportional(p.Proportional);
        a->SetCenter(p.Center);
        const RECT r = a->GetPictureRect();
        EXPECT_TRUE(EqualRect(&r, &p.Expected)) << p.Stretch << p.Proportional << p.Center << ": " << r.left << ","
                                                << r.top << "," << r.right << "," << r.bottom;
    }
}

}  // namespace
