/*
 * Exercises the language-aware label, button and link button on a real form whose panel is bound
 * to a translation manager. A test creates controls through the fixture while the form still
 * counts as loading, calls Load once, then changes something and reads captions, hints, fonts,
 * enabling or the journal. Handlers and counters only record, so the expectations compare plain
 * strings and numbers. Later fixtures add a translated action with its link to the control, and
 * one test starts a second process that sends messages to the controls' windows.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <ostream>
#include <string>
#include <vector>

#include "localisation/controls/RQWButton.h"
#include "localisation/controls/RQWLabel.h"
#include "localisation/controls/RQWLinkButton.h"
#include "localisation/language/RQWMessages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Handles.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "tests/localisation/support/LangWords.h"
#include "tests/localisation/support/Strip.h"
#include "tests/support/VclFixture.h"

namespace {

// Shared by the handlers below and outliving any single test, which is why SetUp empties it. Tests
// that compare it usually clear it once more after Load or Show, so that lines written during
// preparation do not count.
std::vector<std::wstring> journal;

// Counts the caption changes a control goes through.
template <class C>
class TCounted : public C {
public:
    using C::C;
    // Counts messages, not differences: a CM_TEXTCHANGED that leaves the same text behind adds one
    // too.
    int texts = 0;
    void WndProc(vcl::TMessage& Message) override {
        // Counted before the control handles the message, and then passed on, so the control
        // behaves just as it would without the counter.
        if (Message.Msg == vcl::CM_TEXTCHANGED) ++texts;
        C::WndProc(Message);
    }
};

// Targets for the controls' and the panel's events. The fixture holds one instance as a member, so
// the bound methods stay valid through TearDown, when the form and its controls may still raise
// events.
struct THandlers {
    // What StateChange answers. A case sets it before the panel changes state, because the handler
    // reads it only when it is called.
    bool enable = true;
    void StateChange(rtl::TPersistent*, bool& aEnable) { aEnable = enable; }
    void HotKey(rtl::TPersistent* Sender) { journal.push_back(L"hot key " + dynamic_cast<vcl::TComponent*>(Sender)->Name()); }
    // Replaces the whole text the control would have shown, key name and spacing included.
    void KeyLine(rtl::TPersistent*, std::wstring& aText) { aText = L"[own line]"; }
    // The quotes make trailing spaces visible; a default line ends in three of them.
    void KeyText(rtl::TPersistent*, std::wstring Text) { journal.push_back(L"key text '" + Text + L"'"); }
};

// A form as the About box builds it: one panel bound to the manager, the aware controls on it, all owned
// by the form and loaded together.
class RQWAwareControlTest : public VclFixture {
protected:
    // The order matters: the base fixture comes before any component, the form before the loader
    // made for it, and the loader before the first Add, which registers with it.
    void SetUp() override {
        journal.clear();
        VclFixture::SetUp();
        manager = new TRQWLangManager(vcl::Application);
        // Language 1033 is the one in force until a test selects another. Word 8 exists in 1033
        // only, and ids 3, 9 and 99 have no word in either language; the cases below use them as
        // untranslated ids.
        langtest::FillTranslations(*manager, {{1033, {{1, L"Open"}, {2, L"Author"}, {5, L"OK"}, {7, L"Press it"}, {8, L"Save"}}},
                                              {1045, {{1, L"Otwórz"}, {2, L"Autor"}, {5, L"Dobrze"}, {7, L"Naciśnij"}}}});
        form = new vcl::TForm(vcl::Application);
        form->SetName(L"fAbout");
        form->SetBounds(0, 0, 400, 200);
        loader = std::make_unique<vcl::TComponentLoader>(form);
        panel = Add(new TRQWLangPanel(form), L"RQW");
        panel->SetParent(form);
        panel->SetAlign(vcl::alClient);
        panel->SetRQWMain(manager);
        // Each rebuilt key text thus becomes one journal line, so a test can tell no rebuild from
        // one and from several.
        panel->OnKeyTextChange = rtl::MakeMethod<&THandlers::KeyText>(&handlers);
    }
    void TearDown() override {
        // Does nothing after Load, which has already dropped the loader. It matters for a test
        // that stops before Load, where the loader would otherwise still be there while the base
        // fixture tears down.
        loader.reset();
        VclFixture::TearDown();
    }

    // Registers a component with the loader and names it; the name is what the hot key handler
    // writes to the journal. Must be called before Load, since there is no loader afterwards.
    // Returns the pointer with its own type, so that creation and set-up fit in one expression.
    template <class C>
    C* Add(C* aControl, const std::wstring& aName) {
        loader->Add(aControl);
        aControl->SetName(aName);
        // Decided at compile time, because actions and the panel pass through here as well and the
        // calls inside need not exist for them. The test is for the aware base, so a TCounted
        // wrapper around a control qualifies too.
        if constexpr (std::is_base_of_v<TRQWAwareControl<TRQLabel>, C> ||
                      std::is_base_of_v<TRQWAwareControl<TRQLinkButton>, C> ||
                      std::is_base_of_v<TRQWAwareControl<TRQButton>, C>) {
            aControl->SetParent(panel);
            aControl->SetWindow(panel);
        }
        return aControl;
    }
    // The defaults give a control without text and without an id, -1 standing for no id. The
    // caption is set first and the id second, as the stored text is what remains when the id has
    // no word.
    template <class C>
    TCounted<C>* Aware(const std::wstring& aName, int32_t aCaptionId = -1, const std::wstring& aCaption = L"") {
        auto* c = Add(new TCounted<C>(form), aName);
        c->SetCaption(aCaption);
        c->SetCaptionId(aCaptionId);
        return c;
    }
    // Ends the loading state, after which captions are expected to show their translations: a
    // label stored as "Autor:" with id 2 and suffix ":" then reads "Author:". Call it once per
    // test, after the last Add or Aware.
    void Load() {
        loader->Finish();
        loader.reset();
    }

    // Plain pointers, since the manager and the form are created with the application as owner and
    // the panel with the form. Nothing in the fixture deletes them.
    TRQWLangManager* manager = nullptr;
    vcl::TForm* form = nullptr;
    TRQWLangPanel* panel = nullptr;
    std::unique_ptr<vcl::TComponentLoader> loader;
    THandlers handlers;
};

// Mixes controls with an id, controls without one and a button that has its text from an action,
// then counts text changes to show that a language change touches the first and last kind once and
// the middle kind not at all.
TEST_F(RQWAwareControlTest, LanguageChangeRetranslatesEveryAwareControlAndActionOnce) {
    auto* action = Add(new TRQWLangAction(form), L"aOpen");
    action->SetRQWMain(manager);
    action->SetCaptionId(1);
    action->SetCaptionSuffix(L"...");
    auto* authors = Aware<TRQWLabel>(L"lAuthorsLabel", 2, L"Autor:");
    authors->SetCaptionSuffix(L":");
    auto* name = Aware<TRQWLabel>(L"lName", -1, L"Torvel");
    auto* ok = Aware<TRQWButton>(L"bOK", 5, L"OK");
    ok->SetHintId(7);
    auto* web = Aware<TRQWLinkButton>(L"lWebPage", -1, L"example.com");
    auto* open = Aware<TRQWButton>(L"bOpen");
    // The button has neither id nor caption of its own, so whatever it shows comes from the
    // action: word 1 plus the suffix.
    open->SetAction(action);
    Load();
    EXPECT_EQ(authors->Caption(), L"Author:");
    EXPECT_EQ(open->Caption(), L"Open...");
    // The list needs the common base type, because the five pointers have three different ones.
    for (auto* c : std::initializer_list<vcl::TControl*>{authors, name, ok, web, open}) c->Perform(vcl::CM_TEXTCHANGED);
    // Start from zero here, so that the counts further down come from the language change alone
    // and not from loading or from the messages just sent.
    authors->texts = name->texts = ok->texts = web->texts = open->texts = 0;

    langtest::SelectLanguage(*manager, 1045);
    EXPECT_EQ(authors->Caption(), L"Autor:");
    EXPECT_EQ(ok->Caption(), L"Dobrze");
    EXPECT_EQ(ok->Hint(), L"Naciśnij");
    // The action itself keeps the bare word; the suffix appears only on the control that shows it.
    EXPECT_EQ(action->Caption(), L"Otwórz");
    EXPECT_EQ(open->Caption(), L"Otwórz...");
    EXPECT_EQ(name->Caption(), L"Torvel");
    EXPECT_EQ(web->Caption(), L"example.com");
    EXPECT_EQ(authors->texts, 1);
    EXPECT_EQ(ok->texts, 1);
    // One change means that word and suffix arrive together. Setting "Otwórz" first and
    // "Otwórz..." after it would count two and be seen as a flicker.
    EXPECT_EQ(open->texts, 1);
    EXPECT_EQ(name->texts, 0);
    EXPECT_EQ(web->texts, 0);
}

// One row of the caption table: what to do to the loaded label, and the caption it must show
// afterwards.
struct TTextCase {
    const char* name;
    std::function<void(TRQWLabel&)> set;
    std::wstring caption;
};
// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the bytes of the struct.
void PrintTo(const TTextCase& c, std::ostream* os) { *os << c.name; }

class RQWAwareControlTextTest : public RQWAwareControlTest, public testing::WithParamInterface<TTextCase> {};

// A label with the form-file caption "Stored", loaded, then changed as the case says.
TEST_P(RQWAwareControlTextTest, CaptionFromIdAndSuffix) {
    const TTextCase& c = GetParam();
    auto* label = Aware<TRQWLabel>(L"label", -1, L"Stored");
    Load();
    c.set(*label);
    EXPECT_EQ(label->Caption(), c.caption) << c.name;
}

// Word 2 is "Author", id 3 has no word. In the message cases the text travels in wParam and the id
// in lParam: id 9 has no word, so "Direct" stays, while id 1 has "Open", which replaces it. The
// names turn into test names and so have to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RQWAwareControlTextTest,
    testing::ValuesIn(std::vector<TTextCase>{
        {"IdWithSuffix",
         [](TRQWLabel& l) {
             // The suffix waits here without effect until there is a translated word to follow;
             // then "Author" and ":" make "Author:".
             l.SetCaptionSuffix(L":");
             l.SetCaptionId(2);
         },
         L"Author:"},
        {"IdWithoutTranslationKeepsTheStoredCaption", [](TRQWLabel& l) { l.SetCaptionId(3); }, L"Stored"},
        {"SuffixWithoutIdChangesNothing", [](TRQWLabel& l) { l.SetCaptionSuffix(L":"); }, L"Stored"},
        {"SuffixAfterIdFollows",
         [](TRQWLabel& l) {
             // The opposite order: the caption is "Author" for a moment and has to be built anew
             // when the suffix arrives.
             l.SetCaptionId(2);
             l.SetCaptionSuffix(L" -");
         },
         L"Author -"},
        {"SetCaptionMessageSetsTextThenId",
         [](TRQWLabel& l) { l.Perform(WM_RQW_SETCAPTION, reinterpret_cast<WPARAM>(L"Direct"), 9); }, L"Direct"},
        {"SetCaptionMessageWithTranslatedId",
         [](TRQWLabel& l) { l.Perform(WM_RQW_SETCAPTION, reinterpret_cast<WPARAM>(L"Direct"), 1); }, L"Open"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the rights table. The group is given to the user's profile before set runs; enabled
// and visible are read after the state change and the rights message.
struct TEnableCase {
    const char* name;
    std::function<void(TRQWLabel&, THandlers&)> set;
    TRQWUserGroup group;
    bool enabled;
    bool visible;
};
void PrintTo(const TEnableCase& c, std::ostream* os) { *os << c.name; }

class RQWAwareControlEnableTest : public RQWAwareControlTest, public testing::WithParamInterface<TEnableCase> {};

// The panel goes to sEdit; the rights are told once more; the control's enabling and visibility follow.
TEST_P(RQWAwareControlEnableTest, StateAndRights) {
    const TEnableCase& c = GetParam();
    auto* label = Aware<TRQWLabel>(L"label");
    Load();
    manager->UserProfile()->SetGroup(c.group);
    // Runs before the state change, so that the states, rights or handler of the case are already
    // in place when the panel goes to sEdit.
    c.set(*label, handlers);
    panel->SetState(sEdit);
    label->Perform(WM_RQW_RIGHTSCHANGED);
    // Both values are checked in each case, because a right that is missing for one of them must
    // not spill over into the other.
    EXPECT_EQ(label->Enabled(), c.enabled) << c.name;
    EXPECT_EQ(label->Visible(), c.visible) << c.name;
}

// Takes one group out of a copy of the full set. With ugGuest this gives rights that a guest lacks
// and the other groups have.
TRQWUserGroups AllBut(TRQWUserGroup g) {
    TRQWUserGroups s = TRQWUserGroups::All();
    s.Exclude(g);
    return s;
}

// In the rights objects the first set names the groups that may see the control, the second those
// that may use it. None of the narrowed state sets contains sEdit, the state the test moves to, so
// each of them forbids the control on its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, RQWAwareControlEnableTest,
    testing::ValuesIn(std::vector<TEnableCase>{
        {"AllowedStateAndGroup", [](TRQWLabel&, THandlers&) {}, ugGuest, true, true},
        {"StateMissingDisablesEvenAnAdministrator",
         [](TRQWLabel& l, THandlers&) { l.SetStates({sBrowse, sInsert}); }, ugAdministrators, false, true},
        {"OnStateChangeHasTheLastWord",
         [](TRQWLabel& l, THandlers& h) {
             // The state alone would disable the label, as sEdit is not in the set; the handler
             // then turns the answer into true, and that is the one that counts.
             l.SetStates({sBrowse});
             h.enable = true;
             l.OnStateChange = rtl::MakeMethod<&THandlers::StateChange>(&h);
         },
         ugGuest, true, true},
        {"IgnoreStateLeavesEnabledButNotVisible",
         [](TRQWLabel& l, THandlers&) {
             // Neither the empty state set nor the empty set of enabling groups disables the label
             // now. Visibility is still taken from the rights, so the guest gets an enabled but
             // hidden label.
             l.IgnoreState = true;
             l.SetStates({});
             TRQWUserRights rights(&l, AllBut(ugGuest), TRQWUserGroups());
             l.SetUserRights(&rights);
         },
         ugGuest, true, false},
        {"NoVisibleRightHides",
         [](TRQWLabel& l, THandlers&) {
             // Only the first set lacks the guest, hence hidden yet enabled.
             TRQWUserRights rights(&l, AllBut(ugGuest), TRQWUserGroups::All());
             l.SetUserRights(&rights);
         },
         ugGuest, true, false},
        {"NoEnabledRightDisablesAndStaysVisible",
         [](TRQWLabel& l, THandlers&) {
             // The mirror image of the case before: seen by everybody, usable by all but the
             // guest.
             TRQWUserRights rights(&l, TRQWUserGroups::All(), AllBut(ugGuest));
             l.SetUserRights(&rights);
         },
         ugGuest, false, true},
        {"NoRightsGivenKeepsTheControlsOwn",
         [](TRQWLabel& l, THandlers&) {
             TRQWUserRights rights(&l, AllBut(ugGuest), AllBut(ugGuest));
             l.SetUserRights(&rights);
             // Null is no reset: the rights given just before stay in force, so the guest still
             // finds the label disabled and hidden.
             l.SetUserRights(nullptr);
         },
         ugGuest, false, false},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RQWAwareControlTest, CharacterSetFollowsTheManagerUnlessTurnedOff) {
    auto* follows = Aware<TRQWLabel>(L"follows");
    auto* own = Aware<TRQWLabel>(L"own");
    // Set before loading ends, so that neither loading nor the later change touches this label's
    // font.
    own->AutoUpdateCharset = false;
    Load();
    manager->SetCharset(EASTEUROPE_CHARSET);
    EXPECT_EQ(follows->Font().Charset, EASTEUROPE_CHARSET);
    EXPECT_EQ(own->Font().Charset, DEFAULT_CHARSET);
}

// Four labels, of which two may contribute. The focus-bound label does not have the focus and the
// disabled one is off, so neither "Never" nor "Off" may turn up.
TEST_F(RQWAwareControlTest, KeyTextHasTheLinesOfControlsWhoseHotKeyCounts) {
    auto* edit = Aware<TRQWLabel>(L"edit");
    edit->SetHotKey(VK_F2);
    // An id instead of a text: word 8 gives "Save" in the line.
    edit->SetHotNameId(8);
    auto* own = Aware<TRQWLabel>(L"own");
    own->SetHotKey(VK_F3);
    own->OnGetHotKeyText = rtl::MakeMethod<&THandlers::KeyLine>(&handlers);
    auto* focused = Aware<TRQWLabel>(L"focused");
    focused->SetHotKey(VK_F4);
    focused->SetHotName(L"Never");
    focused->SetHotKeyStyle(hksActiveWhenFocused);
    auto* disabled = Aware<TRQWLabel>(L"disabled");
    disabled->SetHotKey(VK_F5);
    disabled->SetHotName(L"Off");
    disabled->SetEnabled(false);
    Load();
    journal.clear();
    panel->RebuildKeyText();
    // "<F2> Save" and its three spaces come from the first label. The second contributes its
    // handler's text as it is, with no spaces after it, so the gap belongs to the default line and
    // not to the joining.
    EXPECT_EQ(journal, std::vector<std::wstring>{L"key text '<F2> Save   [own line]'"});
}

// A receiver is sent the hot key only when it is language-aware itself.
TEST_F(RQWAwareControlTest, HotKeyGoesToItsReceiverOnlyWhenThatIsAware) {
    auto* target = Aware<TRQWLinkButton>(L"target");
    auto* plain = Add(new TCounted<vcl::TWinControl>(form), L"plain");
    plain->SetParent(panel);
    auto* toTarget = Aware<TRQWLabel>(L"toTarget");
    toTarget->SetHotKey(VK_F6);
    toTarget->HotKeyReceiver = target;
    auto* toPlain = Aware<TRQWLabel>(L"toPlain");
    toPlain->SetHotKey(VK_F7);
    toPlain->HotKeyReceiver = plain;
    auto* direct = Aware<TRQWLabel>(L"direct");
    // Modifier and key share one shortcut value, while the message sends them apart: the key in
    // wParam, the shift state in lParam.
    direct->SetHotKey(vcl::scShift | VK_F8);
    for (auto* c : std::initializer_list<TRQWAwareControl<TRQLabel>*>{toTarget, toPlain, direct})
        c->OnHotKey = rtl::MakeMethod<&THandlers::HotKey>(&handlers);
    // The receiver has the same handler as the senders; the journal tells them apart by the
    // component name.
    target->OnHotKey = rtl::MakeMethod<&THandlers::HotKey>(&handlers);
    Load();
    form->Show();
    journal.clear();

    // As the panel offers each key to every control.
    for (WORD key : {VK_F6, VK_F7, VK_F8})
        for (auto* c : std::initializer_list<TRQWAwareControl<TRQLabel>*>{toTarget, toPlain, direct})
            c->Perform(WM_RQW_HOTKEY, key, 0);
    // The loop has already offered F8 without Shift, which must not fire. With the shift state it
    // does, and adds the second and last line.
    direct->Perform(WM_RQW_HOTKEY, VK_F8, vcl::ssShift);
    // The first line names the receiver, not the label that has the key. F7 leaves no line at all:
    // its label does not fall back to its own handler when the receiver is not aware. The extra
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"hot key target", L"hot key direct"}));
}

TEST_F(RQWAwareControlTest, LabelWaitingForTheFocusNeverFires) {
    auto* label = Aware<TRQWLabel>(L"label");
    label->SetHotKey(VK_F2);
    // With this style a matching key is not enough, the control must have the focus as well. The
    // label does not have it, so its handler stays silent.
    label->SetHotKeyStyle(hksActiveWhenFocused);
    label->OnHotKey = rtl::MakeMethod<&THandlers::HotKey>(&handlers);
    Load();
    journal.clear();
    label->Perform(WM_RQW_HOTKEY, VK_F2, 0);
    EXPECT_TRUE(journal.empty());
}

// Perform calls the control directly and may therefore carry addresses in its parameters and
// results. The test reads each query that way first, then repeats some of them through the window
// handle, where they must have no effect.
TEST_F(RQWAwareControlTest, AnswersTheLibrarysQueriesFromInsideTheProcess) {
    auto* button = Aware<TRQWButton>(L"button", 5, L"Stored");
    button->SetHintId(7);
    button->SetHotName(L"Accept");
    Load();
    // An aware control answers with the message number itself, which a control that does not know
    // the message would not do; the panel's 0 is the answer for "not aware".
    EXPECT_EQ(button->Perform(WM_RQW_QUERYAWARE), static_cast<LRESULT>(WM_RQW_QUERYAWARE));
    EXPECT_EQ(panel->Perform(WM_RQW_QUERYAWARE), 0);
    auto* caption = reinterpret_cast<TRQWCaptionData*>(button->Perform(WM_RQW_GETCAPTIONDATA));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Id, 5);
    // The text in force, not the one from loading: "Stored" has given way to word 5.
    EXPECT_EQ(caption->DefText, L"OK");
    auto* hint = reinterpret_cast<TRQWCaptionData*>(button->Perform(WM_RQW_GETHINTDATA));
    EXPECT_EQ(hint->DefText, L"Press it");
    auto* hotName = reinterpret_cast<TRQWCaptionData*>(button->Perform(WM_RQW_GETHOTNAMEDATA));
    // No id was given for the hot name, so the text set directly is reported.
    EXPECT_EQ(hotName->DefText, L"Accept");
    EXPECT_EQ(button->Perform(WM_RQW_GETWINDOW), reinterpret_cast<LRESULT>(panel));
    EXPECT_EQ(button->Perform(WM_RQW_GETMANAGER), reinterpret_cast<LRESULT>(manager));
    // The id -1 detaches the hint from word 7, so that the text handed over is not replaced by
    // "Press it".
    button->Perform(WM_RQW_SETHINT, reinterpret_cast<WPARAM>(L"Own hint"), static_cast<LPARAM>(-1));
    EXPECT_EQ(button->Hint(), L"Own hint");
    // Through the window the library's messages reach no control, not even from this thread.
    SendMessageW(button->Handle(), WM_RQW_SETCAPTION, reinterpret_cast<WPARAM>(L"Through the window"), -1);
    EXPECT_EQ(button->Caption(), L"OK");
    EXPECT_EQ(SendMessageW(button->Handle(), WM_RQW_GETMANAGER, 0, 0), 0);
    EXPECT_EQ(SendMessageW(button->Handle(), WM_RQW_QUERYAWARE, 0, 0), 0);
}

TEST_F(RQWAwareControlTest, APanelRebuildsItsKeyTextFromItsQueueOnceAControlsWindowWent) {
    auto* link = Aware<TRQWLinkButton>(L"link", -1, L"example.com");
    link->SetHotKey(VK_F2);
    link->SetHotName(L"Web");
    Load();
    form->Show();
    journal.clear();
    // Empties the queue without waiting. The tests call it by hand, so they decide when posted
    // messages are handled and can look at the journal before and after.
    auto pump = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    };
    // Nobody asked: a forged request does nothing.
    PostMessageW(panel->Handle(), vcl::CM_DEFERRED, 0, 0);
    pump();
    EXPECT_TRUE(journal.empty());
    // Destroys the link's window and makes a new one. The panel must not collect key texts during
    // that, so it leaves the work to a message in its own queue.
    link->RecreateWnd();
    EXPECT_TRUE(journal.empty()) << "not while the window goes";
    pump();
    // Exactly one line: the forged message from before has left nothing behind, and the window's
    // going asked for one rebuild.
    EXPECT_EQ(journal, std::vector<std::wstring>{L"key text '<F2> Web   '"});
}

// Runs the foreign sender on the windows while this thread answers them, and gives its exit code.
DWORD RunForeignSender(std::initializer_list<HWND> aWindows) {
    // The sender program is expected in the directory of the running test executable.
    const std::wstring program = rtl::ExtractFilePath(rtl::ModuleFileName(nullptr)) + L"rqw_foreign_sender.exe";
    // Quoted, as the path may contain spaces. The handles follow as decimal numbers; window
    // handles mean the same window in other processes of the session.
    std::wstring commandLine = L"\"" + program + L"\"";
    for (HWND w : aWindows) commandLine += L" " + std::to_wstring(reinterpret_cast<ULONG_PTR>(w));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant one.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &pi)) {
        ADD_FAILURE() << "the sender does not start: " << GetLastError();
        // The same value serves for each failure, so a caller that expects 0 fails as well.
        return ~0u;
    }
    // Closes both handles on each way out. The process handle has to stay open until the exit code
    // is read.
    rtl::UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    auto pump = [] {
        MSG msg;
        // Peeking also delivers messages sent from other threads. Without it the sender's
        // SendMessage calls would wait for this thread while this thread waits for the sender.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    };
    // Each wait is bounded, and so is their number; what it posted is handled after it ended.
    bool ended = false;
    // At most 600 waits of 100 ms, so a sender that hangs costs about a minute and not the whole
    // run.
    for (int i = 0; i < 600 && !ended; ++i) {
        // Only the end of the process gives WAIT_OBJECT_0. New input gives the next value and a
        // timeout another one; both lead to one more round.
        ended = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0;
        pump();
    }
    pump();
    DWORD code = ~0u;
    // The exit code is asked for only after the end, since a running process would report a
    // placeholder code instead.
    if (!ended || !GetExitCodeProcess(pi.hProcess, &code)) ADD_FAILURE() << "the sender did not end";
    return code;
}

TEST_F(RQWAwareControlTest, AnotherProcessCannotHandTheControlsAnAddress) {
    auto* button = Aware<TRQWButton>(L"button", 5, L"Stored");
    auto* link = Aware<TRQWLinkButton>(L"link", -1, L"example.com");
    link->SetHotKey(VK_F2);
    link->SetHotName(L"Web");
    Load();
    form->Show();
    journal.clear();
    // The sender gets one control with a translated caption and one with plain text and a hot
    // name, so the checks below cover both kinds of text.
    EXPECT_EQ(RunForeignSender({button->Handle(), link->Handle()}), 0u);
    EXPECT_EQ(button->Caption(), L"OK");
    EXPECT_EQ(link->Caption(), L"example.com");
    EXPECT_EQ(link->HotName(), L"Web");
    // No hot key fired and no key text was rebuilt on behalf of the sender.
    EXPECT_TRUE(journal.empty());
    // From inside the process the same paths work.
    link->Perform(WM_RQW_SETCAPTION, reinterpret_cast<WPARAM>(L"Direct"), -1);
    EXPECT_EQ(link->Caption(), L"Direct");
    panel->RebuildKeyText();
    // Caption and key text do change from here, so the unchanged values above are due to the way
    // the messages came and not to controls that ignore them.
    EXPECT_EQ(journal, std::vector<std::wstring>{L"key text '<F2> Web   '"});
}

// Adds an action that has each translated property set: "Open" with "..." as caption, "Press it"
// as hint and "Save" as hot name.
class RQWAwareControlActionTest : public RQWAwareControlTest {
protected:
    void SetUp() override {
        RQWAwareControlTest::SetUp();
        // Filled but not yet given to the action list, so the action's image index 0 points at
        // nothing until a test calls SetImages.
        images = new vcl::TCustomImageList(form);
        images->Add(*Strip(16, {RGB(255, 0, 0)}));
        list = new vcl::TActionList(form);
        action = Add(new TRQWLangAction(form), L"aSave");
        action->SetActionList(list);
        action->SetImageIndex(0);
        action->SetRQWMain(manager);
        action->SetCaptionId(1);
        action->SetCaptionSuffix(L"...");
        action->SetHintId(7);
        action->SetHotNameId(8);
    }
    // The graphic is checked first because a glyph may have none; an existing but empty one counts
    // as no glyph too.
    bool HasGlyph(TRQWButton& b) { return b.Glyph().Graphic() && !b.Glyph().Graphic()->Empty(); }

    vcl::TCustomImageList* images = nullptr;
    vcl::TActionList* list = nullptr;
    TRQWLangAction* action = nullptr;
};

TEST_F(RQWAwareControlActionTest, ControlTakesTheActionsIdsAndFollowsTheirChanges) {
    auto* button = Aware<TRQWButton>(L"button");
    button->SetAction(action);
    Load();
    EXPECT_EQ(button->GetCaptionId(), 1);
    EXPECT_EQ(button->Caption(), L"Open...");
    EXPECT_EQ(button->Hint(), L"Press it");
    EXPECT_EQ(button->HotName(), L"Save");
    EXPECT_EQ(button->RQWMain(), manager);

    // The suffix stays while the word changes, and the next step changes the suffix while the word
    // stays, so each arrives without the other being sent again.
    action->SetCaptionId(2);
    EXPECT_EQ(button->Caption(), L"Author...");
    action->SetCaptionSuffix(L":");
    EXPECT_EQ(button->Caption(), L"Author:");
    // A caption given to the action directly still reaches a control that shows it with the suffix.
    action->SetCaptionId(-1);
    action->SetCaption(L"Plain");
    EXPECT_EQ(button->Caption(), L"Plain:");
}

TEST_F(RQWAwareControlActionTest, ImagesOfTheListFillAnEmptyGlyphOnly) {
    auto* bare = Aware<TRQWButton>(L"bare");
    auto* own = Aware<TRQWButton>(L"own");
    // Eight pixels wide against sixteen in the image list, so the width tells which picture a
    // button ended up with.
    own->SetGlyph(Strip(8, {RGB(0, 0, 255)}).get());
    bare->SetAction(action);
    own->SetAction(action);
    Load();
    EXPECT_FALSE(HasGlyph(*bare));
    list->SetImages(images);
    ASSERT_TRUE(HasGlyph(*bare));
    EXPECT_EQ(bare->Glyph().Graphic()->Width(), 16);
    EXPECT_EQ(own->Glyph().Graphic()->Width(), 8);
}

// The link of each kind of aware control, as the translated action and anyone holding its interface meet it.
template <class C>
class RQWAwareLinkTest : public RQWAwareControlActionTest {
protected:
    // The interface of the control's link to the action.
    IRQWLangActionLink* LinkOf(vcl::TBasicAction& aAction) {
        // With exactly one client, Clients(0) must be the link of the control under test. The
        // check cannot stop a function that returns a value, so the next line avoids the index
        // itself when the count is wrong.
        EXPECT_EQ(aAction.ClientCount(), 1);
        return aAction.ClientCount() == 1 ? LangActionLinkOf(aAction.Clients(0)) : nullptr;
    }
};

using TAwareKinds = testing::Types<TRQWLabel, TRQWLinkButton, TRQWButton>;
// Runs each typed test for the three controls. The fixture is a template there, so its members
// need this-> to be found.
TYPED_TEST_SUITE(RQWAwareLinkTest, TAwareKinds);

TYPED_TEST(RQWAwareLinkTest, OffersItsInterfaceAndHandsTheActionsManagerIdsAndNameToTheControl) {
    auto* control = this->template Aware<TypeParam>(L"control");
    control->SetAction(this->action);
    this->Load();
    IRQWLangActionLink* link = this->LinkOf(*this->action);
    ASSERT_NE(link, nullptr);
    // Reference counting only counts; the control frees its link.
    void* out = nullptr;
    // The count starts at zero: this call makes it 1, the next 2 and AddRef 3. Three releases
    // bring it back to 0, and the calls after that show that the link is still alive.
    ASSERT_EQ(link->QueryInterface(IID_IRQWLangActionLink, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(link));
    EXPECT_EQ(link->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(link->AddRef(), 3u);
    EXPECT_EQ(link->Release(), 2u);
    link->Release();
    EXPECT_EQ(link->Release(), 0u);
    EXPECT_EQ(link->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    // A refused request also clears the pointer, which still held the address from the request
    // before.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(link->QueryInterface(IID_IRQWLangActionLink, nullptr), E_POINTER);

    // Has words the first manager lacks, so "Hint nine" and "Name ten" can only appear if the
    // control really uses this one.
    auto* other = new TRQWLangManager(vcl::Application);
    langtest::FillTranslations(*other, {{1033, {{1, L"Open"}, {9, L"Hint nine"}, {10, L"Name ten"}}}});
    this->action->SetRQWMain(other);
    EXPECT_EQ(control->RQWMain(), other);
    this->action->SetHintId(9);
    EXPECT_EQ(control->GetHintId(), 9);
    EXPECT_EQ(control->Hint(), L"Hint nine");
    this->action->SetHotName(L"Quick");
    EXPECT_EQ(control->HotName(), L"Quick");
    // The id wins over the name set before it, as soon as it has a word.
    this->action->SetHotNameId(10);
    EXPECT_EQ(control->GetHotNameId(), 10);
    EXPECT_EQ(control->HotName(), L"Name ten");
}

// An aware control makes its aware link for an ordinary action as well. The caption then comes the
// usual way, and the questions about translated properties are answered with false.
TYPED_TEST(RQWAwareLinkTest, TakesNothingFromAnActionThatIsNotTranslated) {
    auto* plain = new vcl::TCustomAction(this->form);
    plain->SetCaption(L"Plain");
    auto* control = this->template Aware<TypeParam>(L"control");
    control->SetAction(plain);
    this->Load();
    IRQWLangActionLink* link = this->LinkOf(*plain);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(control->Caption(), L"Plain");
    for (bool linked : {link->IsRQWMainLinked(), link->IsCaptionIdLinked(), link->IsCaptionSuffixLinked(),
                        link->IsHintIdLinked(), link->IsHotNameLinked(), link->IsHotNameIdLinked()})
        EXPECT_FALSE(linked);
}

struct TLinkedCase {
    const char* Name;
    // Gives the control a value of its own for one property.
    void (*Own)(TRQWButton& Control, TRQWLangManager& Other);
    // Counts from 0 in the order in which the test collects its answers; a change to one order
    // needs the same change in the other.
    int Query;  // the index of the question that property answers
};

class RQWAwareLinkedTest : public RQWAwareControlActionTest, public testing::WithParamInterface<TLinkedCase> {};

// Each question answers whether the control's value is still the action's.
TEST_P(RQWAwareLinkedTest, AnswersFalseOnlyForThePropertyTheControlHasOfItsOwn) {
    const TLinkedCase& c = GetParam();
    // The name the control shows is its id's word; the action holds the same word.
    action->SetHotName(L"Save");
    auto* button = Aware<TRQWButton>(L"button");
    button->SetAction(action);
    Load();
    IRQWLangActionLink* link = LangActionLinkOf(action->Clients(0));
    ASSERT_NE(link, nullptr);
    auto answers = [&] {
        return std::vector<bool>{link->IsRQWMainLinked(), link->IsCaptionIdLinked(), link->IsCaptionSuffixLinked(),
                                 link->IsHintIdLinked(),  link->IsHotNameLinked(),   link->IsHotNameIdLinked()};
    };
    // Makes sure that nothing differs before the case acts; otherwise the single false below would
    // prove little.
    EXPECT_EQ(answers(), std::vector<bool>(6, true));
    auto* other = new TRQWLangManager(vcl::Application);
    c.Own(*button, *other);
    std::vector<bool> expected(6, true);
    // Just one answer may flip. Giving the button caption id 2, for example, changes its text but
    // must leave the suffix, the hint and the rest linked.
    expected[static_cast<size_t>(c.Query)] = false;
    EXPECT_EQ(answers(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Properties, RQWAwareLinkedTest,
    testing::Values(TLinkedCase{"RQWMain", [](TRQWButton& b, TRQWLangManager& m) { b.SetRQWMain(&m); }, 0},
                    TLinkedCase{"CaptionId", [](TRQWButton& b, TRQWLangManager&) { b.SetCaptionId(2); }, 1},
                    TLinkedCase{"CaptionSuffix", [](TRQWButton& b, TRQWLangManager&) { b.SetCaptionSuffix(L"!"); }, 2},
                    TLinkedCase{"HintId", [](TRQWButton& b, TRQWLangManager&) { b.SetHintId(5); }, 3},
                    TLinkedCase{"HotName", [](TRQWButton& b, TRQWLangManager&) { b.SetHotName(L"Own"); }, 4},
                    // An id without a word, so that the name stays.
                    TLinkedCase{"HotNameId", [](TRQWButton& b, TRQWLangManager&) { b.SetHotNameId(99); }, 5}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
