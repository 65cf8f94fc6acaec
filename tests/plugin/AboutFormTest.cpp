// The About form built in this process: its data, its words by language and its version line. Here the
// test program is the module that holds the code, and it has no version information.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Plugins/Torvel/uTorvelAbout.h"
#include "Plugins/Torvel/uTorvelLangModule.h"
#include "Plugins/Torvel/uTorvelPlugin.h"
#include "images/png/uVsPngImage.h"
#include "localisation/language/RQWError.h"
#include "platform/rtl/WideString.h"
#include "tests/support/ExpectError.h"
#include "tests/support/TestPaths.h"

namespace {

class AboutFormTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The form goes first because it is bound to the module's language manager. In tests that
        // made no form the pointer is null and the delete does nothing.
        delete form;
        module.reset();
    }
    // The language module with the built file, the language aLanguage selected (0: none at all).
    void StartModule(uint32_t aLanguage) {
        // The form is never handed this module; it finds the manager through its own data, so the
        // module has to exist before a form is constructed.
        module = std::make_unique<TTorvelLangModule>(nullptr);
        TRQWLangManager* m = module->RQWM;
        if (!aLanguage) {
            m->SetLanguageFile(L"");
            return;
        }
        m->SetLanguageFile(testsupport::BuildDir() + L"\\Torvel.mld");
        Select(aLanguage);
    }
    void Select(uint32_t aLanguage) {
        TRQWLanguage* language = module->RQWM->Translations()->Languages()->LanguageById(aLanguage);
        // A language the file does not hold gives null. The assertion leaves only this function,
        // so the calling test goes on with the language it had.
        ASSERT_NE(language, nullptr) << aLanguage;
        module->RQWM->SetCurrentLanguage(language);
    }
    std::unique_ptr<TTorvelLangModule> module;
    // Owned by the fixture: a test that deletes its form itself must not leave the pointer here.
    TfKvTorvelAbout* form = nullptr;
};

// The captions expected for one language. Language is the id given to StartModule, where 0 means
// no language at all.
struct TWords {
    const char* Name;
    uint32_t Language;
    const wchar_t* Title;
    const wchar_t* Version;
    const wchar_t* HostLine;
    const wchar_t* AuthorsLabel;
    const wchar_t* HolderLabel;
    const wchar_t* Ok;
};

// Uses only non-fatal checks, so one run lists every caption that differs.
void ExpectWords(const TfKvTorvelAbout& f, const TWords& w) {
    EXPECT_EQ(f.Caption(), w.Title);
    EXPECT_EQ(f.lVersion->Caption(), w.Version);
    EXPECT_EQ(f.RQLabel1->Caption(), w.HostLine);
    EXPECT_EQ(f.lAuthorsLabel->Caption(), w.AuthorsLabel);
    EXPECT_EQ(f.lHolderLabel->Caption(), w.HolderLabel);
    EXPECT_EQ(f.bOK->Caption(), w.Ok);
}

const TWords kEnglish{"English", 1033, L"About...", L"Version 0.0.0.0", L"Plug-in for KalVex", L"Author:",
                      L"Copyright:", L"OK"};
// The captions stored in the form are Polish already, so this set differs from the one without a
// language only in title and version line. It is the English set that proves the other captions
// are translated.
const TWords kPolish{"Polish", 1045, L"O wtyczce...", L"Wersja 0.0.0.0", L"Wtyczka dla programu KalVex", L"Autor:",
                     L"Prawa autorskie:", L"OK"};
// Without words the title is only the dots, the version line starts with its space and the stored
// captions stay.
const TWords kNoLanguage{"NoLanguage", 0, L"...", L" 0.0.0.0", L"Wtyczka dla programu KalVex", L"Autor:",
                         L"Prawa autorskie:", L"OK"};

class AboutWordsTest : public AboutFormTest, public ::testing::WithParamInterface<TWords> {};

TEST_P(AboutWordsTest, CreatingTheFormGivesItTheWordsOfTheCurrentLanguage) {
    // The language is selected before the form is made, as the constructor alone has to apply the
    // words.
    StartModule(GetParam().Language);
    form = new TfKvTorvelAbout(vcl::Application);
    ExpectWords(*form, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, AboutWordsTest, ::testing::Values(kEnglish, kPolish, kNoLanguage),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AboutFormTest, ALanguageChangeChangesTitleVersionLineAndTranslatedCaptionsAtOnce) {
    StartModule(1045);
    form = new TfKvTorvelAbout(vcl::Application);
    // Only the manager is told of the change; the form has to hear of it from there. Going back to
    // Polish shows that the stored captions are not needed for it.
    Select(1033);
    ExpectWords(*form, kEnglish);
    Select(1045);
    ExpectWords(*form, kPolish);
}

struct TPlaced {
    const wchar_t* Name;
    RECT Bounds;  // left, top, right, bottom; right and bottom 0 where the control sizes itself
};

TEST_F(AboutFormTest, TheFormDataPlacesEveryComponentOnThePanelInOrder) {
    StartModule(1045);
    form = new TfKvTorvelAbout(vcl::Application);
    EXPECT_EQ(form->Name(), L"fKvTorvelAbout");
    EXPECT_EQ(form->BorderStyle(), vcl::bsDialog);
    EXPECT_EQ(form->ClientWidth(), 431);
    EXPECT_EQ(form->ClientHeight(), 170);
    EXPECT_EQ(form->PixelsPerInch(), 96);
    EXPECT_EQ(form->Font().Charset, EASTEUROPE_CHARSET);
    EXPECT_FALSE(form->IsLoading());

    // The order in which the form's data creates its components, which is also their index in
    // Components(). The first is the panel that holds all the others.
    const TPlaced order[] = {
        {L"RQW", {0, 0, 431, 170}},          {L"Bevel2", {5, 129, 426, 131}},  {L"lName", {125, 8, 421, 31}},
        {L"lVersion", {300, 32, 421, 45}},   {L"Bevel1", {125, 48, 426, 50}},  {L"lAuthorsLabel", {125, 56, 0, 0}},
        {L"lHolderLabel", {125, 74, 0, 0}},  {L"lAuthors", {240, 56, 0, 0}},   {L"lHolder", {240, 74, 0, 0}},
        {L"RQLabel1", {125, 34, 0, 0}},      {L"iLogo", {10, 12, 106, 69}},    {L"bOK", {345, 137, 421, 162}},
        {L"lWebPage", {10, 142, 104, 159}},
    };
    // The loop indexes the table by component number, so a different count must end the test
    // before it.
    ASSERT_EQ(form->ComponentCount(), static_cast<int>(std::size(order)));
    for (int i = 0; i < form->ComponentCount(); ++i) {
        const TPlaced& want = order[i];
        auto* c = dynamic_cast<vcl::TControl*>(form->Components(i));
        ASSERT_NE(c, nullptr) << i;
        SCOPED_TRACE(testing::Message() << rtl::WideToUtf8(want.Name));
        EXPECT_EQ(c->Name(), want.Name);
        // Only the panel at index 0 lies on the form itself; every later component has the panel
        // as parent.
        EXPECT_EQ(c->Parent(), i == 0 ? static_cast<vcl::TWinControl*>(form) : form->RQW);
        EXPECT_EQ(c->Left(), want.Bounds.left);
        EXPECT_EQ(c->Top(), want.Bounds.top);
        // A label that sizes itself has a width that depends on its text and font, so only its
        // left and top are compared.
        if (want.Bounds.right) {
            EXPECT_EQ(c->BoundsRect().right, want.Bounds.right);
            EXPECT_EQ(c->BoundsRect().bottom, want.Bounds.bottom);
        }
    }
    EXPECT_EQ(form->RQW->RQWMain(), module->RQWM) << "dmKvTorvelMain.RQWM";
    EXPECT_EQ(form->RQW->State(), sBrowse);
    // A label's caption is the word with this id followed by the suffix: word 2 and ":" give
    // "Author:" in English. The version label has -1 although its line follows the language, so
    // its text does not come through an id.
    const std::tuple<TRQWLabel*, int32_t, const wchar_t*> labels[] = {
        {form->lName, -1, L""},         {form->lVersion, -1, L""}, {form->lAuthorsLabel, 2, L":"},
        {form->lHolderLabel, 3, L":"}, {form->lAuthors, -1, L""}, {form->lHolder, -1, L""},
        {form->RQLabel1, 1, L""},
    };
    for (const auto& [label, id, suffix] : labels) {
        EXPECT_EQ(label->GetCaptionId(), id) << rtl::WideToUtf8(label->Name());
        EXPECT_EQ(label->GetCaptionSuffix(), suffix) << rtl::WideToUtf8(label->Name());
        EXPECT_EQ(label->Window(), form->RQW) << rtl::WideToUtf8(label->Name());
    }
    EXPECT_EQ(form->bOK->GetCaptionId(), 5);
    EXPECT_EQ(form->bOK->Window(), form->RQW);
    EXPECT_EQ(form->lWebPage->GetCaptionId(), -1);
    EXPECT_EQ(form->lWebPage->Window(), form->RQW);
    EXPECT_EQ(form->RQW->Align(), vcl::alClient);
    // Anchored edges keep their distance when the panel is resized: the button stays 431 - 421 =
    // 10 pixels from the right and 170 - 162 = 8 from the bottom. A line anchored both left and
    // right stretches instead.
    EXPECT_EQ(form->bOK->Anchors(), vcl::akRight | vcl::akBottom);
    EXPECT_EQ(form->Bevel2->Anchors(), vcl::akLeft | vcl::akRight | vcl::akBottom);
    EXPECT_EQ(form->Bevel1->Anchors(), vcl::akLeft | vcl::akTop | vcl::akRight);
    // Enter and Esc both press this button, and a modal result other than 0 closes the box.
    EXPECT_TRUE(form->bOK->Default());
    EXPECT_TRUE(form->bOK->Cancel());
    EXPECT_EQ(form->bOK->ModalResult(), 1);
    EXPECT_EQ(form->lVersion->Alignment(), vcl::taRightJustify);
    // A negative height is the character height in pixels. At 96 pixels an inch, 14 points give 14
    // * 96 / 72 = 18.7, rounded to 19, and 7 points give 9.
    EXPECT_EQ(form->lName->Font().Height, -19);
    EXPECT_EQ(form->RQLabel1->Font().Height, -9);
    EXPECT_EQ(form->lWebPage->LinkType(), ltHTML);
    EXPECT_EQ(form->lWebPage->Caption(), form->lWebPage->Link());
    EXPECT_NE(form->lWebPage->Link().find(L".example"), std::wstring::npos);
}

TEST_F(AboutFormTest, TheLogoIsAnRgbaPngFromTheModulesResources) {
    StartModule(1045);
    form = new TfKvTorvelAbout(vcl::Application);
    auto* logo = dynamic_cast<TVsPngImage*>(form->iLogo->Picture().Graphic());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->Width(), 80);
    EXPECT_EQ(logo->Height(), 57);
    // In a PNG, colour type 6 is red, green, blue and alpha; with 8 bits for each, a pixel takes 4
    // bytes.
    EXPECT_EQ(logo->Header().ColorType(), 6);
    EXPECT_EQ(logo->Header().BitDepth(), 8);
    // The control is 106 - 10 = 96 pixels wide and the picture 80, so centring leaves 8 on each
    // side; the heights are both 57.
    EXPECT_TRUE(form->iLogo->Center());
}

TEST_F(AboutFormTest, WithoutTheLanguageModuleTheFormIsNotMade) {
    const int forms = vcl::Screen->FormCount();
    // The constructor throws, so the assignment never happens and the fixture's pointer stays null
    // for TearDown.
    testsupport::ExpectError<ERQWError>(
        [&] { form = new TfKvTorvelAbout(vcl::Application); },
        L"Property RQWMain in \"RQW\" component of the \"fKvTorvelAbout\" window is not assigned!");
    // The half-built form must have left the screen's list again.
    EXPECT_EQ(vcl::Screen->FormCount(), forms);
}

TEST_F(AboutFormTest, TheOpenBoxsVariableIsEmptiedWhenItsFormGoes) {
    StartModule(1033);
    fKvTorvelAbout = new TfKvTorvelAbout(vcl::Application);
    TfKvTorvelAbout* other = new TfKvTorvelAbout(nullptr);
    // A form empties the variable only when the variable points to that form.
    delete other;
    EXPECT_NE(fKvTorvelAbout, nullptr) << "another form leaves the variable as it is";
    delete fKvTorvelAbout;
    EXPECT_EQ(fKvTorvelAbout, nullptr);
}

// Runs aDuring from inside the box's loop, once it is up.
class TInTheBox {
public:
    explicit TInTheBox(std::function<void()> aDuring) : during_(std::move(aDuring)) {
        // A timer procedure receives no pointer of ours, so the object is reached through this
        // static; one object at a time can be in use.
        current_ = this;
        // The timer belongs to no window and fires only when the thread handles messages, so
        // aDuring runs inside the box's own loop.
        SetTimer(nullptr, 0, 20, &Fire);
    }
    ~TInTheBox() { current_ = nullptr; }

private:
    static void CALLBACK Fire(HWND, UINT, UINT_PTR aTimer, DWORD) {
        // A tick that comes before the box is visible leaves the timer running, and the next one,
        // 20 ms later, tries again.
        if (!current_ || !fKvTorvelAbout || !fKvTorvelAbout->Visible()) return;
        KillTimer(nullptr, aTimer);
        // The function is taken out before it is called, so it is not held for a second run.
        std::exchange(current_->during_, nullptr)();
    }
    static inline TInTheBox* current_ = nullptr;
    std::function<void()> during_;
};

// The host's window owns the box, and the plug-in's later boxes, only while the box is up.
TEST(AboutCallTest, TheHostsWindowIsTheOwnerOnlyWhileTheBoxIsUp) {
    rtl::IntfPtr<IKvPlugin> plugin(new TTorvelPlugin);
    // Starts as a failure, so vprOK can only come from the call.
    TKvpResult r = vprFailed;
    testsupport::TestRegistryKey root;
    ASSERT_EQ(plugin->Initialize(rtl::WideString(root.Path()).Get(), 1033, nullptr, &r), S_OK);
    ASSERT_EQ(r, vprOK);
    const HWND host = CreateWindowW(L"STATIC", L"Host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HWND before = vcl::Application->Handle();
    HWND during = nullptr;
    TInTheBox inTheBox([&] {
        during = vcl::Application->Handle();
        fKvTorvelAbout->Close();
    });
    // Returns only when the box is closed, which the function above does from inside. The handle
    // fits the 32-bit parameter because Windows uses only the low 32 bits of window handles.
    EXPECT_EQ(plugin->About(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host)), &r), S_OK);
    EXPECT_EQ(r, vprOK);
    EXPECT_EQ(during, host);
    EXPECT_EQ(vcl::Application->Handle(), before);
    EXPECT_EQ(fKvTorvelAbout, nullptr);
    plugin->Finalize(&r);
    DestroyWindow(host);
}

}  // namespace
