/*
 * Checks a layer of controls against the Win32 windows behind them: destruction, recreation,
 * painting, alignment, scaling and timers. A typical test builds a form owned by vcl::Application,
 * gives each control an owner in its constructor and a parent through SetParent, then compares the
 * objects' properties with what calls such as IsWindow, GetWindowRect or GetPixel report. Tests on
 * the fixture start with an empty journal, the shared list in which recording controls note their
 * WM_DESTROY. The last test stands outside the fixture and starts and ends the layer itself,
 * twice, so it must leave the layer finalized.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/VclFixture.h"

namespace {

// Shared by the recorder instances, which append to it, and emptied in SetUp. Without that,
// entries of an earlier test would show up in a later comparison.
std::vector<std::wstring> journal;

// Records its own WM_DESTROY through a row of its own message map, then chains to its parent class.
template <typename Base>
class TDestroyRecorder : public Base {
public:
    explicit TDestroyRecorder(vcl::TComponent* AOwner, const wchar_t* AName) : Base(AOwner) { this->SetName(AName); }

protected:
    // The control's own map gets the message first, and Base sees it only if no row there took it.
    // Once the destructor of this class has finished, virtual calls no longer arrive here, so a
    // journal entry shows that the message came while the object was still whole.
    void Dispatch(vcl::TMessage& Message) override {
        static constexpr vcl::TMessageEntry<TDestroyRecorder> map[] = {{WM_DESTROY, &TDestroyRecorder::WMDestroy}};
        if (!vcl::DispatchMap(map, this, Message)) Base::Dispatch(Message);
    }

private:
    void WMDestroy(vcl::TMessage& Message) {
        // Noted before chaining, so the entry stands ahead of whatever the base class does with
        // the message. Leaving out the Base::Dispatch call would keep the base class from its own
        // handling of WM_DESTROY.
        journal.push_back(L"destroy " + this->Name());
        Base::Dispatch(Message);
    }
};

// Fills its bounds with one colour.
class TSwatch : public vcl::TGraphicControl {
public:
    // The parent is also the owner, which is why the tests create swatches without keeping or
    // deleting them. The rectangle holds edges while SetBounds wants a size: {5, 5, 30, 30}
    // becomes position 5, 5 and size 25 x 25.
    TSwatch(vcl::TWinControl* AParent, RECT R, vcl::TColor C) : vcl::TGraphicControl(AParent), colour(C) {
        SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top);
        SetParent(AParent);
    }
    vcl::TColor colour;

protected:
    void Paint() override {
        Canvas().Brush().Color = colour;
        Canvas().FillRect(ClientRect());
    }
};

class ControlLayerTest : public VclFixture {
protected:
    void SetUp() override {
        journal.clear();
        VclFixture::SetUp();
    }
};

TEST_F(ControlLayerTest, AFormAndItsControlsSeeTheirOwnDestructionWhileWhole) {
    auto* form = new TDestroyRecorder<vcl::TForm>(vcl::Application, L"Form");
    auto* child = new TDestroyRecorder<vcl::TCustomControl>(form, L"Child");
    child->SetParent(form);
    // Asking the form for its handle creates its window and, as the next check shows, that of the
    // child too. HandleAllocated only asks and creates nothing.
    HWND wnd = form->Handle();
    ASSERT_TRUE(child->HandleAllocated());
    delete form;
    EXPECT_FALSE(IsWindow(wnd));
    // Windows sends WM_DESTROY to a parent window before its children, hence the form first.
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"destroy Form", L"destroy Child"}));
}

TEST_F(ControlLayerTest, ADeletedWindowedChildLeavesTheTabOrderOfItsParent) {
    // The tab order has to be right both while only the objects exist and once they have windows,
    // so the same steps run for each state.
    for (bool withWindows : {false, true}) {
        SCOPED_TRACE(withWindows ? "with windows" : "without windows");
        auto* form = new vcl::TForm(vcl::Application);
        auto child = [&] {
            auto* c = new vcl::TCustomControl(form);
            c->SetParent(form);
            return c;
        };
        vcl::TCustomControl* first = child();
        vcl::TCustomControl* second = child();
        vcl::TCustomControl* third = child();
        if (withWindows) form->Handle();
        // The three children hold places 0, 1 and 2. With the first gone the others must close up
        // to 0 and 1, leaving no gap and no dangling pointer in the list.
        delete first;
        ASSERT_EQ(second->TabOrder(), 0);
        EXPECT_EQ(third->TabOrder(), 1);
        std::vector<vcl::TWinControl*> order;
        form->GetTabOrderList(order);
        EXPECT_EQ(order, (std::vector<vcl::TWinControl*>{second, third}));
        // Moving the third control to place 0 pushes the second one back to 1.
        third->SetTabOrder(0);
        EXPECT_EQ(second->TabOrder(), 1);
        delete form;
    }
}

TEST_F(ControlLayerTest, TheParentPaintsTheAreaOfADeletedWindowlessChildAgain) {
    auto* form = new vcl::TForm(vcl::Application);
    form->SetBorderStyle(vcl::bsNone);
    form->SetBounds(0, 0, 60, 40);
    auto* bevel = new vcl::TBevel(form);
    bevel->SetBounds(5, 6, 20, 10);
    bevel->SetParent(form);
    form->Show();
    HWND wnd = form->Handle();
    // Show leaves the window with areas to paint. Clearing them first means that the update
    // rectangle read below comes from the deletion alone.
    ValidateRect(wnd, nullptr);
    delete bevel;
    RECT r{};
    // The area is the bevel's old bounds with the size turned into edges: 5 + 20 = 25 and 6 + 10 =
    // 16.
    ASSERT_TRUE(GetUpdateRect(wnd, &r, FALSE));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 25);
    EXPECT_EQ(r.bottom, 16);
}

TEST_F(ControlLayerTest, ANewWindowKeepsTheControlsState) {
    auto* form = new vcl::TForm(vcl::Application);
    auto* button = new vcl::TButton(form);
    button->SetParent(form);
    button->SetBounds(7, 9, 60, 20);
    button->SetCaption(L"Go");
    button->SetEnabled(false);
    // The handle is taken after the state is set, so that state is already in the old window and
    // has to reappear in the new one.
    HWND old = button->Handle();
    form->RecreateWnd();
    ASSERT_TRUE(button->HandleAllocated());
    EXPECT_FALSE(IsWindow(old));
    RECT r;
    GetWindowRect(button->Handle(), &r);
    // GetWindowRect gives screen coordinates. Mapping the rectangle as two points brings it into
    // the form's client area, where the button was placed.
    MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_FALSE(IsWindowEnabled(button->Handle()));
    wchar_t text[8] = {};
    GetWindowTextW(button->Handle(), text, 8);
    EXPECT_STREQ(text, L"Go");
}

TEST_F(ControlLayerTest, WindowlessChildrenArePaintedByTheirParentInZOrder) {
    auto* form = new vcl::TForm(vcl::Application);
    form->SetColor(vcl::clWhite);
    form->SetBorderStyle(vcl::bsNone);
    form->SetBounds(0, 0, 60, 40);
    new TSwatch(form, {5, 5, 30, 30}, vcl::clRed);
    new TSwatch(form, {20, 10, 50, 35}, vcl::clBlue);
    // Created last and therefore topmost, it would cover the pixel at 2, 2 if being hidden did not
    // keep it from being painted.
    auto* hidden = new TSwatch(form, {0, 0, 10, 10}, vcl::clLime);
    hidden->SetVisible(false);

    vcl::TBitmap target;
    target.SetPixelFormat(vcl::pf32bit);
    target.SetSize(60, 40);
    HDC dc = target.Canvas().Handle();
    // The background must come first, since erasing after the children would wipe them out.
    // Passing a bitmap's device context keeps the result independent of what is on the screen.
    SendMessageW(form->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(form->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // The points fall, in order, under the hidden swatch, on red alone, on the overlap where the
    // later blue one wins, on blue alone and outside them all.
    struct {
        POINT p;
        COLORREF c;
    } expected[] = {{{2, 2}, RGB(255, 255, 255)}, {{10, 10}, RGB(255, 0, 0)}, {{25, 20}, RGB(0, 0, 255)},
                    {{45, 32}, RGB(0, 0, 255)},   {{52, 37}, RGB(255, 255, 255)}};
    for (auto& e : expected)
        EXPECT_EQ(GetPixel(dc, e.p.x, e.p.y), e.c) << e.p.x << "," << e.p.y;
}

TEST_F(ControlLayerTest, AlignedChildrenShareTheClientAreaAndAnchorsFollowAResize) {
    auto* parent = new vcl::TCustomControl(nullptr);
    // The parent has no owner, so the unique_ptr must free it. The bevels are owned by the parent
    // and need no deletion of their own.
    std::unique_ptr<vcl::TCustomControl> owner(parent);
    parent->SetBounds(0, 0, 200, 100);
    auto make = [&](vcl::TAlign a, RECT r) {
        auto* c = new vcl::TBevel(parent);
        c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        c->SetParent(parent);
        c->SetAlign(a);
        return c;
    };
    // The top bevel keeps its height of 20 and spans all 200 pixels. The right one keeps its width
    // of 30 below it, from 170 to 200, which leaves the client one 170 x 80.
    auto* top = make(vcl::alTop, {0, 0, 10, 20});
    auto* right = make(vcl::alRight, {0, 0, 30, 10});
    auto* client = make(vcl::alClient, {0, 0, 5, 5});
    // Its right and bottom edges lie 10 pixels from those of the parent, and these are the
    // distances its anchors must hold.
    auto* anchored = make(vcl::alNone, {150, 70, 190, 90});
    anchored->SetAnchors(vcl::akRight | vcl::akBottom);
    auto* stretched = make(vcl::alNone, {10, 60, 100, 70});
    stretched->SetAnchors(vcl::akLeft | vcl::akRight);

    EXPECT_EQ(top->BoundsRect().right, 200);
    EXPECT_EQ(right->BoundsRect().top, 20);
    EXPECT_EQ(right->Left(), 170);
    EXPECT_EQ(client->BoundsRect().right, 170);
    EXPECT_EQ(client->Height(), 80);

    // The parent grows by 60 and 30. The anchored bevel moves from 150, 70 to 210, 100, while the
    // one held on both sides widens from 90 to 150. The client one gets 260 - 30 = 230.
    parent->SetBounds(0, 0, 260, 130);
    EXPECT_EQ(client->Width(), 230 - 0);
    EXPECT_EQ(anchored->Left(), 210);
    EXPECT_EQ(anchored->Top(), 100);
    EXPECT_EQ(stretched->Width(), 150);
}

// The rectangles rest on the 20 x 15 bevel that the test creates: top and bottom keep 15 as their
// depth, left and right keep 20. Changing that size means changing the table. For the bottom case,
// 100 - 15 = 85 is the upper edge, and 115 after the resize.
struct TSideCase {
    const char* Name;
    vcl::TAlign Align;
    RECT Side, Client;              // in a parent of 200 x 100
    RECT SideResized, ClientResized;  // once the parent is 260 x 130
};

class AlignedSideTest : public ControlLayerTest, public testing::WithParamInterface<TSideCase> {};

// A control aligned to a side takes that edge at its own depth; the client-aligned one takes what is left.
TEST_P(AlignedSideTest, TakesItsEdgeAndLeavesTheRestToTheClient) {
    const TSideCase& c = GetParam();
    vcl::TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    auto make = [&](vcl::TAlign a) {
        auto* child = new vcl::TBevel(&parent);
        child->SetBounds(3, 4, 20, 15);
        child->SetParent(&parent);
        child->SetAlign(a);
        return child;
    };
    // The client-aligned child comes first and fills the parent. Aligning the side afterwards must
    // therefore shrink a control that already has its place.
    vcl::TControl* client = make(vcl::alClient);
    vcl::TControl* side = make(c.Align);
    // RECT has no comparison operator, and EqualRect returns a BOOL that is turned into a bool
    // here.
    auto same = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; };
    EXPECT_TRUE(same(side->BoundsRect(), c.Side));
    EXPECT_TRUE(same(client->BoundsRect(), c.Client));
    parent.SetBounds(0, 0, 260, 130);
    EXPECT_TRUE(same(side->BoundsRect(), c.SideResized));
    EXPECT_TRUE(same(client->BoundsRect(), c.ClientResized));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, AlignedSideTest,
    testing::Values(
        TSideCase{"Top", vcl::alTop, {0, 0, 200, 15}, {0, 15, 200, 100}, {0, 0, 260, 15}, {0, 15, 260, 130}},
        TSideCase{"Bottom", vcl::alBottom, {0, 85, 200, 100}, {0, 0, 200, 85}, {0, 115, 260, 130}, {0, 0, 260, 115}},
        TSideCase{"Left", vcl::alLeft, {0, 0, 20, 100}, {20, 0, 200, 100}, {0, 0, 20, 130}, {20, 0, 260, 130}},
        TSideCase{"Right", vcl::alRight, {180, 0, 200, 100}, {0, 0, 180, 100}, {240, 0, 260, 130}, {0, 0, 240, 130}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ControlLayerTest, AWindowedChildHiddenOrShownAfterItsWindowExistsTakesItsWindowAlong) {
    auto* form = new vcl::TForm(vcl::Application);
    auto* button = new vcl::TButton(form);
    button->SetParent(form);
    const HWND wnd = button->Handle();
    // Reads the button's own style bit. IsWindowVisible would also look at the form, which is
    // never shown here, and answer no in either state.
    auto visible = [&] { return (GetWindowLongW(button->Handle(), GWL_STYLE) & WS_VISIBLE) != 0; };
    ASSERT_TRUE(visible());
    button->Hide();
    EXPECT_FALSE(visible());
    button->Show();
    EXPECT_TRUE(visible());
    EXPECT_EQ(button->Handle(), wnd) << "the same window, only shown and hidden";
    // A window destroyed by someone else: showing the control again makes it a new one on its parent.
    DestroyWindow(wnd);
    // Asked through HandleAllocated, because visible() goes through Handle() and could bring a
    // window into being just by looking.
    ASSERT_FALSE(button->HandleAllocated());
    // Hiding a control that has no window must not create one. It also makes the following Show a
    // real change of state.
    button->Hide();
    EXPECT_FALSE(button->HandleAllocated());
    button->Show();
    ASSERT_TRUE(button->HandleAllocated());
    EXPECT_EQ(GetParent(button->Handle()), form->Handle());
    EXPECT_TRUE(visible());
}

TEST_F(ControlLayerTest, AWindowedControlMovedToAnotherParentGetsAWindowThereWithItsState) {
    auto* form = new vcl::TForm(vcl::Application);
    auto panel = [&](int aLeft) {
        auto* p = new vcl::TCustomControl(form);
        p->SetParent(form);
        p->SetBounds(aLeft, 0, 100, 100);
        return p;
    };
    vcl::TCustomControl* from = panel(0);
    // The second panel starts at 100, so a button still placed relative to the first one would
    // show up with a wrong left edge.
    vcl::TCustomControl* to = panel(100);
    auto* button = new vcl::TButton(form);
    button->SetParent(from);
    button->SetBounds(7, 9, 60, 20);
    button->SetCaption(L"Go");
    button->SetEnabled(false);
    const HWND old = button->Handle();
    // The move replaces the window instead of passing the old one on, so the handle saved before
    // it is dead. Bounds, caption and the disabled state have to be carried over to the new
    // window.
    button->SetParent(to);
    ASSERT_TRUE(button->HandleAllocated());
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(GetParent(button->Handle()), to->Handle());
    RECT r;
    GetWindowRect(button->Handle(), &r);
    MapWindowPoints(HWND_DESKTOP, to->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
    EXPECT_FALSE(IsWindowEnabled(button->Handle()));
    wchar_t text[8] = {};
    GetWindowTextW(button->Handle(), text, 8);
    EXPECT_STREQ(text, L"Go");
    // The old parent must drop the button from both its child list and its tab order. In the new
    // parent it is the only control and takes place 0.
    EXPECT_EQ(from->ControlCount(), 0);
    EXPECT_EQ(button->TabOrder(), 0);
    std::vector<vcl::TWinControl*> order;
    from->GetTabOrderList(order);
    EXPECT_TRUE(order.empty());
}

TEST_F(ControlLayerTest, ChangeScaleScalesPositionsSizesAndOwnFonts) {
    auto* form = new vcl::TForm(vcl::Application);
    auto* label = new vcl::TLabel(form);
    label->SetParent(form);
    // With automatic sizing on, the width could come from measuring the text and hide an error in
    // scaling.
    label->SetAutoSize(false);
    label->SetBounds(10, 21, 100, 13);
    // A copy of the font is changed and then set on the label, which gives the label a font of its
    // own to be scaled.
    vcl::TFont font = label->Font();
    font.Height = -10;
    label->SetFont(font);
    // The expected values correspond to a factor of 144 / 96 = 1.5: 10 becomes 15, 100 becomes 150
    // and the font height -10 becomes -15.
    form->ScaleForPPI(144);
    EXPECT_EQ(form->PixelsPerInch(), 144);
    EXPECT_EQ(label->Left(), 15);
    EXPECT_EQ(label->Top(), 32);  // 31.5 rounds away from zero
    EXPECT_EQ(label->Width(), 150);
    EXPECT_EQ(label->Font().Height, -15);
}

TEST_F(ControlLayerTest, ScalingMovesAnchoredControlsOnceOnTheFormAndInAFillingPanel) {
    auto* form = new vcl::TForm(vcl::Application);
    form->SetBorderStyle(vcl::bsDialog);
    form->SetClientSize(400, 200);
    auto* panel = new vcl::TCustomControl(form);
    panel->SetParent(form);
    // The panel fills the form's client area, so the same bounds and anchors can be tried in two
    // parents of equal size.
    panel->SetAlign(vcl::alClient);
    auto anchored = [](vcl::TWinControl* aParent) {
        auto* c = new vcl::TCustomControl(aParent);
        c->SetParent(aParent);
        c->SetBounds(300, 160, 80, 20);
        c->SetAnchors(vcl::akRight | vcl::akBottom);
        return c;
    };
    vcl::TControl* onForm = anchored(form);
    vcl::TControl* onPanel = anchored(panel);
    // Positions grow by half: 300 to 450, 160 to 240, and the width 80 to 120. If the anchors also
    // followed the client area from 400 to 600, the controls would be pushed another 200 to the
    // right.
    form->ScaleForPPI(144);
    for (vcl::TControl* c : {onForm, onPanel}) {
        EXPECT_EQ(c->BoundsRect().left, 450);
        EXPECT_EQ(c->BoundsRect().top, 240);
        EXPECT_EQ(c->Width(), 120);
    }
    EXPECT_EQ(form->ClientWidth(), 600);
    // Outside scaling the anchors hold as before.
    form->SetClientSize(610, 310);
    // The client area grew from 600 x 300 by 10 each way, and the anchored control follows by the
    // same 10.
    EXPECT_EQ(onForm->Left(), 460);
    EXPECT_EQ(onForm->Top(), 250);
}

TEST_F(ControlLayerTest, AnAutoSizedLabelLoadedWithItsCaptionFitsItOnceLoaded) {
    auto* form = new vcl::TForm(vcl::Application);
    vcl::TLabel* label;
    {
        // The loader lives in its own block, and Finish is what ends loading. Until then the
        // caption must leave the stored width of 20 alone.
        vcl::TComponentLoader loader(form);
        label = new vcl::TLabel(form);
        loader.Add(label);
        label->SetParent(form);
        label->SetBounds(10, 10, 20, 13);
        label->SetCaption(L"A caption far wider than twenty pixels");
        EXPECT_EQ(label->Width(), 20) << "not measured while loading";
        loader.Finish();
    }
    // The width of the text depends on the font in use, so a second label with the same caption,
    // sized outside any loading, supplies the expected value.
    vcl::TLabel measured(form);
    measured.SetParent(form);
    measured.SetCaption(label->Caption());
    EXPECT_GT(label->Width(), 20);
    EXPECT_EQ(label->Width(), measured.Width());
}

TEST_F(ControlLayerTest, TimersFireFromTheirWindowAndNoWindowOutlivesTheRelease) {
    auto* form = new vcl::TForm(vcl::Application);
    HWND formWnd = form->Handle();
    auto* timer = new vcl::TTimer(form);
    struct TCount {
        int ticks = 0;
        void Tick(rtl::TPersistent*) { ++ticks; }
    } count;
    timer->SetInterval(1);
    // The handler is in place before the timer is switched off and on again, so the first tick
    // already finds it.
    timer->OnTimer = rtl::MakeMethod<&TCount::Tick>(&count);
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    HWND timerWnd = timer->WindowHandle();
    ASSERT_TRUE(IsWindow(timerWnd));
    MSG msg;
    // Timer messages are delivered only when the thread fetches messages, so the test pumps its
    // own queue. The loop ends with the first tick, after 100000 messages, on WM_QUIT, where
    // GetMessageW returns 0, or on an error, where it returns -1.
    for (int i = 0; i < 100000 && count.ticks == 0 && GetMessageW(&msg, nullptr, 0, 0) > 0; ++i) DispatchMessageW(&msg);
    EXPECT_GT(count.ticks, 0);

    // The handles were saved in locals beforehand, so the checks after the release need not touch
    // the form or the timer.
    vcl::ReleaseWindows();
    EXPECT_FALSE(IsWindow(formWnd));
    EXPECT_FALSE(IsWindow(timerWnd));
    EXPECT_EQ(vcl::Screen->FormCount(), 0);
}

TEST_F(ControlLayerTest, ATimerNotOwnedByAFormIsStoppedByTheReleaseToo) {
    // With no owner, no form leads to this timer. The object itself outlives the release and must
    // then report no window instead of a stale handle.
    vcl::TTimer timer(nullptr);
    struct TNothing {
        void Tick(rtl::TPersistent*) {}
    } nothing;
    timer.OnTimer = rtl::MakeMethod<&TNothing::Tick>(&nothing);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    HWND wnd = timer.WindowHandle();
    vcl::ReleaseWindows();
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(timer.WindowHandle(), nullptr);
}

}  // namespace

namespace {

// The library's unload without Finalize: the units' ends run under the loader lock, where no window may
// be destroyed. The windows stay, orphaned, and nothing of the layer runs for them again.
TEST(ControlLayerUnloadTest, TheUnitsEndOrphansEveryWindowAndAStartAfterItMakesWindowsAgain) {
    vcl::InitializeVcl();
    auto* form = new vcl::TForm(vcl::Application);
    auto* button = new vcl::TButton(form);
    button->SetParent(form);
    auto* timer = new vcl::TTimer(form);
    struct TNothing {
        void Tick(rtl::TPersistent*) {}
    } nothing;
    timer->OnTimer = rtl::MakeMethod<&TNothing::Tick>(&nothing);
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    // Copied while the objects exist, because the handles are needed after the layer has ended.
    const HWND windows[] = {form->Handle(), button->Handle(), timer->WindowHandle()};
    ASSERT_NE(windows[2], nullptr);

    // Orphaning comes before finalizing, so that the windows no longer lead to the controls when
    // those are freed.
    vcl::OrphanWindows();
    vcl::FinalizeVcl();
    for (HWND wnd : windows) {
        EXPECT_TRUE(IsWindow(wnd));
        // With the system's default procedure installed, a message to the window ends in Windows
        // itself.
        EXPECT_EQ(GetWindowLongPtrW(wnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProcW));
        // What the freed objects would have handled now reaches no code of ours.
        SendMessageW(wnd, WM_PAINT, 0, 0);
        SendMessageW(wnd, WM_TIMER, 1, 0);
    }
    // The three windows still exist, yet the layer must no longer count them as its own. After the
    // restart only the new form counts.
    EXPECT_EQ(vcl::LayerWindowCount(), 0u);

    vcl::InitializeVcl();
    auto* again = new vcl::TForm(vcl::Application);
    EXPECT_TRUE(IsWindow(again->Handle()));
    EXPECT_EQ(vcl::LayerWindowCount(), 1u);
    vcl::ReleaseWindows();
    vcl::FinalizeVcl();
    // No object owns the orphans any more, so the test destroys them, on the thread that created
    // them as DestroyWindow requires. The button's window goes with the form's, so the call for it
    // fails and the result is ignored.
    for (HWND wnd : windows) DestroyWindow(wnd);
}

}  // namespace
