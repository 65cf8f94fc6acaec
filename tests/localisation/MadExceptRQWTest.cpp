/*
 * Checks how texts for the crash dialogs are found by name and delivered: looked up directly,
 * pushed into the shared module settings, or put into an assistant through a hook. The registered
 * language manager, the default texts, the settings and the hook are state shared by the tests, so
 * each test registers the defaults afresh and leaves no manager registered. Managers built here
 * answer with a text made from the name itself, which shows where a text came from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "localisation/language/RQWLangManager.h"
#include "localisation/language/uMadExceptRQW.h"
#include "platform/crash/CrashSettings.h"

namespace {

using crash::TAssistantItemKind;
using TGetter = const std::wstring& (crash::TModuleSettings::*)() const noexcept;

// Pairs a text name with the getter of the setting it should reach, so that one loop can check the
// whole table.
struct TPushed {
    const char* Name;
    TGetter Get;
};

// Every pushed setting with the name it is filled from.
const TPushed kPushed[] = {
    {"cLangMadTitleBar", &crash::TModuleSettings::TitleBar},
    {"cLangMadExceptMsg", &crash::TModuleSettings::ExceptMsg},
    {"cLangMadFrozenMsg", &crash::TModuleSettings::FrozenMsg},
    {"cLangMadBitFaultMsg", &crash::TModuleSettings::BitFaultMsg},
    {"cLangMadSendBtnCaption", &crash::TModuleSettings::SendBtnCaption},
    {"cLangMadSaveBtnCaption", &crash::TModuleSettings::SaveBtnCaption},
    {"cLangMadPrintBtnCaption", &crash::TModuleSettings::PrintBtnCaption},
    {"cLangMadShowBtnCaption", &crash::TModuleSettings::ShowBtnCaption},
    {"cLangMadContinueBtnCaption", &crash::TModuleSettings::ContinueBtnCaption},
    {"cLangMadRestartBtnCaption", &crash::TModuleSettings::RestartBtnCaption},
    {"cLangMadCloseBtnCaption", &crash::TModuleSettings::CloseBtnCaption},
    {"cLangMadOkBtnCaption", &crash::TModuleSettings::OkBtnCaption},
    {"cLangMadDetailsBtnCaption", &crash::TModuleSettings::DetailsBtnCaption},
    {"cLangMadPleaseWaitTitle", &crash::TModuleSettings::PleaseWaitTitle},
    {"cLangMadPleaseWaitText", &crash::TModuleSettings::PleaseWaitText},
    {"cLangMadMailSubject", &crash::TModuleSettings::MailSubject},
    {"cLangMadMailBody", &crash::TModuleSettings::MailBody},
    {"cLangMadSendBoxTitle", &crash::TModuleSettings::SendBoxTitle},
    {"cLangMadPrepareAttachMsg", &crash::TModuleSettings::PrepareAttachMsg},
    {"cLangMadMxLookupMsg", &crash::TModuleSettings::MxLookupMsg},
    {"cLangMadConnectMsg", &crash::TModuleSettings::ConnectMsg},
    {"cLangMadSendMailMsg", &crash::TModuleSettings::SendMailMsg},
    {"cLangMadFieldsMsg", &crash::TModuleSettings::FieldsMsg},
    {"cLangMadSendAttachMsg", &crash::TModuleSettings::SendAttachMsg},
    {"cLangMadSendFinalizeMsg", &crash::TModuleSettings::SendFinalizeMsg},
    {"cLangMadSendFailureMsg", &crash::TModuleSettings::SendFailureMsg},
};

// Widens char by char, which is right for the plain ASCII names used here.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A manager whose one language (1033) has the word "W:<name>" for each of the given names.
std::unique_ptr<TRQWLangManager> MakeManager(const std::vector<std::string>& aNames) {
    auto m = std::make_unique<TRQWLangManager>(nullptr);
    auto* en = new TRQWLanguage(m->Translations()->Languages(), L"English", "EN", "en_US", 1033, true);
    m->Translations()->Languages()->AddLanguage(en);
    uint32_t id = 1;
    for (const std::string& name : aNames) {
        // The ids count up from 1 in the order of the names, so each caption has its own.
        auto* caption = new TRQWCaption(m->Translations()->Captions(), true, id++, name);
        caption->AddWord(en, L"W:" + Widen(name));
        m->Translations()->Captions()->AddCaption(caption);
    }
    // Without a current language every text would be empty, as a test below expects.
    m->SetCurrentLanguage(en);
    return m;
}

// Taken from the table, so that a setting added there also gets its caption in the managers.
std::vector<std::string> PushedNames() {
    std::vector<std::string> names;
    for (const TPushed& p : kPushed) names.emplace_back(p.Name);
    return names;
}

// Two tests also free the defaults in their body, so FreeDefaultMadTexts runs a second time in
// TearDown and has to bear that.
class MadExceptRQWTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDefaultMadTexts(); }
    void TearDown() override { FreeDefaultMadTexts(); }
};

TEST_F(MadExceptRQWTest, WithoutAManagerTheDefaultsAnswerAndUnknownNamesGiveEmptyText) {
    struct {
        const char* Name;
        const wchar_t* Text;
    } cases[] = {
        {"cLangMadOkBtnCaption", L"&OK"},
        {"cLangMadTitleBar", L"%appname%"},
        {"cLangMadBitFaultMsg", L"It seems that the file \"%modname%\" is damaged!"},
        {"cLangMadAuthMsg", L"Authenticating..."},
        {"cLangMadSendFailureMsg",
         L"We are sorry but sending the bug report has failed. Please check your Internet connection."},
        {"cLangMadEditImage", L"(click image to edit it)"},
        {"cLangMadNoSuchText", L""},
        {"cLangMadokbtncaption", L""},  // names are exact keys
        {"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetMadText(c.Name), c.Text) << c.Name;

    // With no manager registered, the push fills the settings from the defaults.
    UpdateMadExceptTexts();
    EXPECT_EQ(crash::ModuleSettings().OkBtnCaption(), L"&OK");
    EXPECT_EQ(crash::ModuleSettings().MailSubject(), L"Bug report");

    // After the unit's shut-down nothing raises either.
    FreeDefaultMadTexts();
    EXPECT_EQ(GetMadText("cLangMadOkBtnCaption"), L"");
}

// Each expected text contains its own name, so two settings filled from each other's names would
// both fail.
TEST_F(MadExceptRQWTest, ThePushFillsEachSettingFromItsOwnName) {
    auto m = MakeManager(PushedNames());
    SetMadExceptLangManager(m.get());
    UpdateMadExceptTexts();
    for (const TPushed& p : kPushed)
        EXPECT_EQ((crash::ModuleSettings().*p.Get)(), L"W:" + Widen(p.Name)) << p.Name;
    // The manager is destroyed at the end of the body, before TearDown runs, so it is unregistered
    // first.
    SetMadExceptLangManager(nullptr);
}

TEST_F(MadExceptRQWTest, ARegisteredManagerWithoutTheCaptionGivesEmptyTextNotTheDefault) {
    std::vector<std::string> names = PushedNames();
    // One pushed name is left without a caption. cLangMadAuthMsg is not in the table, so this
    // manager lacks it too, although a default for it exists.
    std::erase(names, std::string("cLangMadMailSubject"));
    auto m = MakeManager(names);
    SetMadExceptLangManager(m.get());
    EXPECT_EQ(GetMadText("cLangMadMailSubject"), L"");
    EXPECT_EQ(GetMadText("cLangMadAuthMsg"), L"");
    UpdateMadExceptTexts();
    EXPECT_EQ(crash::ModuleSettings().MailSubject(), L"");
    // A neighbouring setting keeps its text: the missing caption empties only the setting that is
    // filled from it.
    EXPECT_EQ(crash::ModuleSettings().MailBody(), L"W:cLangMadMailBody");

    // No current language: every text is empty.
    m->SetCurrentLanguage(nullptr);
    EXPECT_EQ(GetMadText("cLangMadMailBody"), L"");
    SetMadExceptLangManager(nullptr);
}

TEST_F(MadExceptRQWTest, TheRegistrationEndsWhenItsManagerIsDestroyed) {
    auto first = MakeManager({"cLangMadOkBtnCaption"});
    // Only the second manager has a mail subject, so the lookup of that name tells which of the
    // two is registered.
    auto second = MakeManager({"cLangMadOkBtnCaption", "cLangMadMailSubject"});

    SetMadExceptLangManager(first.get());
    SetMadExceptLangManager(second.get());
    first.reset();  // replaced already: the registration of the second stays
    EXPECT_EQ(GetMadText("cLangMadMailSubject"), L"W:cLangMadMailSubject");

    // Destroying the registered manager brings the defaults back, for direct lookups, for the next
    // push and for the assistant hook, without a call to unregister it.
    second.reset();
    EXPECT_EQ(GetMadText("cLangMadOkBtnCaption"), L"&OK");
    UpdateMadExceptTexts();
    EXPECT_EQ(crash::ModuleSettings().MailSubject(), L"Bug report");
    // An assistant without forms is enough here, as only the title is checked.
    crash::TAssistant assistant{L"cLangMadSendAssistant", {}};
    crash::AssistantCreated(assistant);
    EXPECT_EQ(assistant.Title, L"Send bug report");
}

TEST_F(MadExceptRQWTest, TheAssistantHookTranslatesTitlesAndCaptionsButNotEditsOrImages) {
    // The defaults from SetUp alone do not install the hook; registering a manager does. This also
    // relies on earlier tests having handed the hook back in their TearDown.
    ASSERT_EQ(crash::AssistantCreateHook(), nullptr);
    auto m = MakeManager({"cLangMadSendAssistant", "cLangMadContactForm", "cLangMadYourName", "cLangMadYourEmail",
                          "cLangMadRememberMe", "cLangMadContinue", "cLangMadDetailsForm"});
    SetMadExceptLangManager(m.get());
    EXPECT_EQ(crash::AssistantCreateHook(), &TranslateAssistant);

    // The edit and the image carry names that the manager does have captions for, so they stay
    // unchanged because of their kind and not for want of a text. cLangMadSkip has no caption, so
    // that button ends up with empty text.
    crash::TAssistant assistant{
        L"cLangMadSendAssistant",
        {{L"cLangMadContactForm",
          {{TAssistantItemKind::Label, L"cLangMadYourName"},
           {TAssistantItemKind::Edit, L"cLangMadYourEmail"},
           {TAssistantItemKind::CheckBox, L"cLangMadRememberMe"},
           {TAssistantItemKind::Button, L"cLangMadContinue"},
           {TAssistantItemKind::Image, L"cLangMadYourName"},
           {TAssistantItemKind::Button, L"cLangMadSkip"}}},
         {L"cLangMadDetailsForm", {}}}};
    // Runs the hook, which changes the titles and captions of the assistant in place.
    crash::AssistantCreated(assistant);

    EXPECT_EQ(assistant.Title, L"W:cLangMadSendAssistant");
    // Fatal on failure, because the forms are indexed right after it.
    ASSERT_EQ(assistant.Forms.size(), 2u);
    EXPECT_EQ(assistant.Forms[0].Title, L"W:cLangMadContactForm");
    EXPECT_EQ(assistant.Forms[1].Title, L"W:cLangMadDetailsForm");
    std::vector<std::wstring> captions;
    for (const auto& item : assistant.Forms[0].Items) captions.push_back(item.Caption);
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"W:cLangMadYourName", L"cLangMadYourEmail",
                                                   L"W:cLangMadRememberMe", L"W:cLangMadContinue",
                                                   L"cLangMadYourName", L""}));

    SetMadExceptLangManager(nullptr);
    // Shut-down hands the hook back.
    FreeDefaultMadTexts();
    EXPECT_EQ(crash::AssistantCreateHook(), nullptr);
}

}  // namespace
