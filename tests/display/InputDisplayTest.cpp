#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/StdCtrls.h"
#include "tests/display/DisplayFixture.h"

namespace display {
namespace {

constexpr WORD kSentinel = VK_F12;

// What the form's controls heard, in order.
struct TJournal {
    std::vector<std::wstring> events;
    // Keys the form's preview eats: virtual keys for OnKeyDown, characters for OnKeyPress.
    std::vector<WORD> eatDown;
    std::vector<wchar_t> eatPress;

    void Go(rtl::TPersistent*) { events.push_back(L"go"); }
    void Preview(rtl::TPersistent*, WORD& Key, vcl::TShiftState) {
        if (Key == kSentinel) events.push_back(L"sentinel");
        if (std::find(eatDown.begin(), eatDown.end(), Key) != eatDown.end()) Key = 0;
    }
    void PreviewPress(rtl::TPersistent*, wchar_t& Key) {
        if (std::find(eatPress.begin(), eatPress.end(), Key) != eatPress.end()) Key = 0;
    }
    void EatSpace(rtl::TPersistent*, WORD& Key, vcl::TShiftState) {
        if (Key == VK_SPACE) Key = 0;
    }
    void EatG(rtl::TPersistent*, wchar_t& Key) {
        if (Key == L'g') Key = 0;
    }
    void Click(rtl::TPersistent*) { events.push_back(L"click"); }
    void DblClick(rtl::TPersistent*) { events.push_back(L"dblclick"); }
    void Down(rtl::TPersistent*, vcl::TMouseButton, vcl::TShiftState Shift, int X, int Y) {
        events.push_back(std::wstring(Shift & vcl::ssDouble ? L"down double " : L"down ") + std::to_wstring(X) + L"," +
                         std::to_wstring(Y));
    }
    void Up(rtl::TPersistent*, vcl::TMouseButton, vcl::TShiftState, int X, int Y) {
        events.push_back(L"up " + std::to_wstring(X) + L"," + std::to_wstring(Y));
    }
};

// A dialog with a button "&Go", a label "&Name" that gives its hot key's focus to "Target", and "Other",
// which has the focus when the test begins. The form previews every key; the sentinel tells when every
// key typed before it has been handled.
class InputDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        form = new vcl::TForm(vcl::Application);
        form->SetBorderStyle(vcl::bsDialog);
        form->SetBounds(100, 100, 360, 160);
        form->KeyPreview = true;
        form->OnKeyDown = rtl::MakeMethod<&TJournal::Preview>(&journal);
        form->OnKeyPress = rtl::MakeMethod<&TJournal::PreviewPress>(&journal);
        go = Button(L"&Go", 10);
        go->OnClick = rtl::MakeMethod<&TJournal::Go>(&journal);
        target = Button(L"Target", 100);
        other = Button(L"Other", 190);
        label = new vcl::TLabel(form);
        label->SetParent(form);
        label->SetBounds(10, 20, 60, 16);
        label->SetCaption(L"&Name");
        label->FocusControl = target;
        form->Show();
        SetForegroundWindow(form->Handle());
        other->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return HasFocus(other); }));
    }
    vcl::TButton* Button(const wchar_t* aCaption, int aLeft) {
        auto* b = new vcl::TButton(form);
        b->SetParent(form);
        b->SetCaption(aCaption);
        b->SetBounds(aLeft, 80, 80, 25);
        return b;
    }
    // Every key typed before has been handled once the form has seen the sentinel.
    bool Settled() {
        TypeKey(kSentinel);
        const bool seen = PumpUntil([&] {
            return std::find(journal.events.begin(), journal.events.end(), L"sentinel") != journal.events.end();
        });
        std::erase(journal.events, L"sentinel");
        return seen;
    }

    TJournal journal;
    vcl::TForm* form = nullptr;
    vcl::TButton* go = nullptr;
    vcl::TButton* target = nullptr;
    vcl::TButton* other = nullptr;
    vcl::TLabel* label = nullptr;
};

struct TAcceleratorCase {
    const char* Name;
    WORD Key;
    WORD Modifier;
    bool Clicks;    // "&Go" is clicked
    bool Focuses;   // the label's control takes the focus
};

class AcceleratorTest : public InputDisplayTest, public testing::WithParamInterface<TAcceleratorCase> {};

// A button does not take characters, so a plain letter typed on it is a hot key of the form as Alt with
// the letter is.
TEST_P(AcceleratorTest, ReachesTheButtonOrTheLabelWhoseCaptionMarksIt) {
    const TAcceleratorCase& c = GetParam();
    TypeKey(c.Key, c.Modifier);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(journal.events, c.Clicks ? std::vector<std::wstring>{L"go"} : std::vector<std::wstring>{});
    EXPECT_EQ(HasFocus(target), c.Focuses);
    EXPECT_EQ(HasFocus(other), !c.Focuses);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AcceleratorTest,
    testing::Values(TAcceleratorCase{"AltLetterClicksTheButton", 'G', VK_MENU, true, false},
                    TAcceleratorCase{"LetterClicksTheButton", 'G', 0, true, false},
                    TAcceleratorCase{"AltLetterFocusesTheLabelsControl", 'N', VK_MENU, false, true},
                    TAcceleratorCase{"LetterFocusesTheLabelsControl", 'N', 0, false, true},
                    TAcceleratorCase{"AltWithAnotherLetterDoesNothing", 'Q', VK_MENU, false, false},
                    TAcceleratorCase{"AnotherLetterDoesNothing", 'Q', 0, false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TEatCase {
    const char* Name;
    void (*Eat)(TJournal&, vcl::TButton& Go);
    WORD Key;
    bool OnGo;  // typed while "&Go" has the focus
};

class KeyEatenTest : public InputDisplayTest, public testing::WithParamInterface<TEatCase> {};

// Space on the focused button and its letter elsewhere click it unless a handler takes the key first.
TEST_P(KeyEatenTest, ClicksNothing) {
    const TEatCase& c = GetParam();
    c.Eat(journal, *go);
    if (c.OnGo) {
        go->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return HasFocus(go); }));
    }
    TypeKey(c.Key);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(journal.events.empty()) << journal.events.front();
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, KeyEatenTest,
    testing::Values(
        TEatCase{"PreviewOnKeyDown", [](TJournal& j, vcl::TButton&) { j.eatDown = {VK_SPACE}; },
                 VK_SPACE, true},
        TEatCase{"PreviewOnKeyPress", [](TJournal& j, vcl::TButton&) { j.eatPress = {L'g'}; },
                 'G', false},
        TEatCase{"ControlsOnKeyDown",
                 [](TJournal& j, vcl::TButton& b) {
                     b.OnKeyDown = rtl::MakeMethod<&TJournal::EatSpace>(&j);
                 },
                 VK_SPACE, true},
        TEatCase{"ControlsOnKeyPress",
                 [](TJournal& j, vcl::TButton& b) {
                     b.OnKeyPress = rtl::MakeMethod<&TJournal::EatG>(&j);
                 },
                 'G', true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(InputDisplayTest, TheMouseOverAWindowlessChildReachesItInItsOwnCoordinatesAndADoubleClickIsOne) {
    label->OnClick = rtl::MakeMethod<&TJournal::Click>(&journal);
    label->OnDblClick = rtl::MakeMethod<&TJournal::DblClick>(&journal);
    label->OnMouseDown = rtl::MakeMethod<&TJournal::Down>(&journal);
    label->OnMouseUp = rtl::MakeMethod<&TJournal::Up>(&journal);
    const POINT at = label->ClientToScreen(POINT{5, 6});
    SendMouse(MOUSEEVENTF_MOVE, at);
    ASSERT_TRUE(PumpUntil([&] {
        POINT p;
        GetCursorPos(&p);
        return p.x == at.x && p.y == at.y;
    }));
    for (int i = 0; i < 2; ++i) {
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        SendMouse(MOUSEEVENTF_LEFTUP);
    }
    EXPECT_TRUE(PumpUntil([&] { return journal.events.size() >= 6; }));
    EXPECT_EQ(journal.events, (std::vector<std::wstring>{L"down 5,6", L"click", L"up 5,6", L"dblclick",
                                                          L"down double 5,6", L"up 5,6"}));
}

}  // namespace
}  // namespace display
