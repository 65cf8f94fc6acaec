/*
 * Checks how forms behave on a real display: focus order, keys that end a modal loop, the ways of
 * closing, capture, modeless close actions and centring. The modal tests share a three-button
 * dialog, queue steps on a stepper and block in ShowModal until a step or the dialog's own
 * reaction sets a modal result. The modeless tests have no such loop and pump messages themselves
 * or read the window at once. Most modal tests install a rescue that sets the result 99, which
 * none of them expects, so a stuck step ends the loop and shows up as a wrong result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/StdCtrls.h"
#include "tests/display/DisplayFixture.h"

namespace display {
namespace {

// A dialog with OK (default), Cancel (cancel) and a third button whose tab order puts it first.
struct TDialog {
    // Created with the application as owner; TDialog has no destructor, so leaving a test's scope
    // does not delete the form.
    vcl::TForm* form;
    vcl::TButton* ok;
    vcl::TButton* cancel;
    vcl::TButton* other;
    std::vector<std::wstring> closeQueries;
    // Starts as true, so a test that expects false also fails when OnShow never ran.
    bool ownerEnabledDuringShow = true;
    bool raiseInShow = false;
    // Set by the test before showing, because Shown asks Windows about this window.
    HWND owner = nullptr;

    // The handlers are bound to this object's address, so a TDialog must not be copied or moved
    // and must outlive the showing of its form.
    TDialog() {
        form = new vcl::TForm(vcl::Application);
        form->SetBorderStyle(vcl::bsDialog);
        form->SetBounds(100, 100, 300, 160);
        form->Position = vcl::poOwnerFormCenter;
        ok = Button(L"OK", 10, vcl::mrOk);
        cancel = Button(L"Cancel", 100, vcl::mrCancel);
        other = Button(L"&Other", 190, vcl::mrRetry);
        ok->SetDefault(true);
        cancel->Cancel = true;
        // The buttons are created as OK, Cancel, Other; moving the last to 0 makes the tab order
        // Other, OK, Cancel. The first focus therefore differs from the default button, which the
        // key tests rely on.
        other->SetTabOrder(0);
        form->OnShow = rtl::MakeMethod<&TDialog::Shown>(this);
        form->OnCloseQuery = rtl::MakeMethod<&TDialog::CloseQuery>(this);
    }
    vcl::TButton* Button(const wchar_t* caption, int left, int result) {
        auto* b = new vcl::TButton(form);
        b->SetCaption(caption);
        b->SetBounds(left, 80, 80, 25);
        b->ModalResult = result;
        b->SetParent(form);
        return b;
    }
    void Shown(rtl::TPersistent*) {
        ownerEnabledDuringShow = IsWindowEnabled(owner) != FALSE;
        // Thrown after the owner's state has been recorded, so the flag is valid in both cases.
        if (raiseInShow) throw rtl::EInvalidOperation(L"from OnShow");
    }
    void CloseQuery(rtl::TPersistent*, bool& CanClose) {
        closeQueries.push_back(L"query");
        CanClose = true;
    }
};

class FormDisplayTest : public DisplayTest {};

// Walks the whole ring: from Other to OK, to Cancel and round to Other again.
TEST_F(FormDisplayTest, TabMovesTheFocusInTabOrderAndShiftTabBack) {
    TDialog d;
    d.owner = host;
    std::vector<vcl::TWinControl*> seen;
    TStepper steps;
    steps.Rescue = [&] { d.form->SetModalResult(99); };
    // PressKey posts to whichever window has the focus, so no key may be sent before a control has
    // it.
    steps.Add([&] { return HasFocus(d.other); }, "the first control in tab order has the focus");
    for (vcl::TWinControl* expected : {static_cast<vcl::TWinControl*>(d.ok), static_cast<vcl::TWinControl*>(d.cancel),
                                       static_cast<vcl::TWinControl*>(d.other)}) {
        // Pressing and checking are separate steps: a check that is retried must not send another
        // Tab and skip a control.
        steps.Add([&] { PressKey(VK_TAB); return true; }, "press Tab");
        // The loop variable is gone by the time the step runs, so it is captured by value.
        steps.Add([&, expected] { return HasFocus(expected); }, "Tab reaches the next control");
    }
    steps.Add([&] {
        // The layer's own record of the active control has to agree with the focus Windows
        // reports.
        EXPECT_EQ(vcl::Screen->ActiveControl(), d.other);
        d.form->SetModalResult(vcl::mrOk);
        return true;
    }, "end");
    steps.Start();
    EXPECT_EQ(d.form->ShowModal(), vcl::mrOk);
    EXPECT_FALSE(steps.Failed());
}

// One key press with the focus it starts from and the modal result it must lead to.
struct TKeyCase {
    const char* Name;
    WORD Key;
    int Focus;  // 0: the first in tab order, 1: OK focused
    vcl::TModalResult Expected;
};

class DialogKeyTest : public DisplayTest, public testing::WithParamInterface<TKeyCase> {};

TEST_P(DialogKeyTest, EndsTheModalLoopWithTheButtonsResult) {
    const TKeyCase& c = GetParam();
    TDialog d;
    d.owner = host;
    TStepper steps;
    steps.Rescue = [&] { d.form->SetModalResult(99); };
    steps.Add([&] { return HasFocus(d.other) || HasFocus(d.ok) || HasFocus(d.cancel); }, "a button has the focus");
    // Trying again does no harm here, since setting the focus twice leaves it in the same place.
    if (c.Focus == 1) steps.Add([&] { d.ok->SetFocus(); return HasFocus(d.ok); }, "OK takes the focus");
    steps.Add([&] { PressKey(c.Key); return true; }, "press the key");
    steps.Start();
    EXPECT_EQ(d.form->ShowModal(), c.Expected);
    EXPECT_FALSE(steps.Failed());
    // A result set by a button must pass through OnCloseQuery too, and exactly once.
    EXPECT_EQ(d.closeQueries.size(), 1u);
}

// Enter goes to the focused button when it is a button (the Other one), else to the default one.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeyTest,
                         testing::Values(TKeyCase{"EscapeCancels", VK_ESCAPE, 0, vcl::mrCancel},
                                         TKeyCase{"EnterOnAFocusedButtonClicksIt", VK_RETURN, 0, vcl::mrRetry},
                                         TKeyCase{"EnterOnTheDefaultButton", VK_RETURN, 1, vcl::mrOk},
                                         TKeyCase{"SpaceClicksTheFocusedButton", VK_SPACE, 1, vcl::mrOk}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FormDisplayTest, TheOwnerIsDisabledWhileModalAndEnabledAfterEvenWhenOnShowRaises) {
    {
        TDialog d;
        d.owner = host;
        TStepper steps;
        // Needs no wait: the timer message is only dispatched by a running loop, and the step acts
        // on the form directly.
        steps.Add([&] { d.form->SetModalResult(vcl::mrOk); return true; }, "end");
        steps.Start();
        EXPECT_EQ(d.form->ShowModal(), vcl::mrOk);
        EXPECT_FALSE(d.ownerEnabledDuringShow);
        EXPECT_TRUE(IsWindowEnabled(host));
        // Closing a modal form hides it without destroying it, so its handle can still be asked
        // and the test deletes the form itself.
        EXPECT_FALSE(IsWindowVisible(d.form->Handle()));
        delete d.form;
    }
    TDialog d;
    d.owner = host;
    d.raiseInShow = true;
    // The exception leaves ShowModal instead of being swallowed by a loop, so no stepper is needed
    // to end it. The checks that follow show that the modal state was undone on the way out.
    EXPECT_THROW(d.form->ShowModal(), rtl::EInvalidOperation);
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_FALSE(d.form->IsModal());
    EXPECT_FALSE(d.form->Visible());
}

// A way of closing the dialog and the result it gives; Close is a plain function pointer, so the
// lambdas in the table cannot capture anything.
struct TCloseCase {
    const char* Name;
    void (*Close)(TDialog&);
    vcl::TModalResult Expected;
};

class ClosePathTest : public DisplayTest, public testing::WithParamInterface<TCloseCase> {};

TEST_P(ClosePathTest, RunsOnCloseQuery) {
    TDialog d;
    d.owner = host;
    TStepper steps;
    steps.Rescue = [&] { d.form->SetModalResult(99); };
    steps.Add([&] { return HasFocus(d.other); }, "shown");
    // Some of these ways act at once and others only post a message; the test need not care, as
    // ShowModal returns once the closing has gone through.
    steps.Add([&] { GetParam().Close(d); return true; }, "close");
    steps.Start();
    EXPECT_EQ(d.form->ShowModal(), GetParam().Expected);
    EXPECT_EQ(d.closeQueries.size(), 1u);
}

// Only the OK button brings its own result. Escape reaches the Cancel button, and the close box
// and Close() must give mrCancel as well.
INSTANTIATE_TEST_SUITE_P(
    Paths, ClosePathTest,
    testing::Values(TCloseCase{"Button", [](TDialog& d) { d.ok->Click(); }, vcl::mrOk},
                    TCloseCase{"Escape", [](TDialog&) { PressKey(VK_ESCAPE); }, vcl::mrCancel},
                    TCloseCase{"CloseBox",
                               [](TDialog& d) { PostMessageW(d.form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); },
                               vcl::mrCancel},
                    TCloseCase{"Close", [](TDialog& d) { d.form->Close(); }, vcl::mrCancel}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FormDisplayTest, ARefusedCloseKeepsTheLoopRunning) {
    TDialog d;
    d.owner = host;
    struct TRefuseOnce {
        int calls = 0;
        // The first call compares 1 > 1 and refuses; the second compares 2 > 1 and agrees.
        void Query(rtl::TPersistent*, bool& CanClose) { CanClose = ++calls > 1; }
    } refuse;
    // Replaces the dialog's own handler, so closeQueries stays empty in this test.
    d.form->OnCloseQuery = rtl::MakeMethod<&TRefuseOnce::Query>(&refuse);
    TStepper steps;
    // The handler is removed first, as it could otherwise refuse the rescue's close and keep the
    // loop running.
    steps.Rescue = [&] { d.form->OnCloseQuery = {}; d.form->SetModalResult(99); };
    steps.Add([&] { d.form->Close(); return true; }, "first close");
    // The result must be back at mrNone, since a value left over from the refused close would end
    // the loop.
    steps.Add([&] { return refuse.calls == 1 && d.form->ModalResult() == vcl::mrNone; }, "refused");
    steps.Add([&] { d.cancel->Click(); return true; }, "second close");
    steps.Start();
    EXPECT_EQ(d.form->ShowModal(), vcl::mrCancel);
    EXPECT_EQ(refuse.calls, 2);
}

TEST_F(FormDisplayTest, CloseRulesThatRaiseAreReportedOnceAndTheFormClosesAnyway) {
    TDialog d;
    d.owner = host;
    struct TRaising {
        int queries = 0, reported = 0;
        void Query(rtl::TPersistent*, bool&) {
            // Throws without touching CanClose, so the form has to decide for itself what a failed
            // query means.
            ++queries;
            throw rtl::Exception(L"cannot save");
        }
        void Report(rtl::TPersistent*, const std::exception&) { ++reported; }
    } raising;
    d.form->OnCloseQuery = rtl::MakeMethod<&TRaising::Query>(&raising);
    // The application outlives this test's local object, so the handler is taken off again at the
    // end.
    vcl::Application->OnException = rtl::MakeMethod<&TRaising::Report>(&raising);
    TStepper steps;
    steps.Rescue = [&] { d.form->OnCloseQuery = {}; d.form->SetModalResult(99); };
    steps.Add([&] { return HasFocus(d.other); }, "shown");
    steps.Add([&] { PressKey(VK_ESCAPE); return true; }, "close");
    steps.Start();
    EXPECT_EQ(d.form->ShowModal(), vcl::mrCancel);
    EXPECT_FALSE(steps.Failed());
    // One query and one report show that the failing rule was not asked again in a loop.
    EXPECT_EQ(raising.queries, 1);
    EXPECT_EQ(raising.reported, 1);
    EXPECT_FALSE(IsWindowVisible(d.form->Handle()));
    EXPECT_TRUE(IsWindowEnabled(host));
    vcl::Application->OnException = {};
}

TEST_F(FormDisplayTest, TheCaptureIsReleasedWhenTheFocusGoes) {
    TDialog d;
    d.owner = host;
    TStepper steps;
    steps.Rescue = [&] { d.form->SetModalResult(99); };
    steps.Add([&] { return HasFocus(d.other); }, "shown");
    steps.Add([&] {
        // Sent rather than posted, so the press has been handled when the call returns and the
        // capture can be checked in the same step.
        SendMessageW(d.other->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        return GetCapture() == d.other->Handle() && d.other->MouseCapture();
    }, "a press captures the mouse");
    steps.Add([&] { d.cancel->SetFocus(); return HasFocus(d.cancel); }, "the focus moves");
    // The release comes at the same point inside the button as the press, so only the lost capture
    // keeps it from being a click. A click would have set mrRetry, hence the check for mrNone
    // before the test ends the loop itself.
    steps.Add([&] {
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(d.other->MouseCapture());
        // The release outside the press does not click.
        SendMessageW(d.other->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(d.form->ModalResult(), vcl::mrNone);
        d.form->SetModalResult(vcl::mrOk);
        return true;
    }, "capture gone");
    steps.Start();
    EXPECT_EQ(d.form->ShowModal(), vcl::mrOk);
}

// What the two handlers answer, followed by the state the window must be in afterwards.
struct TModelessCase {
    const char* Name;
    bool CanClose;
    vcl::TCloseAction Action;
    bool Visible, Minimised, Freed;
};

class ModelessCloseTest : public DisplayTest, public testing::WithParamInterface<TModelessCase> {};

// The close box of a form shown without a loop: OnCloseQuery may refuse, then OnClose's action decides.
TEST_P(ModelessCloseTest, FollowsOnCloseQueryAndOnClosesAction) {
    const TModelessCase& c = GetParam();
    struct TRules {
        bool canClose;
        vcl::TCloseAction action;
        std::vector<std::wstring> calls;
        void Query(rtl::TPersistent*, bool& CanClose) {
            calls.push_back(L"query");
            CanClose = canClose;
        }
        void Close(rtl::TPersistent*, vcl::TCloseAction& Action) {
            // Records the action offered on entry before overwriting it, so the log also proves
            // that hiding is the default for this form.
            calls.push_back(Action == vcl::caHide ? L"close (hide offered)" : L"close");
            Action = action;
        }
    } rules{c.CanClose, c.Action, {}};
    auto* form = new vcl::TForm(vcl::Application);
    form->SetBounds(60, 60, 240, 160);
    form->OnCloseQuery = rtl::MakeMethod<&TRules::Query>(&rules);
    form->OnClose = rtl::MakeMethod<&TRules::Close>(&rules);
    form->Show();
    // Kept apart from the form, because after caFree the form pointer must not be used while the
    // handle can still be tested.
    const HWND wnd = form->Handle();
    ASSERT_TRUE(IsWindowVisible(wnd));
    PostMessageW(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // A refusal ends the matter at the query, and OnClose must not be asked.
    const auto expected = c.CanClose ? std::vector<std::wstring>{L"query", L"close (hide offered)"}
                                     : std::vector<std::wstring>{L"query"};
    // PumpUntil looks at the condition only between messages, so the message that made the calls
    // is finished when this returns.
    ASSERT_TRUE(PumpUntil([&] { return rules.calls.size() == expected.size(); }));
    if (c.Freed) {
        // Freeing may come later than the calls, so it gets its own wait.
        EXPECT_TRUE(PumpUntil([&] { return vcl::Screen->FormCount() == 0; })) << "freed once its messages are handled";
        EXPECT_FALSE(IsWindow(wnd));
    } else {
        // The close box's message has been handled whole: the action ran inside it.
        ASSERT_EQ(vcl::Screen->FormCount(), 1);
        // Windows counts a minimised window as visible, which is why the Minimize case expects
        // both to be true.
        EXPECT_EQ(IsWindowVisible(wnd) != FALSE, c.Visible);
        EXPECT_EQ(form->Visible(), c.Visible);
        EXPECT_EQ(IsIconic(wnd) != FALSE, c.Minimised);
    }
    EXPECT_EQ(rules.calls, expected);
}

// The action in the Refused case has no effect, since OnClose is not reached.
INSTANTIATE_TEST_SUITE_P(
    Actions, ModelessCloseTest,
    testing::Values(TModelessCase{"Refused", false, vcl::caHide, true, false, false},
                    TModelessCase{"Hide", true, vcl::caHide, false, false, false},
                    TModelessCase{"Minimize", true, vcl::caMinimize, true, true, false},
                    TModelessCase{"Free", true, vcl::caFree, false, false, true},
                    TModelessCase{"None", true, vcl::caNone, true, false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TPositionCase {
    const char* Name;
    vcl::TPosition Position;
    bool Owned;  // the host's window owns the form
};

class PositionTest : public DisplayTest, public testing::WithParamInterface<TPositionCase> {};

// Without an owner to centre on, a form centred on its owner takes the work area as the others do.
TEST_P(PositionTest, CentresTheFormInTheWorkArea) {
    const TPositionCase& c = GetParam();
    // Takes away the host that SetUp installed, so the form has no owner window to centre on.
    if (!c.Owned) vcl::Application->SetHandle(nullptr);
    auto* form = new vcl::TForm(vcl::Application);
    // The position is far from any centre, so an ignored Position is noticed, and the odd size
    // makes the rounding count.
    form->SetBounds(3, 4, 301, 201);
    form->Position = c.Position;
    form->Show();
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    RECT r;
    GetWindowRect(form->Handle(), &r);
    // The half pixel is cut off: in a work area of 1920 by 1040 at the origin, left is 1619 / 2 =
    // 809 and top is 839 / 2 = 419. The area's own left and top are added because a taskbar can
    // shift them from zero.
    EXPECT_EQ(r.left, work.left + (work.right - work.left - 301) / 2);
    EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 201) / 2);
    EXPECT_EQ(r.right - r.left, 301);
}

// The owned case shows that poScreenCenter pays no heed to the host, which is placed at 40, 40
// with a size of 500 by 400; centring on it would give a left edge of 139.
INSTANTIATE_TEST_SUITE_P(Positions, PositionTest,
                         testing::Values(TPositionCase{"ScreenCenter", vcl::poScreenCenter, true},
                                         TPositionCase{"DesktopCenterWithoutOwner", vcl::poDesktopCenter, false},
                                         TPositionCase{"OwnerFormCenterWithoutOwner", vcl::poOwnerFormCenter, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace display
