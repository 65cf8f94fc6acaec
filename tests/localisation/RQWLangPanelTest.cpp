/*
 * Drives a TRQWLangPanel on a real form and checks what it sends, in what order, and what it
 * paints. Aware controls and the event handlers write one line each into a shared journal, so a
 * typical test clears the journal, triggers one thing and compares the whole list. LoadPanel takes
 * the panel through a component loader, because the form's key hook and the checks for manager and
 * form belong to loading. A second fixture sends paint messages with a memory bitmap as the target
 * and compares single pixels.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "localisation/controls/RQWLangPanel.h"
#include "localisation/language/RQWMessages.h"
#include "localisation/drawing/uRQUxTheme.h"
#include "platform/rtl/Handles.h"
#include "platform/vcl/Forms.h"
#include "tests/support/HeapCheck.h"

namespace {

// One entry per message or event, in order of arrival. It outlives each test, so SetUp has to
// empty it.
std::vector<std::wstring> journal;

// Stands for a language-aware control: answers WM_RQW_QUERYAWARE and writes down the panel's messages.
template <typename Base>
class TAware : public Base {
public:
    // The owner is what makes the panel find a control: the tests pass the form as AOwner and set
    // no parent, and the broadcasts still arrive.
    TAware(vcl::TComponent* AOwner, const std::wstring& AName) : Base(AOwner) { this->SetName(AName); }
    std::wstring keyLine;
    // Both hooks run after the journal entry is written, so the entry stays even when the hook
    // throws or frees the control.
    std::function<void()> onState;
    std::function<void()> onKey;

    void WndProc(vcl::TMessage& Message) override {
        switch (Message.Msg) {
            // A control declares itself aware by answering with the message's own number; a plain
            // vcl::TControl has no such case.
            case WM_RQW_QUERYAWARE: Message.Result = WM_RQW_QUERYAWARE; return;
            case WM_RQW_UPDATESTATE:
                journal.push_back(this->Name() + L" state");
                if (onState) onState();
                // Returns without going to Base, since the hook may just have freed this control
                // along with its form.
                return;
            case WM_RQW_HOTKEY:
                journal.push_back(this->Name() + L" key " + std::to_wstring(Message.WParam) + L"/" +
                                  std::to_wstring(Message.LParam));
                if (onKey) onKey();
                return;
            // LParam is the address of one string that the controls add to in turn, so "<F2> Edit
            // " from a and "<F3> Find   " from b become one line.
            case WM_RQW_GETKEYTEXT:
                journal.push_back(this->Name() + L" keytext");
                *reinterpret_cast<std::wstring*>(Message.LParam) += keyLine;
                return;
        }
        Base::WndProc(Message);
    }
};
using TAwareControl = TAware<vcl::TControl>;

// The handlers are bound to the address of this object. The fixture keeps it as a member, so it is
// still there when TearDown takes the panel down.
struct TEvents {
    TRQWCustomLangPanel* panel = nullptr;
    std::function<void()> onStateChange;
    void StateChange(rtl::TPersistent*) {
        journal.push_back(L"OnStateChange");
        if (onStateChange) onStateChange();
    }
    void KeyText(rtl::TPersistent*, std::wstring Text) { journal.push_back(L"OnKeyTextChange '" + Text + L"'"); }
    void ControlChange(rtl::TPersistent*) { journal.push_back(L"OnControlChange"); }
    void UpdateLanguage(rtl::TPersistent*) { journal.push_back(L"OnUpdateLanguage"); }
    // Key is a reference that a handler could change; this one only reads it, so the code in the
    // journal is the one that was passed on, 75 for 'K'.
    void PreviousKeyDown(rtl::TPersistent*, WORD& Key, vcl::TShiftState) {
        journal.push_back(L"previous " + std::to_wstring(Key));
    }
};

class RQWLangPanelTest : public testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        vcl::InitializeVcl();
        // Needs InitializeVcl first, as vcl::Application is the owner. Manager and form both
        // belong to it.
        manager = new TRQWLangManager(vcl::Application);
        form = new vcl::TForm(vcl::Application);
        form->SetName(L"fMain");
        form->SetBounds(0, 0, 300, 200);
        // Set before any panel loads, so the panel finds a handler to call on to, and kept in a
        // field so that a test can compare the form's handler with it later.
        previous = rtl::MakeMethod<&TEvents::PreviousKeyDown>(&events);
        form->OnKeyDown = previous;
    }
    void TearDown() override {
        vcl::ReleaseWindows();
        vcl::FinalizeVcl();
    }

    // A panel on the form, loaded as form data loads it.
    TRQWLangPanel* LoadPanel(const std::wstring& name, bool withManager = true) {
        // The loader takes the panel before its properties are set and finishes after them, the
        // order in which form data is read.
        vcl::TComponentLoader loader(form);
        auto* panel = new TRQWLangPanel(form);
        loader.Add(panel);
        panel->SetName(name);
        panel->SetParent(form);
        if (withManager) panel->SetRQWMain(manager);
        panel->OnStateChange = rtl::MakeMethod<&TEvents::StateChange>(&events);
        panel->OnKeyTextChange = rtl::MakeMethod<&TEvents::KeyText>(&events);
        panel->OnControlChange = rtl::MakeMethod<&TEvents::ControlChange>(&events);
        panel->OnUpdateLanguage = rtl::MakeMethod<&TEvents::UpdateLanguage>(&events);
        events.panel = panel;
        // Manager and handlers must be in place by now: finishing already fires OnUpdateLanguage,
        // so the journal is not empty when LoadPanel returns. It also raises when the manager is
        // missing, and then LoadPanel returns nothing.
        loader.Finish();
        return panel;
    }
    TAwareControl* Aware(const std::wstring& name, const std::wstring& line = L"") {
        auto* c = new TAwareControl(form, name);
        c->keyLine = line;
        return c;
    }
    // A key pressed in a control of the form, through the form's key preview.
    void PressKey(WORD key) {
        // Created on the first key and then reused. The form owns it, so a test that frees the
        // form must set typist to null before the next key.
        if (!typist) {
            typist = new vcl::TWinControl(form);
            typist->SetParent(form);
        }
        // Perform runs the handling directly, without the message queue, so the journal is
        // complete on return.
        typist->Perform(WM_KEYDOWN, key, 0);
    }

    TRQWLangManager* manager = nullptr;
    vcl::TForm* form = nullptr;
    vcl::TWinControl* typist = nullptr;
    TEvents events;
    vcl::TKeyEvent previous;
};

TEST_F(RQWLangPanelTest, StateTellsEveryAwareComponentInOrderThenKeyTextThenStateChange) {
    TRQWLangPanel* panel = LoadPanel(L"RQW");
    Aware(L"a", L"<F2> Edit   ");
    // Not aware, and placed between a and b: it must be passed over without ending the walk.
    new vcl::TControl(form);
    Aware(L"b", L"<F3> Find   ");
    journal.clear();

    panel->SetState(sEdit);
    // The phases do not mix: both controls hear of the state before the first is asked for its key
    // text, and OnStateChange comes last, with the new text already reported.
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"a state", L"b state", L"a keytext", L"b keytext",
                                                  L"OnKeyTextChange '<F2> Edit   <F3> Find   '", L"OnStateChange"}));
    journal.clear();
    // Writing the state the panel already has sends nothing, not even a request for key text.
    panel->SetState(sEdit);
    EXPECT_TRUE(journal.empty());
}

TEST_F(RQWLangPanelTest, StateWrittenFromOnStateChangeBroadcastsAgain) {
    TRQWLangPanel* panel = LoadPanel(L"RQW");
    Aware(L"a");
    events.onStateChange = [&] {
        // The condition ends the recursion: sEdit leads to sInsert, and the second call finds
        // sInsert and writes nothing. Here a write is accepted because the broadcast is over; from
        // a control's state message it raises.
        if (panel->State() == sEdit) panel->SetState(sInsert);
    };
    journal.clear();
    panel->SetState(sEdit);
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"a state", L"a keytext", L"OnKeyTextChange ''", L"OnStateChange",
                                                  L"a state", L"a keytext", L"OnKeyTextChange ''", L"OnStateChange"}));
    EXPECT_EQ(panel->State(), sInsert);
}

// A control that raises during the broadcast, or writes the state itself, ends that broadcast; the panel
// is not left changing, so the next write works.
TEST_F(RQWLangPanelTest, RaiseInsideTheBroadcastEndsItAndTheNextWriteWorks) {
    TRQWLangPanel* panel = LoadPanel(L"RQW");
    TAwareControl* a = Aware(L"a");
    Aware(L"b");
    // Writes the state while the panel is still walking the controls, which raises inside a and
    // leaves through the outer SetState.
    a->onState = [&] { panel->SetState(sSelect); };
    journal.clear();
    try {
        panel->SetState(sEdit);
        ADD_FAILURE() << "no error";
    } catch (const ERQWError& e) {
        EXPECT_EQ(e.Message(), L"State is already changing!");
    }
    EXPECT_EQ(journal, std::vector<std::wstring>{L"a state"});
    // The new state is kept, not rolled back, although b never heard of it.
    EXPECT_EQ(panel->State(), sEdit);
    EXPECT_FALSE(panel->StateChanging());

    a->onState = [] { throw std::runtime_error("control failed"); };
    // An error of another type passes through SetState unchanged.
    EXPECT_THROW(panel->SetState(sInsert), std::runtime_error);
    a->onState = nullptr;
    journal.clear();
    // Must differ from the states written before, since an equal value would send nothing and
    // prove nothing.
    panel->SetState(sBrowse);
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"a state", L"b state", L"a keytext", L"b keytext",
                                                  L"OnKeyTextChange ''", L"OnStateChange"}));
}

TEST_F(RQWLangPanelTest, ControlChangesDuringTheBroadcastRebuildTheKeyTextOnceAfterIt) {
    TRQWLangPanel* panel = LoadPanel(L"RQW");
    TAwareControl* a = Aware(L"a");
    // Reports a changed control in the middle of the broadcast. Only one key text may follow, the
    // one the broadcast ends with anyway.
    a->onState = [&] { panel->Perform(WM_RQW_CONTROLCHANGED); };
    journal.clear();
    panel->SetState(sEdit);
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"a state", L"a keytext", L"OnKeyTextChange ''", L"OnStateChange"}));
    journal.clear();
    // Outside a broadcast the same message rebuilds the key text at once, and OnStateChange stays
    // silent.
    panel->Perform(WM_RQW_CONTROLCHANGED);
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"a keytext", L"OnKeyTextChange ''"}));
}

TEST_F(RQWLangPanelTest, KeyReachesEveryEnabledVisibleAwareControlOnceThenThePreviousHandler) {
    LoadPanel(L"RQW");
    // A form sees keys pressed in its child controls only with KeyPreview on, so loading has to
    // switch it on.
    EXPECT_TRUE(form->KeyPreview);
    Aware(L"a");
    // This control and the next are aware, but a key must skip them: a user could not operate them
    // either.
    Aware(L"disabled")->SetEnabled(false);
    Aware(L"hidden")->SetVisible(false);
    Aware(L"d");
    journal.clear();
    PressKey('K');
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"a key 75/0", L"d key 75/0", L"previous 75"}));
}

// What a control's handling frees is not reached again: another control, or the form with the panel.
TEST_F(RQWLangPanelTest, AHandlerThatFreesReceiversEndsTheirPartThere) {
    // freeForm chooses what is freed and byKey chooses the trigger. When only b goes, d and the
    // previous handler still get the key. When the form goes, the panel goes with it, so not even
    // the previous handler is called.
    struct TCase {
        const char* name;
        bool freeForm;
        bool byKey;
        std::vector<std::wstring> expected;
    } cases[] = {{"a hot key frees another control", false, true, {L"a key 75/0", L"d key 75/0", L"previous 75"}},
                 {"a hot key frees the form", true, true, {L"a key 75/0"}},
                 {"a state change frees the form", true, false, {L"a state"}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have freed the form. The new one needs the previous handler again,
        // or the journal would lack "previous 75".
        if (!form) {
            form = new vcl::TForm(vcl::Application);
            form->OnKeyDown = previous;
            // The old typist was freed with its form; null makes PressKey create one on the new
            // form.
            typist = nullptr;
        }
        TRQWLangPanel* panel = LoadPanel(L"RQW");
        TAwareControl* a = Aware(L"a");
        TAwareControl* b = Aware(L"b");
        Aware(L"d");
        std::function<void()> freeing = [&] {
            if (c.freeForm) {
                // exchange clears the fixture's pointer before the destructor runs, so the later
                // checks of form see that it is gone.
                delete std::exchange(form, nullptr);
            } else {
                delete b;
            }
        };
        (c.byKey ? a->onKey : a->onState) = freeing;
        // Loading has already written OnUpdateLanguage, which does not belong to the expected
        // list.
        journal.clear();
        if (c.byKey)
            PressKey('K');
        else
            panel->SetState(sEdit);
        EXPECT_EQ(journal, c.expected);
        // Frees what the case left over before the heap is checked, so that this destruction is
        // covered as well.
        if (form) delete std::exchange(form, nullptr);
        EXPECT_TRUE(testsupport::HeapsValid());
    }
}

// The first panel loaded hooks the form; its going gives the form back exactly its previous handler, the
// second panel's going leaves the hook alone.
TEST_F(RQWLangPanelTest, TwoPanelsDispatchEachKeyOnceAndOnlyTheHookingPanelRestoresTheHandler) {
    TRQWLangPanel* first = LoadPanel(L"RQW1");
    TRQWLangPanel* second = LoadPanel(L"RQW2");
    Aware(L"a");
    journal.clear();
    PressKey('K');
    // One entry for a, although two panels are loaded; if both dispatched the key, it would be
    // there twice.
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"a key 75/0", L"previous 75"}));

    // Copied while both panels live, to show that deleting the second leaves the very same handler
    // in place.
    const vcl::TKeyEvent hook = form->OnKeyDown;
    delete second;
    EXPECT_TRUE(form->OnKeyDown == hook);
    delete first;
    EXPECT_TRUE(form->OnKeyDown == previous);
    journal.clear();
    PressKey('K');
    EXPECT_EQ(journal, std::vector<std::wstring>{L"previous 75"});
}

TEST_F(RQWLangPanelTest, LoadingFailsWithoutManagerOrWithoutAForm) {
    try {
        // The error text names property, component and window, which is why SetUp gives the form
        // the name "fMain".
        LoadPanel(L"RQW", false);
        ADD_FAILURE() << "no error";
    } catch (const ERQWError& e) {
        EXPECT_EQ(e.Message(), L"Property RQWMain in \"RQW\" component of the \"fMain\" window is not assigned!");
    }

    // An owner that is not a form. The manager is set below, so the missing form is the only
    // reason left to fail.
    auto* module = new vcl::TDataModule(vcl::Application);
    vcl::TComponentLoader loader(module);
    auto* panel = new TRQWLangPanel(module);
    loader.Add(panel);
    panel->SetName(L"Stray");
    panel->SetRQWMain(manager);
    try {
        loader.Finish();
        ADD_FAILURE() << "no error";
    } catch (const ERQWError& e) {
        EXPECT_EQ(e.Message(), L"Component \"Stray\" is not owned by a form!");
    }
}

TEST_F(RQWLangPanelTest, ManagerMessagesReachTheHandlers) {
    TRQWLangPanel* panel = LoadPanel(L"RQW");
    // This entry comes from loading itself, before anybody calls the manager.
    EXPECT_EQ(journal, std::vector<std::wstring>{L"OnUpdateLanguage"});
    Aware(L"a", L"<F2> Edit   ");
    journal.clear();
    manager->UpdateLanguage();
    // The journal is not cleared between the two calls, so one list proves their order too. The
    // change of active control also brings a new key text.
    panel->Perform(WM_RQW_ACTIVECONTROLCHANGED, 0, 0);
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"OnUpdateLanguage", L"OnControlChange", L"a keytext",
                                                  L"OnKeyTextChange '<F2> Edit   '"}));
}

TEST_F(RQWLangPanelTest, SettingTheManagerAssignsItsProfileOnce) {
    TEvents profile;
    // Borrows the ControlChange handler, so a profile change shows up as "OnControlChange" in the
    // journal.
    manager->UserProfile()->OnProfileChange = rtl::MakeMethod<&TEvents::ControlChange>(&profile);
    auto* panel = new TRQWLangPanel(form);
    panel->SetRQWMain(manager);
    // The same manager again must not assign the profile a second time, because Assign notifies
    // even when the values are equal.
    panel->SetRQWMain(manager);
    EXPECT_EQ(journal, std::vector<std::wstring>{L"OnControlChange"});
}

TEST_F(RQWLangPanelTest, AlignedChildrenKeepBorderAndBevelsInset) {
    auto* panel = new TRQWLangPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 60);
    auto* child = new vcl::TWinControl(form);
    child->SetParent(panel);
    child->SetAlign(vcl::alClient);
    // The child is aligned already, so each of these setters has to move it again.
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvRaised);
    panel->SetBevelWidth(2);
    panel->SetBorderWidth(3);
    // The inset is outer bevel 2 + inner bevel 2 + border 3 = 7 on each side, giving 100 - 7 = 93
    // on the right and 60 - 7 = 53 at the bottom.
    EXPECT_EQ(child->BoundsRect().left, 7);
    EXPECT_EQ(child->BoundsRect().top, 7);
    EXPECT_EQ(child->BoundsRect().right, 93);
    EXPECT_EQ(child->BoundsRect().bottom, 53);
}

TEST_F(RQWLangPanelTest, WindowStylesFollowBorderAndTheToolQueryFollowsLocked) {
    auto* panel = new TRQWLangPanel(form);
    panel->SetParent(form);
    // With neither flag, a change of size does not repaint the whole client area.
    EXPECT_EQ(GetClassLongW(panel->Handle(), GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW), 0u);
    panel->SetBorderStyle(vcl::bsSingle);
    // Handle() is asked for again in each check, so the test holds even if a setter recreates the
    // window.
    EXPECT_TRUE(GetWindowLongW(panel->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(GetWindowLongW(panel->Handle(), GWL_STYLE) & WS_BORDER);
    // Ctl3D chooses the kind of border: the sunken client edge while it is on, the plain WS_BORDER
    // when off.
    panel->SetCtl3D(false);
    EXPECT_TRUE(GetWindowLongW(panel->Handle(), GWL_STYLE) & WS_BORDER);
    EXPECT_EQ(panel->Perform(vcl::CM_ISTOOLCONTROL), 1);
    panel->SetLocked(true);
    EXPECT_EQ(panel->Perform(vcl::CM_ISTOOLCONTROL), 0);
}

}  // namespace

namespace {

// Paints a panel into a 32-bit section prefilled with a colour no paint uses, so what was left alone shows.
class RQWLangPanelPaintTest : public testing::Test {
protected:
    void SetUp() override {
        // The theme unit starts before the VCL and TearDown ends it after the VCL, so it is there
        // as long as the windows are.
        uRQUxTheme::InitializeThemeUnit();
        vcl::InitializeVcl();
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(0, 0, 200, 100);
        panel = new TRQWLangPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, kW, kH);
        // Red differs from the prefill and from the lime form of the erase test, so a pixel tells
        // who painted it.
        panel->SetColor(vcl::clRed);
    }
    void TearDown() override {
        vcl::ReleaseWindows();
        vcl::FinalizeVcl();
        uRQUxTheme::FinalizeThemeUnit();
    }

    // The panel's client area as colours, top row first, after Msg with the section's context.
    std::vector<COLORREF> Paint(UINT Msg = WM_PRINTCLIENT) {
        BITMAPINFO bi{};
        // The negative height puts the top row first in memory, and 32-bit pixels leave no padding
        // between rows; At relies on both, with y * kW + x.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        rtl::UniqueDc dc(CreateCompatibleDC(nullptr));
        rtl::UniqueGdiObject section(CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        // Declared last, so it is undone first: a bitmap cannot be deleted while it is selected
        // into a context.
        rtl::ScopedSelect select(dc.Get(), section.Get());
        auto* px = static_cast<uint32_t*>(bits);
        std::fill(px, px + kW * kH, 0x00FF00FFu);
        SendMessageW(panel->Handle(), Msg, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
        // GDI may hold drawing calls back in a batch; they must be carried out before the bits are
        // read directly.
        GdiFlush();
        std::vector<COLORREF> colours;
        // A pixel is 0x00RRGGBB but a COLORREF has red in the low byte, so the channels are taken
        // out one by one. The top byte is dropped, as GDI does not keep it meaningful.
        for (int i = 0; i < kW * kH; ++i) colours.push_back(RGB((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF));
        return colours;
    }
    COLORREF At(const std::vector<COLORREF>& c, int x, int y) { return c[static_cast<size_t>(y * kW + x)]; }

    static constexpr int kW = 40, kH = 30;
    // The prefill 0x00FF00FF as Paint returns it.
    static constexpr COLORREF kUntouched = RGB(0xFF, 0x00, 0xFF);
    vcl::TForm* form = nullptr;
    TRQWLangPanel* panel = nullptr;
};

TEST_F(RQWLangPanelPaintTest, BevelsFrameTheFaceWhichIsFilledOnlyWithoutThemes) {
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    // Read from the system, since these colours depend on the user's settings.
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    std::vector<COLORREF> c = Paint();
    EXPECT_EQ(At(c, 0, 0), highlight);
    EXPECT_EQ(At(c, kW - 2, 0), highlight);
    // The shadow lines own the corners they share with the highlight: the top row is highlight for
    // x = 0 to 38 and shadow at 39.
    EXPECT_EQ(At(c, kW - 1, 0), shadow);
    EXPECT_EQ(At(c, 0, kH - 1), shadow);
    EXPECT_EQ(At(c, kW - 1, kH - 1), shadow);
    // The inner bevel is lowered: the colours change places.
    EXPECT_EQ(At(c, 1, 1), shadow);
    EXPECT_EQ(At(c, kW - 2, kH - 2), highlight);
    // With themes in use, painting must leave the face alone, because erasing has already filled
    // it.
    EXPECT_EQ(At(c, kW / 2, kH / 2), uRQUxTheme::ThemesInUse() ? kUntouched : RGB(0xFF, 0, 0))
        << "themes in use: " << uRQUxTheme::ThemesInUse();
}

TEST_F(RQWLangPanelPaintTest, ErasingShowsTheParentWithThemesAndTheColourWithout) {
    form->SetColor(vcl::clLime);
    // Only the erase message is sent, so bevels and face painting cannot hide what the background
    // step does.
    std::vector<COLORREF> c = Paint(WM_ERASEBKGND);
    EXPECT_EQ(At(c, kW / 2, kH / 2), uRQUxTheme::ThemesInUse() ? RGB(0, 0xFF, 0) : RGB(0xFF, 0, 0))
        << "themes in use: " << uRQUxTheme::ThemesInUse();
}

TEST_F(RQWLangPanelPaintTest, WithoutBevelsTheWholeFaceIsTheColour) {
    // No bevel is set here, so the corners also show that a new panel has no frame.
    std::vector<COLORREF> c = Paint();
    const COLORREF face = uRQUxTheme::ThemesInUse() ? kUntouched : RGB(0xFF, 0, 0);
    EXPECT_EQ(At(c, 0, 0), face);
    EXPECT_EQ(At(c, kW - 1, kH - 1), face);
}

}  // namespace
