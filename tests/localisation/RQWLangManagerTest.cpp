#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/uVsModule.h"
#include "host/MessageBoxWatcher.h"
#include "localisation/language/RQWLangManager.h"
#include "platform/vcl/Forms.h"
#include "tests/support/TestPaths.h"

namespace {

std::vector<std::wstring> journal;
// When set, every entry also records caption 1 as this manager gives it at that moment.
TRQWLangManager* observed = nullptr;

void Record(const std::wstring& entry) {
    journal.push_back(observed ? entry + L":" + observed->GetCaption(1) : entry);
}

struct TLang {
    uint32_t Id;
    bool Default;
    std::wstring Hello;  // word of caption 1, "cHello"
};

// Writes a language file with caption 1 "cHello", caption 7 (a state name) and caption 30 "cFormat".
void WriteLanguageFile(const std::wstring& path, const std::vector<TLang>& langs) {
    TRQWTranslations t;
    std::vector<TRQWLanguage*> added;
    for (const TLang& l : langs) {
        auto* language = new TRQWLanguage(t.Languages(), L"L" + std::to_wstring(l.Id), "S", "", l.Id, l.Default);
        t.Languages()->AddLanguage(language);
        added.push_back(language);
    }
    auto* hello = new TRQWCaption(t.Captions(), true, 1, "cHello");
    auto* state = new TRQWCaption(t.Captions(), true, 7, "");
    auto* format = new TRQWCaption(t.Captions(), true, 30, "cFormat");
    for (size_t i = 0; i < langs.size(); ++i) {
        hello->AddWord(added[i], langs[i].Hello);
        state->AddWord(added[i], L"Editing " + std::to_wstring(langs[i].Id));
        format->AddWord(added[i], L"Sheet %d of %s");
    }
    t.Captions()->AddCaption(hello);
    t.Captions()->AddCaption(state);
    t.Captions()->AddCaption(format);
    ASSERT_TRUE(t.WriteLangData(path));
}

// Records the library's messages it receives; answers WM_RQW_QUERYAWARE when it is language-aware.
template <typename Base>
class TRecorder : public Base {
public:
    TRecorder(vcl::TComponent* AOwner, const std::wstring& AName, bool AAware) : Base(AOwner), aware_(AAware) {
        this->SetName(AName);
    }
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == WM_RQW_QUERYAWARE && aware_) {
            Message.Result = WM_RQW_QUERYAWARE;
            return;
        }
        if (Message.Msg == WM_RQW_UPDATELANGUAGE) Record(this->Name());
        if (Message.Msg == WM_RQW_ACTIVECONTROLCHANGED) Record(L"active " + this->Name());
        if (Message.Msg == WM_RQW_RIGHTSCHANGED) Record(L"rights " + this->Name());
        Base::WndProc(Message);
    }

private:
    bool aware_;
};

class TTestPanel : public TRecorder<vcl::TWinControl>, public IRQWLangBoundPanel {
public:
    TTestPanel(vcl::TComponent* AOwner, const std::wstring& AName) : TRecorder(AOwner, AName, false) {}
};

struct TListener {
    std::wstring name;
    void Notify(rtl::TPersistent*) { Record(name); }
};

class RQWLangManagerTest : public testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        observed = nullptr;
        vcl::InitializeVcl();
        manager = new TRQWLangManager(vcl::Application);
        manager->OnUpdateLanguage = rtl::MakeMethod<&TListener::Notify>(&updateLanguage);
    }
    void TearDown() override {
        observed = nullptr;
        vcl::FinalizeVcl();
    }

    int Notifications() const { return static_cast<int>(std::count(journal.begin(), journal.end(), L"update")); }

    testsupport::TempDir dir;
    TListener updateLanguage{L"update"};
    TRQWLangManager* manager = nullptr;
};

TEST_F(RQWLangManagerTest, OneSelectionNotifiesControlsThenEventThenSubscribersInOrder) {
    auto* form = new vcl::TForm(vcl::Application);
    new TRecorder<vcl::TControl>(form, L"label", true);
    new TTestPanel(form, L"panel");
    new TRecorder<vcl::TControl>(form, L"plain", false);
    auto* frame = new vcl::TWinControl(form);
    new TRecorder<vcl::TWinControl>(frame, L"onFrame", true);
    new TRecorder<vcl::TControl>(form, L"button", true);
    TListener first{L"first"}, second{L"second"};
    manager->OnUpdateCaptions().Add(rtl::MakeMethod<&TListener::Notify>(&first));
    manager->OnUpdateCaptions().Add(rtl::MakeMethod<&TListener::Notify>(&second));

    WriteLanguageFile(dir.File(L"l.mld"), {{1045, true, L"Cześć"}, {1033, false, L"Hello"}});
    manager->SetLanguageFile(dir.File(L"l.mld"));
    manager->SetCurrentLanguage(manager->Translations()->Languages()->LanguageById(1045));

    // Everyone already sees the new language when told.
    journal.clear();
    observed = manager;
    manager->SetCurrentLanguage(manager->Translations()->Languages()->LanguageById(1033));
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"label:Hello", L"panel:Hello", L"onFrame:Hello", L"button:Hello",
                                                  L"update:Hello", L"first:Hello", L"second:Hello"}));
    manager->OnUpdateCaptions().Remove(rtl::MakeMethod<&TListener::Notify>(&first));
    manager->OnUpdateCaptions().Remove(rtl::MakeMethod<&TListener::Notify>(&second));
}

TEST_F(RQWLangManagerTest, ApplyUserRightsReachesTheAwareControlsOfForms) {
    auto* form = new vcl::TForm(vcl::Application);
    new TRecorder<vcl::TControl>(form, L"label", true);
    new TRecorder<vcl::TControl>(form, L"plain", false);
    auto* module = new vcl::TDataModule(vcl::Application);
    new TRecorder<vcl::TControl>(module, L"onModule", true);
    new TRecorder<vcl::TWinControl>(form, L"button", true);
    manager->ApplyUserRights();
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"rights label", L"rights button"}));
}

TEST_F(RQWLangManagerTest, ARaisingListenerStopsThePath) {
    struct TThrower {
        void Notify(rtl::TPersistent*) { throw rtl::EAbort(L"stop"); }
    } thrower;
    TListener after{L"after"};
    manager->OnUpdateCaptions().Add(rtl::MakeMethod<&TThrower::Notify>(&thrower));
    manager->OnUpdateCaptions().Add(rtl::MakeMethod<&TListener::Notify>(&after));
    EXPECT_THROW(manager->SetCharset(2), rtl::EAbort);
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"update"}));
    manager->OnUpdateCaptions().Remove(rtl::MakeMethod<&TThrower::Notify>(&thrower));
    manager->OnUpdateCaptions().Remove(rtl::MakeMethod<&TListener::Notify>(&after));
}

// Which language a load selects: the current one's id, else the user's locale, else the file's default.
struct TSelectionCase {
    const char* Name;
    bool HadCurrent;        // language B current before the load
    bool BInNewFile;
    bool UserLocaleInFile;
    char Expected;          // 'A' the file's default, 'B', or 'U' the user's locale
};

class RQWLanguageSelectionTest : public RQWLangManagerTest, public testing::WithParamInterface<TSelectionCase> {};

TEST_P(RQWLanguageSelectionTest, SelectsByRule) {
    const TSelectionCase& c = GetParam();
    const uint32_t user = static_cast<uint32_t>(GetUserDefaultLCID());
    // Two languages that are surely not the user's; A is the file's default.
    const uint32_t a = user == 1045 ? 1029 : 1045, b = user == 1050 ? 1051 : 1050;
    std::vector<TLang> langs{{a, true, L"A"}};
    if (c.BInNewFile) langs.push_back({b, false, L"B"});
    if (c.UserLocaleInFile) langs.push_back({user, false, L"U"});
    std::wstring before = dir.File(L"before.mld"), after = dir.File(L"after.mld");
    WriteLanguageFile(before, {{a, true, L"A"}, {b, false, L"B"}});
    WriteLanguageFile(after, langs);
    if (c.HadCurrent) {
        manager->SetLanguageFile(before);
        manager->SetCurrentLanguage(manager->Translations()->Languages()->LanguageById(b));
    }
    journal.clear();
    manager->SetLanguageFile(after);
    ASSERT_NE(manager->CurrentLanguage(), nullptr);
    uint32_t expected = c.Expected == 'U' ? user : c.Expected == 'A' ? a : b;
    EXPECT_EQ(manager->CurrentLanguage()->Id(), expected);
    EXPECT_EQ(Notifications(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rules, RQWLanguageSelectionTest,
                         testing::Values(TSelectionCase{"NoneSelectsUserLocale", false, true, true, 'U'},
                                         TSelectionCase{"NoneWithoutUserLocaleSelectsDefault", false, true, false, 'A'},
                                         TSelectionCase{"CurrentIdKept", true, true, true, 'B'},
                                         TSelectionCase{"CurrentIdAbsentSelectsDefault", true, false, true, 'A'}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RQWLangManagerTest, FailedOrEmptyFileNames) {
    std::wstring good = dir.File(L"good.mld");
    WriteLanguageFile(good, {{1045, true, L"Cześć"}, {1033, false, L"Hello"}});
    manager->SetLanguageFile(good);
    manager->SetCurrentLanguage(manager->Translations()->Languages()->LanguageById(1033));

    journal.clear();
    manager->SetLanguageFile(dir.File(L"missing.mld"));
    EXPECT_EQ(manager->LanguageFile(), good);
    EXPECT_EQ(manager->GetCaption(1), L"Hello");
    EXPECT_TRUE(manager->TranslationsLoaded());
    EXPECT_EQ(Notifications(), 1);

    journal.clear();
    manager->SetLanguageFile(L"");
    EXPECT_FALSE(manager->TranslationsLoaded());
    EXPECT_EQ(manager->CurrentLanguage(), nullptr);
    EXPECT_EQ(manager->LanguageFile(), L"");
    EXPECT_EQ(Notifications(), 1);
}

TEST_F(RQWLangManagerTest, LoadingStoresTheFileNameAndLoadedReadsIt) {
    const std::wstring file = dir.File(L"l.mld");
    WriteLanguageFile(file, {{1045, true, L"Cześć"}});
    struct TNeedsFile {
        std::wstring file;
        rtl::TPersistent* sender = nullptr;
        void Needed(rtl::TPersistent* Sender) {
            sender = Sender;
            static_cast<TRQWLangManager*>(Sender)->SetLanguageFile(file);
        }
    };
    for (bool withHandler : {false, true}) {
        SCOPED_TRACE(withHandler);
        auto* m = new TRQWLangManager(vcl::Application);
        m->OnUpdateLanguage = rtl::MakeMethod<&TListener::Notify>(&updateLanguage);
        TNeedsFile needs{file};
        if (withHandler) m->OnLangFileNeeded = rtl::MakeMethod<&TNeedsFile::Needed>(&needs);
        journal.clear();
        vcl::TComponentLoader loader(m);
        m->SetLanguageFile(withHandler ? L"design-time\\Other.mld" : file);
        EXPECT_FALSE(m->TranslationsLoaded()) << "nothing is read while loading";
        EXPECT_EQ(Notifications(), 0);
        loader.Finish();
        EXPECT_TRUE(m->TranslationsLoaded());
        EXPECT_EQ(m->LanguageFile(), file);
        EXPECT_EQ(m->GetCaption(1), L"Cześć");
        EXPECT_EQ(Notifications(), 1);
        EXPECT_EQ(needs.sender, withHandler ? m : nullptr);
        delete m;
    }
}

TEST_F(RQWLangManagerTest, CaptionsByIdNameNumeralAndState) {
    EXPECT_EQ(manager->GetCaption(1), L"");  // nothing loaded
    WriteLanguageFile(dir.File(L"l.mld"), {{1045, true, L"Cześć"}, {1033, false, L"Hello"}});
    manager->SetLanguageFile(dir.File(L"l.mld"));
    manager->SetCurrentLanguage(manager->Translations()->Languages()->LanguageById(1033));
    EXPECT_EQ(manager->GetCaption(1), L"Hello");
    EXPECT_EQ(manager->GetCaption(std::string("cHello")), L"Hello");
    EXPECT_EQ(manager->GetCaption(std::string("chello")), L"");
    EXPECT_EQ(manager->GetCaption(999), L"");
    EXPECT_EQ(manager->GetAnsiCaption(1), "Hello");
    EXPECT_EQ(manager->FindNumeral("cHello", 5), L"Hello");
    EXPECT_EQ(manager->FindNumeralId("cNothing", 5), -1);
    EXPECT_EQ(manager->FindNumeral("cNothing", 5), L"");

    EXPECT_EQ(manager->StateNames(sReset), L"Please wait...");
    manager->SetStateIndex(sEdit, 7);
    EXPECT_EQ(manager->StateNames(sEdit), L"Editing 1033");

    manager->SetCurrentLanguage(nullptr);
    EXPECT_EQ(manager->GetCaption(1), L"");
    EXPECT_EQ(manager->StateNames(sEdit), L"Edit");
}

TEST_F(RQWLangManagerTest, StateNamesLangDataCommitsOnlyFiveIntegers) {
    EXPECT_EQ(manager->StateNamesLangData(), L"-1;-1;-1;-1;-1");
    struct {
        const wchar_t* Value;
        bool Commits;
    } cases[] = {{L"1;2;3;4;5", true},   {L"6;7;8;9;10;", true}, {L"1;2;3;4", false},   {L"1;2;3;4;5;6", false},
                 {L"1;2;x;4;5", false},  {L"", false},           {L"1;2;3;4;5;;", false}, {L"1;2;;4;5", false},
                 {L"-7;$10;3;4;5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        std::wstring before = manager->StateNamesLangData();
        journal.clear();
        manager->SetStateNamesLangData(c.Value);
        EXPECT_EQ(Notifications(), c.Commits ? 1 : 0);
        if (!c.Commits) {
            EXPECT_EQ(manager->StateNamesLangData(), before);
        }
    }
    EXPECT_EQ(manager->StateNamesLangData(), L"-7;16;3;4;5");
}

TEST_F(RQWLangManagerTest, SettersThatAlwaysOrOnlyOnChangeNotify) {
    manager->SetCurrentLanguage(nullptr);
    manager->SetCurrentLanguage(nullptr);
    EXPECT_EQ(Notifications(), 2);
    journal.clear();
    manager->SetCharset(1);
    EXPECT_EQ(Notifications(), 0);
    manager->SetCharset(238);
    EXPECT_EQ(Notifications(), 1);
    manager->SetRawStateIndices({1, 2, 3, 4, 5});
    EXPECT_EQ(Notifications(), 2);
    EXPECT_EQ(manager->StateIndices(sReset), 5);
}

TEST_F(RQWLangManagerTest, UserProfileIsCopiedIntoTheOwnedObject) {
    TRQWUserProfile* owned = manager->UserProfile();
    EXPECT_EQ(owned->Group(), ugGuest);
    TRQWUserProfile other;
    other.SetGroup(ugAdministrators);
    manager->SetUserProfile(&other);
    EXPECT_EQ(manager->UserProfile(), owned);
    EXPECT_EQ(owned->Group(), ugAdministrators);
}

TEST_F(RQWLangManagerTest, DecodeFileName) {
    const std::wstring& module = GetModuleName();
    const std::wstring folder = module.substr(0, module.find_last_of(L'\\') + 1);
    SetEnvironmentVariableW(L"TORVEL_TEST_DIR", L"Z:\\data");
    SetEnvironmentVariableW(L"TORVEL_TEST_SELF", L"x$(TORVEL_TEST_SELF)");
    SetEnvironmentVariableW(L"TORVEL_TEST_PING", L"$(TORVEL_TEST_PONG)");
    SetEnvironmentVariableW(L"TORVEL_TEST_PONG", L"$(TORVEL_TEST_PING)");
    SetEnvironmentVariableW(L"TORVEL_TEST_UNSET", nullptr);
    struct {
        const wchar_t* In;
        std::wstring Out;
    } cases[] = {
        {L"$(TORVEL_TEST_UNSET)\\Torvel.mld", L"\\Torvel.mld"},
        {L"Torvel.mld", folder + L"Torvel.mld"},
        {L"C:Torvel.mld", L"C:Torvel.mld"},
        {L"$(TORVEL_TEST_DIR)\\$(TORVEL_TEST_UNSET)a.mld", L"Z:\\data\\a.mld"},
        {L"$(TORVEL_TEST_DIR\\a.mld", folder + L"$(TORVEL_TEST_DIR\\a.mld"},
        {L"", folder},
    };
    for (const auto& c : cases) EXPECT_EQ(manager->DecodeFileName(c.In), c.Out) << c.In;

    // Self-referring and mutually referring variables end instead of expanding for ever.
    EXPECT_NE(manager->DecodeFileName(L"\\$(TORVEL_TEST_SELF)").find(L"$(TORVEL_TEST_SELF)"), std::wstring::npos);
    EXPECT_EQ(manager->DecodeFileName(L"\\$(TORVEL_TEST_PING)").substr(0, 3), L"\\$(");
    EXPECT_TRUE(IsRelativeFileName(L""));
    EXPECT_FALSE(IsRelativeFileName(L"\\\\server\\share"));
    EXPECT_TRUE(IsRelativeFileName(L"1:x"));
}

TEST(RQWHotKeyTextTest, ShortCutTextAsMenusShowIt) {
    struct {
        TShortCut ShortCut;
        const wchar_t* Text;
    } cases[] = {
        {scCtrl | 'S', L"Ctrl+S"},           {scShift | scCtrl | scAlt | VK_F5, L"Shift+Ctrl+Alt+F5"},
        {VK_F24, L"F24"},                    {scAlt | VK_DELETE, L"Alt+Del"},
        {VK_ESCAPE, L"Esc"},                 {VK_RETURN, L"Enter"},
        {VK_BACK, L"BkSp"},                  {VK_TAB, L"Tab"},
        {VK_SPACE, L"Space"},                {VK_NEXT, L"PgDn"},
        {VK_DOWN, L"Down"},                  {VK_INSERT, L"Ins"},
        {scShift | '7', L"Shift+7"},         {VK_NUMPAD3, L"3"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortCutToText(c.ShortCut), c.Text) << c.ShortCut;
    EXPECT_EQ(FormatHotKeyText(scCtrl | 'S', L"Save"), L"<Ctrl+S> Save   ");
}

TEST_F(RQWLangManagerTest, FormatMessageBoxRaisesOnMismatchBeforeAnyBox) {
    WriteLanguageFile(dir.File(L"l.mld"), {{1033, true, L"Title"}});
    manager->SetLanguageFile(dir.File(L"l.mld"));
    kvhost::TMessageBoxWatcher watcher;
    EXPECT_THROW(manager->FormatMessageBox(30, {L"two", 1}, 1, MB_OK), rtl::EConvertError);
    EXPECT_EQ(manager->FormatMessageBox(30, {2, L"five"}, 1, MB_OK), IDOK);
    EXPECT_EQ(manager->MessageBox(1, 30, MB_OK), IDOK);
    std::vector<kvhost::TSeenBox> seen = watcher.Take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Title, L"Title");
    EXPECT_EQ(seen[0].Text, L"Sheet 2 of five");
    EXPECT_EQ(seen[1].Title, L"Sheet %d of %s");
    EXPECT_EQ(seen[1].Text, L"Title");
}

TEST_F(RQWLangManagerTest, HooksChainToThePreviousHandlersAndComeBackOnDestroy) {
    struct TSink {
        std::vector<std::wstring> seen;
        void Old(rtl::TPersistent*, const std::exception&) { seen.push_back(L"old exception"); }
        void Mine(rtl::TPersistent*, const std::exception& E) { seen.push_back(rtl::ExceptionMessage(E)); }
        void OldForm(rtl::TPersistent* S) { seen.push_back(S == vcl::Screen ? L"old form" : L"?"); }
        void MineForm(rtl::TPersistent*) { seen.push_back(L"my form"); }
    } sink;
    delete manager;
    auto oldException = rtl::MakeMethod<&TSink::Old>(&sink);
    auto oldForm = rtl::MakeMethod<&TSink::OldForm>(&sink);
    vcl::Application->OnException = oldException;
    vcl::Screen->OnActiveFormChange = oldForm;
    manager = new TRQWLangManager(vcl::Application);
    manager->OnException = rtl::MakeMethod<&TSink::Mine>(&sink);
    manager->OnActiveFormChange = rtl::MakeMethod<&TSink::MineForm>(&sink);

    try {
        throw rtl::EAbort(L"boom");
    } catch (...) {
        vcl::Application->HandleException(nullptr);
    }
    vcl::Screen->SetActiveForm(new vcl::TForm(vcl::Application));
    EXPECT_EQ(sink.seen, (std::vector<std::wstring>{L"old exception", L"boom", L"old form", L"my form"}));

    delete manager;
    manager = nullptr;
    EXPECT_EQ(vcl::Application->OnException, oldException);
    EXPECT_EQ(vcl::Screen->OnActiveFormChange, oldForm);
}

TEST_F(RQWLangManagerTest, ActiveControlChangeReachesThePanelsOfTheActiveForm) {
    auto* form = new vcl::TForm(vcl::Application);
    auto* panel = new TTestPanel(form, L"panel");
    panel->SetParent(form);
    new TTestPanel(form, L"loose");  // no parent: not addressed
    auto* edit = new vcl::TWinControl(form);
    edit->SetParent(panel);
    TListener control{L"control"};
    manager->OnActiveControlChange = rtl::MakeMethod<&TListener::Notify>(&control);
    vcl::Screen->SetActiveControl(edit);
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"control", L"active panel"}));
}

}  // namespace

namespace {

// Run only by the ctest entries that start the program under another locale (Wine takes it from LC_ALL).
TEST_F(RQWLangManagerTest, LoadWithoutCurrentLanguageFollowsTheUserLocale) {
    std::wstring lcid = GetEnvVariable(L"TORVEL_EXPECT_LCID");
    if (lcid.empty()) GTEST_SKIP() << "needs a locale set by the environment";
    ASSERT_EQ(GetUserDefaultLCID(), std::stoul(lcid));
    WriteLanguageFile(dir.File(L"l.mld"), {{1033, true, L"Hello"}, {1045, false, L"Cześć"}});
    manager->SetLanguageFile(dir.File(L"l.mld"));
    ASSERT_NE(manager->CurrentLanguage(), nullptr);
    EXPECT_EQ(manager->CurrentLanguage()->Id(), std::stoul(GetEnvVariable(L"TORVEL_EXPECT_LANGUAGE")));
}

}  // namespace
