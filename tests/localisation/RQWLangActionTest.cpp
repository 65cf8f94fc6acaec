/*
 * Tests the translated action by itself: how it fetches caption and hint from its manager, what it
 * passes to the controls attached to it, and how it subscribes to the manager's updates. A
 * hand-made link writes the calls it receives to a journal, and a counter on OnChange shows
 * whether the action considered itself changed. The manager starts without words, so each test
 * decides whether and when translations arrive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "localisation/language/RQWLangAction.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/localisation/support/LangWords.h"

namespace {

// Written by the links, which the tests never hold themselves; SetUp empties it for each test.
std::vector<std::wstring> journal;

// A control whose link offers the translated action's interface and writes down every call it gets,
// with what the action held at that moment.
class TAwareLink : public vcl::TControlActionLink, public IRQWLangActionLink {
public:
    // Refuses each interface and does not count. The tests still see the calls arrive, so the
    // action reaches the link without QueryInterface.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // This and the five answers after it are true, so no property counts as the control's own and
    // none is held back for that reason.
    bool IsRQWMainLinked() override { return true; }
    bool IsCaptionIdLinked() override { return true; }
    bool IsCaptionSuffixLinked() override { return true; }
    bool IsHintIdLinked() override { return true; }
    bool IsHotNameLinked() override { return true; }
    bool IsHotNameIdLinked() override { return true; }
    void SetRQWMain(TRQWLangManager* Value) override {
        // A manager is written down by its name and a missing one as "none", so null is allowed on
        // both sides.
        Record(L"RQWMain", Value ? Value->Name() : L"none", Lang().RQWMain() ? Lang().RQWMain()->Name() : L"none");
    }
    void SetCaptionId(int32_t Value) override {
        Record(L"CaptionId", std::to_wstring(Value), std::to_wstring(Lang().CaptionId()));
    }
    void SetCaptionSuffix(const std::wstring& Value) override { Record(L"CaptionSuffix", Value, Lang().CaptionSuffix()); }
    void SetHintId(int32_t Value) override { Record(L"HintId", std::to_wstring(Value), std::to_wstring(Lang().HintId())); }
    void SetHotName(const std::wstring& Value) override { Record(L"HotName", Value, Lang().HotName()); }
    void SetHotNameId(int32_t Value) override {
        Record(L"HotNameId", std::to_wstring(Value), std::to_wstring(Lang().HotNameId()));
    }
    void UpdateFromAction() override { journal.push_back(L"UpdateFromAction"); }

private:
    // Read during the call, so it shows the action's state at that moment. Throws if the link is
    // attached to another kind of action.
    TRQWLangAction& Lang() { return dynamic_cast<TRQWLangAction&>(*Action()); }
    // Gives lines such as "CaptionId=4 (held -1)": the new value was announced while the action
    // still had the old one.
    static void Record(const std::wstring& what, const std::wstring& value, const std::wstring& held) {
        journal.push_back(what + L"=" + value + L" (held " + held + L")");
    }
};

class TAwareControl : public vcl::TControl {
public:
    using vcl::TControl::TControl;

protected:
    // The link class is a function that creates the link, so handing out this one is enough to
    // make SetAction attach a TAwareLink.
    vcl::TControlActionLinkClass GetActionLinkClass() const override {
        return &vcl::CreateActionLink<TAwareLink, vcl::TControlActionLink>;
    }
};

// Serves both as the action's change handler and as a foreign listener on the manager's event.
struct TCounter {
    int count = 0;
    void Hit(rtl::TPersistent*) { ++count; }
};

class RQWLangActionTest : public testing::Test {
protected:
    // The VCL must be up before the application object is used as owner. The manager gets a name
    // because the journal identifies it by that.
    void SetUp() override {
        journal.clear();
        vcl::InitializeVcl();
        manager = new TRQWLangManager(vcl::Application);
        manager->SetName(L"RQWM");
        form = new vcl::TForm(vcl::Application);
        action = new TRQWLangAction(form);
        action->OnChange = rtl::MakeMethod<&TCounter::Hit>(&changes);
    }
    void TearDown() override { vcl::FinalizeVcl(); }

    // Separate from SetUp because filling the words already updates the actions subscribed to the
    // manager; a test places it before or after subscribing as it needs.
    void Translate() {
        langtest::FillTranslations(*manager, {{1033, {{1, L"Open"}, {2, L"Opens a file"}}},
                                              {1045, {{1, L"Otwórz"}, {2, L"Otwiera plik"}}}});
    }

    TRQWLangManager* manager = nullptr;
    vcl::TForm* form = nullptr;
    TRQWLangAction* action = nullptr;
    TCounter changes;
};

// Button and menu item are ordinary controls without an aware link, and both still get a suffix:
// the button "...", the menu item the one with the tab and the shortcut text.
TEST_F(RQWLangActionTest, LanguageChangeTranslatesCaptionAndHintAndGivesEachClientItsSuffix) {
    Translate();
    action->SetCaptionSuffix(L"...");
    action->SetCaptionMenuSuffix(L"\tCtrl+O");
    action->SetRQWMain(manager);
    action->SetCaptionId(1);
    action->SetHintId(2);
    auto* button = new vcl::TButton(form);
    auto* item = new vcl::TMenuItem(form);
    button->SetAction(action);
    item->SetAction(action);

    langtest::SelectLanguage(*manager, 1045);
    EXPECT_EQ(action->Caption(), L"Otwórz");
    EXPECT_EQ(action->Hint(), L"Otwiera plik");
    // The same word ends differently on each client, while the action keeps it bare, so a suffix
    // cannot pile up with the next language change.
    EXPECT_EQ(button->Caption(), L"Otwórz...");
    EXPECT_EQ(item->Caption(), L"Otwórz\tCtrl+O");
    EXPECT_EQ(button->Hint(), L"Otwiera plik");
}

// One row of the caption table. Without translations the manager is neither filled nor switched.
struct TUnchangedCase {
    const char* name;
    int32_t captionId;
    bool translations;
    std::wstring expected;
};
void PrintTo(const TUnchangedCase& c, std::ostream* os) { *os << c.name; }

class RQWLangActionCaptionTest : public RQWLangActionTest, public testing::WithParamInterface<TUnchangedCase> {};

// The caption the action ends with after it is given its id and a language change comes.
TEST_P(RQWLangActionCaptionTest, CaptionAfterIdAndLanguageChange) {
    const TUnchangedCase& c = GetParam();
    if (c.translations) Translate();
    // Set before the manager and the id, so that it is the text a translation would have to
    // replace.
    action->SetCaption(L"Designed");
    action->SetRQWMain(manager);
    action->SetCaptionId(c.captionId);
    if (c.translations) langtest::SelectLanguage(*manager, 1045);
    EXPECT_EQ(action->Caption(), c.expected) << c.name;
}

// An id without a word empties the action's caption once there are translations: "Designed"
// becomes "" with id 9. A manager with no translations at all leaves it alone, even with id 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RQWLangActionCaptionTest,
    testing::ValuesIn(std::vector<TUnchangedCase>{
        {"NoIdKeepsTheDesignedCaption", -1, true, L"Designed"},
        {"NoTranslationsChangeNothing", 1, false, L"Designed"},
        {"IdWithoutWordEmptiesTheCaption", 9, true, L""},
        {"IdWithWordTakesIt", 1, true, L"Otwórz"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The journal lines expected from the first call of set; the second call with the same value
// expects none.
struct TSetterCase {
    const char* name;
    std::function<void(TRQWLangAction&, TRQWLangManager*)> set;
    std::vector<std::wstring> told;
};
void PrintTo(const TSetterCase& c, std::ostream* os) { *os << c.name; }

class RQWLangActionSetterTest : public RQWLangActionTest, public testing::WithParamInterface<TSetterCase> {};

// Aware links hear of a new value before the action stores it; the same value again tells nobody and
// changes nothing.
TEST_P(RQWLangActionSetterTest, TellsAwareLinksFirstAndOnlyOnChange) {
    const TSetterCase& c = GetParam();
    auto* aware = new TAwareControl(form);
    aware->SetAction(action);
    // Attaching the control may already have caused calls and changes, which are not part of the
    // case.
    journal.clear();
    changes.count = 0;
    c.set(*action, manager);
    EXPECT_EQ(journal, c.told) << c.name;
    // At least one, since a setter may report more than one change; for the repeated value the
    // count has to be exactly zero.
    EXPECT_GE(changes.count, 1) << c.name;
    journal.clear();
    changes.count = 0;
    c.set(*action, manager);
    EXPECT_TRUE(journal.empty()) << c.name;
    EXPECT_EQ(changes.count, 0) << c.name;
}

// The held parts show the values of a new action: no manager, ids of -1 and empty texts. The menu
// suffix tells the links nothing, yet it still has to count as a change.
INSTANTIATE_TEST_SUITE_P(
    Cases, RQWLangActionSetterTest,
    testing::ValuesIn(std::vector<TSetterCase>{
        {"RQWMain", [](TRQWLangAction& a, TRQWLangManager* m) { a.SetRQWMain(m); }, {L"RQWMain=RQWM (held none)"}},
        {"CaptionId", [](TRQWLangAction& a, TRQWLangManager*) { a.SetCaptionId(4); }, {L"CaptionId=4 (held -1)"}},
        {"CaptionSuffix", [](TRQWLangAction& a, TRQWLangManager*) { a.SetCaptionSuffix(L":"); },
         {L"CaptionSuffix=: (held )"}},
        {"HintId", [](TRQWLangAction& a, TRQWLangManager*) { a.SetHintId(5); }, {L"HintId=5 (held -1)"}},
        {"HotName", [](TRQWLangAction& a, TRQWLangManager*) { a.SetHotName(L"Save"); }, {L"HotName=Save (held )"}},
        {"HotNameId", [](TRQWLangAction& a, TRQWLangManager*) { a.SetHotNameId(6); }, {L"HotNameId=6 (held -1)"}},
        {"CaptionMenuSuffixIsNotPassedOn", [](TRQWLangAction& a, TRQWLangManager*) { a.SetCaptionMenuSuffix(L"!"); },
         {}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RQWLangActionTest, ManagerChangeMovesTheSubscription) {
    auto* other = new TRQWLangManager(vcl::Application);
    Translate();
    langtest::FillTranslations(*other, {{1031, {{1, L"Öffnen"}}}});
    // The id comes before the manager here, so the word can only appear when the manager is
    // attached.
    action->SetCaptionId(1);
    action->SetRQWMain(manager);
    EXPECT_EQ(action->Caption(), L"Open");
    action->SetRQWMain(other);
    EXPECT_EQ(action->Caption(), L"Öffnen");
    // The old manager keeps no entry and the new one has exactly one, so the action has moved and
    // not subscribed twice.
    EXPECT_EQ(manager->OnUpdateCaptions().Count(), 0);
    EXPECT_EQ(other->OnUpdateCaptions().Count(), 1);
    // A change in the manager left behind must not bring its word "Otwórz" back.
    langtest::SelectLanguage(*manager, 1045);
    EXPECT_EQ(action->Caption(), L"Öffnen");
}

TEST_F(RQWLangActionTest, DestroyingTheActionRemovesOnlyItsOwnSubscription) {
    auto* second = new TRQWLangAction(form);
    TCounter listener;
    action->SetRQWMain(manager);
    manager->OnUpdateCaptions().Add(rtl::MakeMethod<&TCounter::Hit>(&listener));
    second->SetRQWMain(manager);
    second->SetCaptionId(1);
    delete action;
    action = nullptr;
    // Three subscribed, one was deleted. The remaining two are checked by use below: the listener
    // is called and the second action gets its word.
    ASSERT_EQ(manager->OnUpdateCaptions().Count(), 2);
    Translate();
    // One call, although words for two languages were filled in.
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(second->Caption(), L"Open");
    // The listener is a local variable, while the manager lives on until TearDown; its entry has
    // to go before the variable does.
    manager->OnUpdateCaptions().Remove(rtl::MakeMethod<&TCounter::Hit>(&listener));
}

// A manager that goes first must not leave the action a subscription into its freed event.
TEST_F(RQWLangActionTest, ManagerFreedBeforeTheActionIsForgotten) {
    action->SetRQWMain(manager);
    delete manager;
    manager = nullptr;
    EXPECT_EQ(action->RQWMain(), nullptr);
    // Runs the action's own clean-up with the manager already gone, which works only if the action
    // has let go of it.
    delete action;
    action = nullptr;
}

TEST_F(RQWLangActionTest, ImageChangesOfTheActionListUpdateAwareLinksFromTheAction) {
    auto* list = new vcl::TActionList(form);
    auto* images = new vcl::TCustomImageList(form);
    action->SetActionList(list);
    auto* aware = new TAwareControl(form);
    aware->SetAction(action);
    action->SetCaption(L"Plain change");
    // Nothing was cleared in between, so this covers attaching the control as well as the plain
    // caption change.
    EXPECT_TRUE(journal.empty());
    list->SetImages(images);
    // Setting the images asks the link once to take its values from the action again.
    EXPECT_EQ(journal, std::vector<std::wstring>{L"UpdateFromAction"});
}

}  // namespace
