/*
 * Types function keys at a dialog with two panels under one manager and checks what the language
 * controls on them do: a link takes the focus, a button is clicked, a label passes the focus on.
 * SetUp builds the form and asks for the focus, and the test waits for it before typing. Handlers
 * append to one shared record, in which a sentinel key marks the point where earlier keys are
 * done, so that the absence of an event can be checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "localisation/controls/RQWButton.h"
#include "localisation/controls/RQWLabel.h"
#include "localisation/controls/RQWLinkButton.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/display/DisplayFixture.h"
#include "tests/localisation/support/RecordingShell.h"

namespace display {
namespace {

// Must differ from F5 to F8, the hot keys given out in SetUp, or typing it would set off a control
// as well.
constexpr WORD kSentinel = VK_F12;

struct TRecord {
    std::vector<std::wstring> events;
    void Click(rtl::TPersistent*) { events.push_back(L"click"); }
    void HotKey(rtl::TPersistent*) { events.push_back(L"focused label fired"); }
    // The form's own key handler, which the panel's hook chains to.
    void Key(rtl::TPersistent*, WORD& Key, vcl::TShiftState) {
        if (Key == kSentinel) events.push_back(L"sentinel");
    }
};

class LangControlsDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        manager = new TRQWLangManager(vcl::Application);
        form = new vcl::TForm(vcl::Application);
        form->SetBorderStyle(vcl::bsDialog);
        form->SetBounds(100, 100, 420, 180);
        form->OnKeyDown = rtl::MakeMethod<&TRecord::Key>(&record);
        vcl::TComponentLoader loader(form);
        first = Panel(loader, 0);
        second = Panel(loader, 210);
        other = Plain(first, 10);
        target = Plain(second, 100);
        link = Aware(loader, new TRQWLinkButton(form), first, VK_F5, 10);
        link->SetCaption(L"example.com");
        link->SetLinkType(ltHTML);
        link->SetLink(L"example.com");
        link->SetShell(&shell);
        button = Aware(loader, new TRQWButton(form), second, VK_F6, 10);
        button->SetCaption(L"OK");
        button->OnClick = rtl::MakeMethod<&TRecord::Click>(&record);
        label = Aware(loader, new TRQWLabel(form), first, VK_F7, 100);
        label->SetCaption(L"&Target");
        label->FocusControl = target;
        waiting = Aware(loader, new TRQWLabel(form), first, VK_F8, 130);
        // With this style F8 must not fire while the focus is on another control, which is how the
        // test presses it.
        waiting->SetHotKeyStyle(hksActiveWhenFocused);
        waiting->OnHotKey = rtl::MakeMethod<&TRecord::HotKey>(&record);
        loader.Finish();
        form->Show();
        SetForegroundWindow(form->Handle());
        // The focus is asked for here but not awaited; the test has to pump until it arrives
        // before it types.
        other->SetFocus();
    }

    TRQWLangPanel* Panel(vcl::TComponentLoader& aLoader, int aLeft) {
        auto* p = new TRQWLangPanel(form);
        aLoader.Add(p);
        p->SetParent(form);
        p->SetBounds(aLeft, 0, 200, 150);
        p->SetRQWMain(manager);
        return p;
    }
    vcl::TButton* Plain(TRQWLangPanel* aPanel, int aTop) {
        auto* b = new vcl::TButton(form);
        b->SetParent(aPanel);
        b->SetBounds(100, aTop, 80, 25);
        return b;
    }
    // One panel serves as both the parent and the window of the control. The concrete type comes
    // back, so SetUp can go on with setters such as SetLink.
    template <class C>
    C* Aware(vcl::TComponentLoader& aLoader, C* aControl, TRQWLangPanel* aPanel, WORD aKey, int aTop) {
        aLoader.Add(aControl);
        aControl->SetParent(aPanel);
        aControl->SetBounds(10, aTop, 80, 25);
        aControl->SetWindow(aPanel);
        aControl->SetHotKey(aKey);
        return aControl;
    }
    // Every key typed before the sentinel has been handled once the form has seen the sentinel.
    bool Settled() {
        // A sentinel left from an earlier call would satisfy the search below at once, before the
        // new key arrived. The second removal leaves just the events the test compares.
        record.events.erase(std::remove(record.events.begin(), record.events.end(), L"sentinel"), record.events.end());
        TypeKey(kSentinel);
        bool seen = PumpUntil([&] {
            return std::find(record.events.begin(), record.events.end(), L"sentinel") != record.events.end();
        });
        record.events.erase(std::remove(record.events.begin(), record.events.end(), L"sentinel"), record.events.end());
        return seen;
    }

    TRQWLangManager* manager = nullptr;
    vcl::TForm* form = nullptr;
    TRQWLangPanel* first = nullptr;
    TRQWLangPanel* second = nullptr;
    vcl::TButton* other = nullptr;
    vcl::TButton* target = nullptr;
    TRQWLinkButton* link = nullptr;
    TRQWButton* button = nullptr;
    TRQWLabel* label = nullptr;
    TRQWLabel* waiting = nullptr;
    TRecordingShell shell;
    TRecord record;
};

TEST_F(LangControlsDisplayTest, HotKeysFocusTheLinkClickTheButtonAndFocusTheLabelsControl) {
    ASSERT_TRUE(PumpUntil([&] { return HasFocus(other); }));

    TypeKey(VK_F5);
    EXPECT_TRUE(PumpUntil([&] { return HasFocus(link); }));
    // That nothing was opened can be judged once F5 has been handled, not as soon as the link has
    // the focus.
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(shell.opened.empty());

    TypeKey(VK_F6);
    EXPECT_TRUE(PumpUntil([&] { return HasFocus(button); }));
    ASSERT_TRUE(Settled());
    // Two panels on the form, one click.
    EXPECT_EQ(record.events, std::vector<std::wstring>{L"click"});

    // The label sits on the first panel and its FocusControl on the second, so this focus change
    // crosses panels.
    TypeKey(VK_F7);
    EXPECT_TRUE(PumpUntil([&] { return HasFocus(target); }));

    // F8 has no visible effect to wait for, so Settled marks when it is done, and the list must
    // still hold the single click from F6.
    TypeKey(VK_F8);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(record.events, std::vector<std::wstring>{L"click"});
}

}  // namespace
}  // namespace display
