/*
 * Reads the Torvel.mld file of the build and checks that the texts the plug-in needs are there in
 * Polish and English. The fixture loads the file anew for each test and finds both languages by
 * id; the tests then fetch captions by number, by name or through a TRQWLangManager. Several texts
 * are compared word for word, so a change to them in the language file has to be repeated here.
 */
#include <gtest/gtest.h>

#include <string>

#include "localisation/language/RQWLangData.h"
#include "localisation/language/RQWLangManager.h"
#include "platform/rtl/Format.h"
#include "tests/support/TestPaths.h"

namespace {

// The installed language file, as the build writes it beside the plug-in.
class TorvelLangFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests use pl and en
        // without checking them. The file has to be built before.
        ASSERT_TRUE(t.ReadLangData(testsupport::BuildDir() + L"\\Torvel.mld"));
        pl = t.Languages()->LanguageById(1045);
        en = t.Languages()->LanguageById(1033);
        ASSERT_TRUE(pl && en);
    }
    TRQWTranslations t;
    // Both point into the list held by t; the fixture does not delete them.
    TRQWLanguage* pl = nullptr;
    TRQWLanguage* en = nullptr;
};

TEST_F(TorvelLangFile, PolishIsTheDefaultBesideEnglish) {
    EXPECT_EQ(t.Version(), 768);
    // Compares pointers: the default must be the very object found by id 1045, not one with equal
    // fields.
    EXPECT_EQ(t.Languages()->GetDefault(), pl);
    EXPECT_EQ(pl->Tag(), "pl_PL");
    EXPECT_EQ(en->Tag(), "en_US");
}

TEST_F(TorvelLangFile, EveryCaptionThePluginUsesHasBothWords) {
    // An empty text is what counts as missing. A new caption used by the plug-in has to be added
    // to this list.
    for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 6u, 22u, 24u, 425u, 426u}) {
        EXPECT_NE(t.Captions()->GetCaption(pl, id), L"") << "pl " << id;
        EXPECT_NE(t.Captions()->GetCaption(en, id), L"") << "en " << id;
    }
    EXPECT_EQ(t.Captions()->GetCaption(pl, 22u), L"Plan rozkroju Torvel (XML)");
    EXPECT_EQ(t.Captions()->GetCaption(en, 22u), L"Torvel cutting plan (XML)");
}

TEST_F(TorvelLangFile, SheetErrorHoldsOneIntegerPlaceholder) {
    for (const TRQWLanguage* lang : {pl, en}) {
        const std::wstring text = t.Captions()->GetCaption(lang, 24u);
        SCOPED_TRACE(rtl::WideToUtf8(text));
        // Equal positions mean at most one percent sign, but also hold when there is none; the
        // search for "%d" below rules that out. Together they prove exactly one placeholder, which
        // matters because the text is used as a format with one integer.
        EXPECT_EQ(text.find(L'%'), text.rfind(L'%'));
        EXPECT_NE(text.find(L"%d"), std::wstring::npos);
        // Formats with a number the text itself does not contain, so finding it proves that it was
        // filled in.
        EXPECT_NE(rtl::Format(text, {12345}).find(L"12345"), std::wstring::npos);
    }
    EXPECT_EQ(t.Captions()->GetCaption(en, 24u), L"Sheet %d could not be exported:");
}

// As the plug-in reads it: through a manager, by the host's language id.
TEST_F(TorvelLangFile, ManagerGivesTitleAndSheetErrorInBothLanguages) {
    TRQWLangManager manager(nullptr);
    manager.SetLanguageFile(testsupport::BuildDir() + L"\\Torvel.mld");
    // Ends the test here on failure, before the translations are used below.
    ASSERT_TRUE(manager.TranslationsLoaded());
    struct {
        uint32_t Id;
        const wchar_t* Title;
        const wchar_t* SheetError;
    } cases[] = {{1045, L"Plan rozkroju Torvel (XML)", L"Nie udało się wyeksportować arkusza 3:"},
                 {1033, L"Torvel cutting plan (XML)", L"Sheet 3 could not be exported:"}};
    for (const auto& c : cases) {
        // The manager has loaded its own copy of the file, so the language must come from its
        // list; pl and en belong to t. Both languages run through one manager, which shows that
        // captions follow a switch.
        manager.SetCurrentLanguage(manager.Translations()->Languages()->LanguageById(c.Id));
        ASSERT_NE(manager.CurrentLanguage(), nullptr) << c.Id;
        EXPECT_EQ(manager.GetCaption(22), c.Title);
        EXPECT_EQ(rtl::Format(manager.GetCaption(24), {3}), c.SheetError);
    }
}

TEST_F(TorvelLangFile, CrashReporterTextsByName) {
    // These texts are looked up by name, not by number, so a renamed caption fails here even if
    // its text is unchanged.
    static const char* const names[] = {
        "cLangMadTitleBar",          "cLangMadExceptMsg",         "cLangMadFrozenMsg",
        "cLangMadBitFaultMsg",       "cLangMadSendBtnCaption",    "cLangMadSaveBtnCaption",
        "cLangMadPrintBtnCaption",   "cLangMadShowBtnCaption",    "cLangMadContinueBtnCaption",
        "cLangMadRestartBtnCaption", "cLangMadCloseBtnCaption",   "cLangMadOkBtnCaption",
        "cLangMadDetailsBtnCaption", "cLangMadPleaseWaitTitle",   "cLangMadPleaseWaitText",
        "cLangMadMailSubject",       "cLangMadMailBody",          "cLangMadSendBoxTitle",
        "cLangMadPrepareAttachMsg",  "cLangMadMxLookupMsg",       "cLangMadConnectMsg",
        "cLangMadAuthMsg",           "cLangMadSendMailMsg",       "cLangMadFieldsMsg",
        "cLangMadSendAttachMsg",     "cLangMadSendFinalizeMsg",   "cLangMadSendFailureMsg",
        "cLangMadSendAssistant",     "cLangMadSaveAssistant",     "cLangMadPrintAssistant",
        "cLangMadContactForm",       "cLangMadContinue",          "cLangMadSkip",
        "cLangMadCancel",            "cLangMadYourName",          "cLangMadYourEmail",
        "cLangMadRememberMe",        "cLangMadDetailsForm",       "cLangMadDetails",
        "cLangMadScrShotForm",       "cLangMadAttachCheck",       "cLangMadEditImage",
    };
    for (const char* name : names) {
        // The explicit std::string picks the lookup by name.
        EXPECT_NE(t.Captions()->GetCaption(pl, std::string(name)), L"") << name;
        EXPECT_NE(t.Captions()->GetCaption(en, std::string(name)), L"") << name;
    }
    // The ampersand marks the access key in a Windows caption and must survive reading.
    EXPECT_EQ(t.Captions()->GetCaption(en, std::string("cLangMadOkBtnCaption")), L"&OK");
    // The placeholder comes back as it stands; the reader does not fill it in.
    EXPECT_EQ(t.Captions()->GetCaption(pl, std::string("cLangMadTitleBar")), L"%appname%");
}

}  // namespace
