#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <memory>
#include <string>

#include "Plugins/Torvel/uTorvelLangModule.h"
#include "foundation/uVsModule.h"
#include "host/HostObjects.h"
#include "host/PluginLibrary.h"
#include "localisation/language/uMadExceptRQW.h"
#include "platform/crash/CrashSettings.h"
#include "platform/rtl/BoolWords.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WideString.h"
#include "tests/support/TestPaths.h"

namespace {

std::wstring BuiltLangFile() { return testsupport::BuildDir() + L"\\Torvel.mld"; }

// The folder of the code's own module: here the test program stands in for the plug-in library.
std::wstring LibraryFolder() { return rtl::ExtractFilePath(GetModuleName()); }

class TorvelLangModuleTest : public ::testing::Test {
protected:
    void TearDown() override {
        module.reset();
        rtl::TrueBoolStrs().clear();
        rtl::FalseBoolStrs().clear();
    }

    // A module with the built language file, whatever lies beside the test program.
    void CreateWithBuiltFile() {
        module = std::make_unique<TTorvelLangModule>(nullptr);
        module->RQWM->SetLanguageFile(BuiltLangFile());
        ASSERT_TRUE(module->RQWM->TranslationsLoaded());
    }

    void Select(uint32_t aId) {
        TRQWLanguage* language = module->RQWM->Translations()->Languages()->LanguageById(aId);
        ASSERT_NE(language, nullptr) << aId;
        module->RQWM->SetCurrentLanguage(language);
    }

    std::unique_ptr<TTorvelLangModule> module;
};

TEST_F(TorvelLangModuleTest, FormDataNamesTheModuleAndSetsUpItsManager) {
    module = std::make_unique<TTorvelLangModule>(nullptr);
    TRQWLangManager* m = module->RQWM;
    ASSERT_NE(m, nullptr);
    // The About form's panel finds the manager as dmKvTorvelMain.RQWM.
    EXPECT_EQ(module->Name(), L"dmKvTorvelMain");
    EXPECT_EQ(module->FindComponent(L"RQWM"), m);
    EXPECT_EQ(module->ComponentCount(), 1);
    EXPECT_FALSE(module->IsLoading());
    EXPECT_FALSE(m->IsLoading());
    EXPECT_EQ(m->StateNamesLangData(), L"-1;-1;-1;-1;-1");
    EXPECT_EQ(m->Charset(), 1);
    EXPECT_EQ(m->UserProfile()->Group(), ugGuest);
    EXPECT_EQ(m->OnUpdateLanguage, rtl::MakeMethod<&TTorvelLangModule::RQWMUpdateLanguage>(module.get()));
    EXPECT_EQ(m->OnLangFileNeeded, rtl::MakeMethod<&TTorvelLangModule::RQWMLangFileNeeded>(module.get()));
}

// Restores the working folder, also when a check fails.
struct TWorkingFolder {
    std::wstring saved;
    TWorkingFolder() {
        wchar_t buffer[MAX_PATH * 4];
        DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
        saved.assign(buffer, n);
    }
    ~TWorkingFolder() { SetCurrentDirectoryW(saved.c_str()); }
};

// A copy of the built file beside the test program, removed again at the end.
struct TBesideLibrary {
    std::wstring copy = LibraryFolder() + L"Torvel.mld";
    ~TBesideLibrary() { DeleteFileW(copy.c_str()); }
};

TEST_F(TorvelLangModuleTest, ReadsTheFileBesideTheLibraryNotTheOneInTheWorkingFolder) {
    TBesideLibrary place;
    ASSERT_TRUE(CopyFileW(BuiltLangFile().c_str(), place.copy.c_str(), FALSE)) << GetLastError();
    // A working folder with a Torvel.mld of its own that is no language file at all.
    testsupport::TempDir work;
    TWorkingFolder restore;
    { std::ofstream(rtl::WideToUtf8(work.File(L"Torvel.mld")).c_str(), std::ios::binary) << "not a language file"; }
    ASSERT_TRUE(SetCurrentDirectoryW(work.Path().c_str()));

    module = std::make_unique<TTorvelLangModule>(nullptr);
    TRQWLangManager* m = module->RQWM;
    EXPECT_EQ(m->LanguageFile(), place.copy);
    ASSERT_TRUE(m->TranslationsLoaded());
    ASSERT_NE(m->CurrentLanguage(), nullptr);
    EXPECT_NE(m->GetCaption(22), L"");
    // The first update already ran the module's handler.
    EXPECT_EQ(rtl::BoolToStr(true, true), m->GetCaption(425));
}

// The built plug-in in a folder of its own, neither the host program's folder nor the working folder.
TEST(TorvelLangModuleInPlugin, TheLibraryReadsTheFileBesideItselfNotBesideTheHost) {
    testsupport::TempDir libraryFolder;
    testsupport::TempDir work;
    const std::wstring plugin = libraryFolder.File(L"Torvel.plg");
    ASSERT_TRUE(CopyFileW(testsupport::PluginPath().c_str(), plugin.c_str(), FALSE)) << GetLastError();
    ASSERT_TRUE(CopyFileW(BuiltLangFile().c_str(), libraryFolder.File(L"Torvel.mld").c_str(), FALSE));
    { std::ofstream(rtl::WideToUtf8(work.File(L"Torvel.mld")).c_str(), std::ios::binary) << "not a language file"; }
    TWorkingFolder restore;
    ASSERT_TRUE(SetCurrentDirectoryW(work.Path().c_str()));

    kvhost::TPluginLibrary library(plugin);
    auto script = std::make_shared<kvhost::THostScript>();
    rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(script, false));
    for (auto [id, title] : {std::pair{1033, L"Torvel cutting plan (XML)"}, {1045, L"Plan rozkroju Torvel (XML)"}}) {
        auto instance = library.Initialize(L"Software\\KalVex", id, host.Get());
        ASSERT_TRUE(instance);
        rtl::WideString text;
        EXPECT_EQ(instance->GetTitle(text.Put()), S_OK);
        EXPECT_EQ(text.Str(), title) << id;
        TKvpResult r = vprFailed;
        EXPECT_EQ(instance->Finalize(&r), S_OK);
    }
}

TEST_F(TorvelLangModuleTest, BooleanWordsAndCrashTextsFollowEveryLanguageChange) {
    CreateWithBuiltFile();
    struct {
        uint32_t Id;
        const wchar_t* True;
        const wchar_t* False;
        const wchar_t* MailSubject;
    } cases[] = {
        {1033, L"True", L"False", L"Bug report"},
        {1045, L"Prawda", L"Fa\u0142sz", L"Raport o b\u0142\u0119dzie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        Select(c.Id);
        EXPECT_EQ(rtl::TrueBoolStrs(), std::vector<std::wstring>{c.True});
        EXPECT_EQ(rtl::FalseBoolStrs(), std::vector<std::wstring>{c.False});
        EXPECT_EQ(rtl::BoolToStr(true, true), module->RQWM->GetCaption(425));
        EXPECT_EQ(rtl::BoolToStr(false, true), c.False);
        bool value = false;
        EXPECT_TRUE(rtl::TryStrToBool(c.True, value) && value);

        EXPECT_EQ(crash::ModuleSettings().MailSubject(), c.MailSubject);
        EXPECT_EQ(crash::ModuleSettings().OkBtnCaption(), L"&OK");
        crash::TAssistant assistant{L"cLangMadSendAssistant", {}};
        crash::AssistantCreated(assistant);
        EXPECT_EQ(assistant.Title, module->RQWM->GetCaption("cLangMadSendAssistant"));
        EXPECT_NE(assistant.Title, L"");
    }

    // Freeing the module withdraws its manager from the crash texts: nothing reaches the freed one.
    module.reset();
    EXPECT_NE(GetMadText("cLangMadMailSubject"), L"Raport o b\u0142\u0119dzie");
    UpdateMadExceptTexts();
    EXPECT_NE(crash::ModuleSettings().MailSubject(), L"Raport o b\u0142\u0119dzie");
}

TEST_F(TorvelLangModuleTest, WithoutALanguageFileTheBooleanWordsAreEmpty) {
    CreateWithBuiltFile();
    module->RQWM->SetLanguageFile(L"");
    EXPECT_EQ(rtl::TrueBoolStrs(), std::vector<std::wstring>{L""});
    EXPECT_EQ(rtl::FalseBoolStrs(), std::vector<std::wstring>{L""});
    EXPECT_EQ(rtl::BoolToStr(true, true), L"");
    EXPECT_EQ(crash::ModuleSettings().ExceptMsg(), L"");
}

}  // namespace
