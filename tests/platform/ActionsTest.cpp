/*
 * Checks how an action and its clients, controls and menu items, stay in step: property changes
 * travel through links to the clients, clicks travel back to the action, and freeing either side
 * breaks the link. Action lists with their images and the packing of shortcuts follow. Handlers
 * and recording subclasses append words to one shared journal, and tests compare it with an
 * expected sequence, so the number and order of calls count as well as their effect. The fixture
 * empties the journal before each test, and some tests empty it again just before the step they
 * measure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "tests/support/VclFixture.h"

namespace {

std::vector<std::wstring> journal;

struct THandlers {
    void Execute(rtl::TPersistent*) { journal.push_back(L"execute"); }
    void Other(rtl::TPersistent*) { journal.push_back(L"other"); }
    void Click(rtl::TPersistent*) { journal.push_back(L"click"); }
    void Update(rtl::TPersistent*) { journal.push_back(L"update"); }
    void UpdateDisables(rtl::TPersistent* Sender) {
        journal.push_back(L"update");
        // The cast relies on this handler being hooked only to an action's OnUpdate, where the
        // sender is that action.
        dynamic_cast<vcl::TAction*>(Sender)->SetEnabled(false);
    }
    void ListPasses(vcl::TBasicAction*, bool&) { journal.push_back(L"list"); }
    void ListHandles(vcl::TBasicAction*, bool& Handled) {
        journal.push_back(L"list");
        // Setting the flag ends the processing at the list. ListPasses writes the same word but
        // leaves the flag alone, so the journals of the two differ only in what runs afterwards.
        Handled = true;
    }
    void Changed(rtl::TPersistent*) { journal.push_back(L"change"); }
};
THandlers handlers;

// Binds a member of THandlers to the one global object. Two calls for the same member therefore
// give the same code and data pair, which the comparisons of handlers as text depend on.
template <auto Member>
auto Handler() {
    return rtl::MakeMethod<Member>(&handlers);
}

std::wstring Text(bool b) { return b ? L"true" : L"false"; }
// A handler is shown as its code address and its object address, so equal texts mean the same
// member on the same object. This lets handlers share the string comparisons used for the other
// properties.
std::wstring Text(const vcl::TNotifyEvent& e) {
    return std::to_wstring(reinterpret_cast<uintptr_t>(e.GetCode())) + L"@" +
           std::to_wstring(reinterpret_cast<uintptr_t>(e.GetData()));
}

class ActionsTest : public VclFixture {
protected:
    void SetUp() override {
        // The journal is global and outlives a test, so entries left by the previous one must go
        // first.
        journal.clear();
        VclFixture::SetUp();
    }
};

// ---------------------------------------------------------------------------------------------------------
// A change of the action reaches a client only while the client's value is still the action's.

struct PropertyCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // The property's value as text; control is null for a property only menu items have.
    std::wstring (*control)(vcl::TControl&);
    // Unlike control, this is set in every row, and the tests call it without a check.
    std::wstring (*item)(vcl::TMenuItem&);
    std::wstring (*action)(vcl::TAction&);
    // Gives both clients a value of their own.
    void (*diverge)(vcl::TControl&, vcl::TMenuItem&);
    // Must set a value other than the one the action has after ActionProperty::SetUp, since a
    // repeated value counts as no change and the follow test expects exactly one. The caption, for
    // example, goes from "Save" to "Save as".
    void (*change)(vcl::TAction&);
};

// The rows hold lambdas without captures, which convert to plain function pointers. In the two
// rows with a null control reader, diverge touches only the menu item. A new property needs just a
// row here, as both parameterised tests run over the whole table.
const PropertyCase propertyCases[] = {
    {"Caption", [](vcl::TControl& c) { return c.Caption(); }, [](vcl::TMenuItem& m) { return m.Caption(); },
     [](vcl::TAction& a) { return a.Caption(); },
     [](vcl::TControl& c, vcl::TMenuItem& m) {
         c.SetCaption(L"own");
         m.SetCaption(L"own");
     },
     [](vcl::TAction& a) { a.SetCaption(L"Save as"); }},
    {"Hint", [](vcl::TControl& c) { return c.Hint(); }, [](vcl::TMenuItem& m) { return m.Hint(); },
     [](vcl::TAction& a) { return a.Hint(); },
     [](vcl::TControl& c, vcl::TMenuItem& m) {
         c.SetHint(L"own");
         m.SetHint(L"own");
     },
     [](vcl::TAction& a) { a.SetHint(L"Saves under a new name"); }},
    {"Enabled", [](vcl::TControl& c) { return Text(c.Enabled()); }, [](vcl::TMenuItem& m) { return Text(m.Enabled()); },
     [](vcl::TAction& a) { return Text(a.Enabled()); },
     [](vcl::TControl& c, vcl::TMenuItem& m) {
         c.SetEnabled(false);
         m.SetEnabled(false);
     },
     [](vcl::TAction& a) { a.SetEnabled(false); }},
    {"Visible", [](vcl::TControl& c) { return Text(c.Visible()); }, [](vcl::TMenuItem& m) { return Text(m.Visible()); },
     [](vcl::TAction& a) { return Text(a.Visible()); },
     [](vcl::TControl& c, vcl::TMenuItem& m) {
         c.SetVisible(false);
         m.SetVisible(false);
     },
     [](vcl::TAction& a) { a.SetVisible(false); }},
    {"OnExecute", [](vcl::TControl& c) { return Text(c.OnClick); }, [](vcl::TMenuItem& m) { return Text(m.OnClick); },
     [](vcl::TAction& a) { return Text(a.OnExecute()); },
     [](vcl::TControl& c, vcl::TMenuItem& m) { c.OnClick = m.OnClick = Handler<&THandlers::Click>(); },
     [](vcl::TAction& a) { a.SetOnExecute(Handler<&THandlers::Other>()); }},
    {"Checked", nullptr, [](vcl::TMenuItem& m) { return Text(m.Checked()); },
     [](vcl::TAction& a) { return Text(a.Checked()); }, [](vcl::TControl&, vcl::TMenuItem& m) { m.SetChecked(true); },
     [](vcl::TAction& a) { a.SetChecked(true); }},
    {"ShortCut", nullptr, [](vcl::TMenuItem& m) { return std::to_wstring(m.ShortCut()); },
     [](vcl::TAction& a) { return std::to_wstring(a.ShortCut()); },
     [](vcl::TControl&, vcl::TMenuItem& m) { m.SetShortCut(vcl::ShortCut('O', vcl::ssCtrl)); },
     [](vcl::TAction& a) { a.SetShortCut(vcl::ShortCut('S', vcl::ssCtrl)); }},
};

class ActionProperty : public ActionsTest, public testing::WithParamInterface<PropertyCase> {
protected:
    // The action gets its caption, hint and handler before the clients are linked, so they take
    // these values in SetAction. Each test then starts with clients equal to the action, which is
    // the condition for following it.
    void SetUp() override {
        ActionsTest::SetUp();
        action = new vcl::TAction(nullptr);
        action->SetCaption(L"Save");
        action->SetHint(L"Saves the plan");
        action->SetOnExecute(Handler<&THandlers::Execute>());
        control = new vcl::TControl(nullptr);
        item = new vcl::TMenuItem(nullptr);
        control->SetAction(action);
        item->SetAction(action);
    }
    void TearDown() override {
        // All three were created without an owner, so nothing else frees them. The clients go
        // first, while the action they are linked to still exists.
        delete control;
        delete item;
        delete action;
        ActionsTest::TearDown();
    }
    vcl::TAction* action = nullptr;
    vcl::TControl* control = nullptr;
    vcl::TMenuItem* item = nullptr;
};

TEST_P(ActionProperty, LinkedClientsFollowTheAction) {
    const PropertyCase& p = GetParam();
    journal.clear();
    // Hooked only now, so the values set in SetUp are not counted. Two clients are linked, yet one
    // entry is expected: the notice is given once per change, not once per client.
    action->OnChange = Handler<&THandlers::Changed>();
    p.change(*action);
    if (p.control) {
        EXPECT_EQ(p.control(*control), p.action(*action));
    }
    EXPECT_EQ(p.item(*item), p.action(*action));
    EXPECT_EQ(journal, std::vector<std::wstring>{L"change"});
    p.change(*action);
    EXPECT_EQ(journal, std::vector<std::wstring>{L"change"}) << "the same value again is no change";
}

// A Boolean of the client's own can only meet the action's new value; the texts show it is left alone.
TEST_P(ActionProperty, AClientsOwnValueIsKept) {
    const PropertyCase& p = GetParam();
    p.diverge(*control, *item);
    // Read after the clients diverge and before the action changes. The empty text for a property
    // without a control reader is a filler that is not compared, as the check below has the same
    // condition.
    std::wstring controlOwn = p.control ? p.control(*control) : L"", itemOwn = p.item(*item);
    p.change(*action);
    if (p.control) {
        EXPECT_EQ(p.control(*control), controlOwn);
    }
    EXPECT_EQ(p.item(*item), itemOwn);
}

INSTANTIATE_TEST_SUITE_P(Links, ActionProperty, testing::ValuesIn(propertyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, AClientWhoseValueMeetsTheActionsFollowsAgain) {
    vcl::TAction action(nullptr);
    vcl::TControl control(nullptr);
    control.SetAction(&action);
    // The control is now false while the action is still true, so the action's change to false
    // passes it by. That change makes the two equal again, though by coincidence, and the next
    // one, to true, therefore reaches the control. No memory of the earlier divergence is kept.
    control.SetEnabled(false);
    action.SetEnabled(false);
    action.SetEnabled(true);
    EXPECT_TRUE(control.Enabled());
}

// Records what the action tells it, with the value the action still holds at that moment.
class TRecordingLink : public vcl::TControlActionLink {
public:
    // The overrides only write to the journal and do not call the base class, so the control
    // itself stays unchanged. Each entry pairs the new value passed in with the one read back from
    // the action, which shows whether the action has stored it yet.
    void SetCaption(const std::wstring& Value) override { Record(L"caption " + Value, Held()->Caption()); }
    void SetChecked(bool Value) override { Record(L"checked " + Text(Value), Text(Held()->Checked())); }
    void SetGroupIndex(int Value) override {
        Record(L"group " + std::to_wstring(Value), std::to_wstring(Held()->GroupIndex()));
    }
    void SetImageIndex(int Value) override {
        Record(L"image " + std::to_wstring(Value), std::to_wstring(Held()->ImageIndex()));
    }

private:
    vcl::TContainedAction* Held() const { return ContainedAction(); }
    void Record(const std::wstring& told, const std::wstring& held) { journal.push_back(told + L" (was " + held + L")"); }
};

class TRecordingControl : public vcl::TControl {
public:
    using vcl::TControl::TControl;

protected:
    // Returns a pointer to a factory function, not a link. SetAction uses it to create the
    // control's link, so a control class can bring its own link type by overriding this one
    // method.
    vcl::TControlActionLinkClass GetActionLinkClass() const override {
        return &vcl::CreateActionLink<TRecordingLink, vcl::TControlActionLink>;
    }
};

TEST_F(ActionsTest, TheLinkOfTheControlsClassIsToldBeforeTheActionStores) {
    vcl::TAction action(nullptr);
    TRecordingControl control(nullptr);
    control.SetAction(&action);
    ASSERT_EQ(action.ClientCount(), 1);
    EXPECT_NE(dynamic_cast<TRecordingLink*>(action.Clients(0)), nullptr);
    action.SetCaption(L"Open");
    action.SetChecked(true);
    action.SetGroupIndex(3);
    action.SetImageIndex(2);
    // The repeated index adds no entry, so five calls leave four lines. The old values in them are
    // those of a fresh action: an empty caption, unchecked, group 0 and image -1.
    action.SetImageIndex(2);
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"caption Open (was )", L"checked true (was false)",
                                                  L"group 3 (was 0)", L"image 2 (was -1)"}));
}

// Exposes the caption store that bypasses the clients.
class TPlainCaptionAction : public vcl::TAction {
public:
    using vcl::TAction::TAction;
    void SetPlainCaption(const std::wstring& Value) { StoreCaption(Value); }
};

TEST_F(ActionsTest, AStoredCaptionTellsNoClientAndIsNoChange) {
    TPlainCaptionAction action(nullptr);
    action.SetCaption(L"Save");
    vcl::TMenuItem item(nullptr);
    item.SetAction(&action);
    action.OnChange = Handler<&THandlers::Changed>();
    // The item took "Save" when it was linked and keeps it, because this path goes round both the
    // links and OnChange. Action and item show different captions from here on.
    action.SetPlainCaption(L"Zapisz");
    EXPECT_EQ(action.Caption(), L"Zapisz");
    EXPECT_EQ(item.Caption(), L"Save");
    EXPECT_TRUE(journal.empty());
}

// ---------------------------------------------------------------------------------------------------------
// Assignment copies the action's properties; while the action is loading only into the defaults.

TEST_F(ActionsTest, AssigningWhileLoadingKeepsWhatTheClientWasGiven) {
    vcl::TForm form(nullptr);
    // Declared outside the block because the checks run after loading has ended. The form is the
    // owner of all of them, so the test deletes none.
    vcl::TAction* action;
    vcl::TControl *own, *named, *plain;
    {
        vcl::TComponentLoader loading(&form);
        action = new vcl::TAction(&form);
        loading.Add(action);
        own = new vcl::TControl(&form);
        named = new vcl::TControl(&form);
        // Both controls and the action take part in the loading, so the values set below count as
        // loaded ones until Finish.
        for (vcl::TControl* c : {own, named}) loading.Add(c);
        named->SetName(L"bSave");
        named->SetCaption(L"bSave");
        own->SetCaption(L"Mine");
        own->SetEnabled(false);
        own->OnClick = Handler<&THandlers::Click>();
        // The controls are linked while the action has no caption, hint or handler yet. Its values
        // come after the link, so this covers a client that is set up before its action is
        // complete.
        own->SetAction(action);
        named->SetAction(action);
        action->SetCaption(L"Save");
        action->SetHint(L"Saves the plan");
        action->SetOnExecute(Handler<&THandlers::Execute>());
        loading.Finish();
    }
    EXPECT_EQ(own->Caption(), L"Mine");
    EXPECT_FALSE(own->Enabled());
    EXPECT_EQ(own->Hint(), L"Saves the plan") << "an empty hint is a default";
    EXPECT_EQ(Text(own->OnClick), Text(Handler<&THandlers::Click>()));
    EXPECT_EQ(named->Caption(), L"Save") << "a caption that is the control's name is a default";

    // Starts with the same caption and disabled state as the first control, but is linked after
    // Finish. The same SetAction now overwrites both, so loading alone makes the difference.
    plain = new vcl::TControl(&form);
    plain->SetCaption(L"Mine");
    plain->SetEnabled(false);
    plain->SetAction(action);
    EXPECT_EQ(plain->Caption(), L"Save") << "outside loading the action's values are taken";
    EXPECT_TRUE(plain->Enabled());
    EXPECT_EQ(Text(plain->OnClick), Text(action->OnExecute()));
}

// ---------------------------------------------------------------------------------------------------------
// A click runs the client's own OnClick, else the action: the list's handler first, the action's
// unless the list handled it, nothing while the action is disabled after its update.

struct ClickCase {
    const char* name;
    // Runs after both clients are linked, so a change made to the action here also reaches them.
    void (*arrange)(vcl::TAction& Action, vcl::TActionList& List);
    std::vector<std::wstring> expected;
};

const ClickCase clickCases[] = {
    {"TheActionsHandler", [](vcl::TAction&, vcl::TActionList&) {}, {L"execute"}},
    {"TheListsHandlerFirst",
     [](vcl::TAction&, vcl::TActionList& l) { l.OnExecute = Handler<&THandlers::ListPasses>(); },
     {L"list", L"execute"}},
    {"AListThatHandlesItEndsThere",
     [](vcl::TAction&, vcl::TActionList& l) { l.OnExecute = Handler<&THandlers::ListHandles>(); }, {L"list"}},
    {"TheUpdateFirst", [](vcl::TAction& a, vcl::TActionList&) { a.OnUpdate = Handler<&THandlers::Update>(); },
     {L"update", L"execute"}},
    {"NotWhenTheUpdateDisablesIt",
     [](vcl::TAction& a, vcl::TActionList&) { a.OnUpdate = Handler<&THandlers::UpdateDisables>(); }, {L"update"}},
    {"TheListsUpdateInsteadOfTheActions",
     [](vcl::TAction& a, vcl::TActionList& l) {
         // The word "list" comes from the list's update here, not from its execute handler.
         // Because that update reports itself handled, the action's own OnUpdate is skipped and no
         // "update" appears; the execution still follows.
         l.OnUpdate = Handler<&THandlers::ListHandles>();
         a.OnUpdate = Handler<&THandlers::Update>();
     },
     {L"list", L"execute"}},
    {"NotWhileDisabled", [](vcl::TAction& a, vcl::TActionList&) { a.SetEnabled(false); }, {}},
};

class ActionClick : public ActionsTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ActionClick, RunsTheLinkedAction) {
    for (bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "menu item" : "control");
        // Everything is built anew for each kind of client, so an action disabled in the control's
        // pass starts enabled in the menu item's. Locals are destroyed in reverse order: clients,
        // then the action, then the list.
        vcl::TActionList list(nullptr);
        vcl::TAction action(nullptr);
        action.SetActionList(&list);
        action.SetOnExecute(Handler<&THandlers::Execute>());
        vcl::TControl control(nullptr);
        vcl::TMenuItem item(nullptr);
        control.SetAction(&action);
        item.SetAction(&action);
        GetParam().arrange(action, list);
        // Drops whatever linking and arranging may have written, so only the click is measured.
        journal.clear();
        // A disabled menu item refuses the click itself; enabled again it shows the action refusing too.
        if (menu) item.SetEnabled(true);
        menu ? item.Click() : control.Click();
        EXPECT_EQ(journal, GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, ActionClick, testing::ValuesIn(clickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, AnOwnOnClickRunsInsteadOfTheAction) {
    vcl::TAction action(nullptr);
    action.SetOnExecute(Handler<&THandlers::Execute>());
    vcl::TControl control(nullptr);
    control.SetAction(&action);
    // Linking gave the control the action's handler, and this replaces it. A handler that differs
    // from the action's OnExecute counts as the client's own, so "execute" never appears.
    control.OnClick = Handler<&THandlers::Click>();
    control.Click();
    vcl::TControl unlinked(nullptr);
    unlinked.OnClick = Handler<&THandlers::Click>();
    unlinked.Click();
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"click", L"click"}));
}

// ---------------------------------------------------------------------------------------------------------
// Freeing either side unlinks both.

TEST_F(ActionsTest, FreeingTheActionUnlinksItsClients) {
    auto* action = new vcl::TAction(nullptr);
    action->SetOnExecute(Handler<&THandlers::Execute>());
    auto* control = new vcl::TControl(nullptr);
    auto* item = new vcl::TMenuItem(nullptr);
    control->SetAction(action);
    item->SetAction(action);
    // The clients were created without an owner and outlive the action. Their Action must read
    // null afterwards, or the clicks below would go through a freed object.
    delete action;
    EXPECT_EQ(control->Action(), nullptr);
    EXPECT_EQ(item->Action(), nullptr);
    journal.clear();
    control->Click();
    item->Click();
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"execute", L"execute"})) << "the handler the clients took stays";

    vcl::TAction next(nullptr);
    next.SetCaption(L"Next");
    // A client that lost its action can be linked to a new one like a fresh client.
    control->SetAction(&next);
    EXPECT_EQ(control->Caption(), L"Next");
    delete control;
    delete item;
    EXPECT_EQ(next.ClientCount(), 0);
}

TEST_F(ActionsTest, FreeingAClientLeavesTheActionsOtherClients) {
    vcl::TAction action(nullptr);
    auto* control = new vcl::TControl(nullptr);
    vcl::TMenuItem item(nullptr);
    control->SetAction(&action);
    item.SetAction(&action);
    delete control;
    // One of two links is gone. The caption change that follows shows that the remaining one still
    // works and that the freed control is no longer told.
    ASSERT_EQ(action.ClientCount(), 1);
    action.SetCaption(L"Open");
    EXPECT_EQ(item.Caption(), L"Open");

    vcl::TAction other(nullptr);
    item.SetAction(&other);
    EXPECT_EQ(action.ClientCount(), 0) << "a client moved to another action leaves the first";
    // Also needed for the end of the scope: other was declared after item and is destroyed before
    // it.
    item.SetAction(nullptr);
    EXPECT_EQ(other.ClientCount(), 0);
    EXPECT_EQ(item.Action(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Action lists: registration of their actions and the image list they reference.

// Records whether its list was changing its images when the action was told of a change.
class TImageAwareAction : public vcl::TAction {
public:
    using vcl::TAction::TAction;

protected:
    void Change() override {
        // An action without a list counts as "own", so the list is tested for null before it is
        // asked. The entry is written before the base class passes the change on.
        journal.push_back(ActionList() && ActionList()->ImagesChanging() ? L"images" : L"own");
        vcl::TAction::Change();
    }
};

TEST_F(ActionsTest, ActionListsHoldRegistrationsAndReferenceTheirImages) {
    auto* list = new vcl::TActionList(nullptr);
    auto* images = new vcl::TCustomImageList(nullptr);
    TImageAwareAction first(nullptr), second(nullptr);
    first.SetActionList(list);
    second.SetActionList(list);
    ASSERT_EQ(list->ActionCount(), 2);

    // An image event is told to both registered actions and gives two entries, while the caption
    // concerns one action. Assigning, adding, the caption and freeing thus make 2 + 2 + 1 + 2 = 7
    // entries. Registering the actions above adds none.
    list->SetImages(images);
    EXPECT_EQ(first.Images(), images);
    vcl::TBitmap glyph;
    glyph.SetSize(16, 16);
    images->Add(glyph);
    first.SetCaption(L"Save");
    // The list only refers to the images and does not own them, so it has to drop its pointer when
    // they are freed.
    delete images;
    EXPECT_EQ(list->Images(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"images", L"images", L"images", L"images", L"own", L"images",
                                                  L"images"}))
        << "assigned, an image added, a caption, the image list freed";

    {
        // Leaves the list through its destructor at the end of the block, taking the count from 3
        // back to 2.
        TImageAwareAction freed(nullptr);
        freed.SetActionList(list);
        EXPECT_EQ(list->ActionCount(), 3);
    }
    EXPECT_EQ(list->ActionCount(), 2);
    // Frees the list but not its actions, which are locals of the test. They lose the list, and
    // with it the images they reached through it.
    delete list;
    EXPECT_EQ(first.ActionList(), nullptr);
    EXPECT_EQ(second.Images(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Shortcuts

struct ShortCutCase {
    const char* name;
    WORD key;
    vcl::TShiftState shift;
    const wchar_t* text;
};

// The key names themselves are tabled with the hot-key texts that use them.
const ShortCutCase shortCutCases[] = {
    {"CtrlLetter", 'S', vcl::ssCtrl, L"Ctrl+S"},
    {"AllModifiersInOrder", VK_F5, vcl::ssAlt | vcl::ssCtrl | vcl::ssShift, L"Shift+Ctrl+Alt+F5"},
    {"Plain", VK_RETURN, 0, L"Enter"},
    {"KeyWithoutName", 0, vcl::ssCtrl, L""},
};

class ShortCutText : public testing::TestWithParam<ShortCutCase> {};

// Checks the packed value both ways. The modifiers appear as Shift, Ctrl, Alt however the flags
// were combined, and a key without a name gives an empty text, not a bare "Ctrl+", though it still
// splits back into its parts.
TEST_P(ShortCutText, SplitsIntoKeyAndShiftAndNamesThem) {
    const ShortCutCase& c = GetParam();
    vcl::TShortCut shortCut = vcl::ShortCut(c.key, c.shift);
    EXPECT_EQ(vcl::ShortCutToText(shortCut), c.text);
    WORD key = 0;
    // Starts with all bits set, so a case that expects no modifiers fails unless the call really
    // writes the result.
    vcl::TShiftState shift = 0xFFFF;
    vcl::ShortCutToKey(shortCut, key, shift);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(shift, c.shift);
}

INSTANTIATE_TEST_SUITE_P(Keys, ShortCutText, testing::ValuesIn(shortCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 0x100 is the first value that does not fit in one byte. The whole shortcut becomes none; the
// Ctrl flag is not kept either.
TEST(ShortCut, AKeyCodeAboveOneByteIsNone) { EXPECT_EQ(vcl::ShortCut(0x100, vcl::ssCtrl), vcl::scNone); }

}  // namespace
