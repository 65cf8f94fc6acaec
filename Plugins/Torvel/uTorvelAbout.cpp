#include "Plugins/Torvel/uTorvelAbout.h"

#include <windows.h>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsModule.h"
#include "images/png/uVsPngImage.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Method.h"

// The image this code is linked into: the plug-in, or a program that links its core.
extern "C" IMAGE_DOS_HEADER __ImageBase;

TfKvTorvelAbout* fKvTorvelAbout = nullptr;

namespace {

constexpr int32_t kHostLineCaption = 1;
constexpr int32_t kAuthorsCaption = 2;
constexpr int32_t kHolderCaption = 3;
constexpr int32_t kVersionCaption = 4;
constexpr int32_t kOkCaption = 5;
constexpr int32_t kTitleCaption = 6;

struct TPlace {
    int Left, Top, Width, Height;
};

vcl::TFont SegoeUI(int aHeight, BYTE aCharset = DEFAULT_CHARSET, vcl::TFontStyles aStyle = 0,
                   vcl::TColor aColor = vcl::clWindowText) {
    vcl::TFont f;
    f.Name = L"Segoe UI";
    f.Height = aHeight;
    f.Charset = aCharset;
    f.Style = aStyle;
    f.Color = aColor;
    return f;
}

// The manager the form's panel names, dmKvTorvelMain.RQWM, found by the module's name.
TRQWLangManager* FindLangManager() {
    if (!vcl::Screen) return nullptr;
    for (int i = 0; i < vcl::Screen->DataModuleCount(); ++i) {
        vcl::TDataModule* module = vcl::Screen->DataModules(i);
        if (vcl::SameName(module->Name(), L"dmKvTorvelMain"))
            return dynamic_cast<TRQWLangManager*>(module->FindComponent(L"RQWM"));
    }
    return nullptr;
}

}  // namespace

TfKvTorvelAbout::TfKvTorvelAbout(vcl::TComponent* AOwner) : TVsAutoScalingForm(AOwner) { LoadFormData(); }

TfKvTorvelAbout::~TfKvTorvelAbout() {
    if (fKvTorvelAbout == this) fKvTorvelAbout = nullptr;
}

void TfKvTorvelAbout::LoadFormData() {
    using namespace vcl;
    TComponentLoader loader(this);
    SetName(L"fKvTorvelAbout");
    SetBorderStyle(bsDialog);
    SetCaption(L"O wtyczce");
    // The client size is the window's less its frame, which only the window knows.
    Handle();
    SetClientSize(431, 170);
    SetColor(clBtnFace);
    SetPixelsPerInch(96);
    SetFont(SegoeUI(-10, EASTEUROPE_CHARSET));
    OnShow = rtl::MakeMethod<&TfKvTorvelAbout::FormShow>(this);
    OnCloseQuery = rtl::MakeMethod<&TfKvTorvelAbout::FormCloseQuery>(this);

    // Each component is owned by the form, entered for loading, named and placed on its parent.
    auto make = [&]<typename T>(T*& aField, const wchar_t* aName, TPlace aPlace, TWinControl* aParent) {
        aField = new T(this);
        loader.Add(aField);
        aField->SetName(aName);
        aField->SetBounds(aPlace.Left, aPlace.Top, aPlace.Width, aPlace.Height);
        aField->SetParent(aParent);
        return aField;
    };
    // What the language-aware controls share: the panel, and their own font unless said otherwise.
    auto aware = [&](auto*& aField, const wchar_t* aName, TPlace aPlace) {
        make(aField, aName, aPlace, RQW);
        aField->SetWindow(RQW);
        aField->SetFont(SegoeUI(-10));
        return aField;
    };
    auto label = [&](TRQWLabel*& aField, const wchar_t* aName, TPlace aPlace, const wchar_t* aCaption,
                     int32_t aCaptionId = -1, const wchar_t* aSuffix = L"") {
        aware(aField, aName, aPlace);
        aField->SetTransparent(true);
        aField->SetCaption(aCaption);
        aField->SetCaptionId(aCaptionId);
        aField->SetCaptionSuffix(aSuffix);
        return aField;
    };

    make(RQW, L"RQW", {0, 0, 431, 170}, this);
    RQW->SetAlign(alClient);
    RQW->SetBevelInner(bvNone);
    RQW->SetBevelOuter(bvNone);
    RQW->SetState(sBrowse);
    RQW->SetTabOrder(0);
    RQW->SetRQWMain(FindLangManager());
    RQW->OnUpdateLanguage = rtl::MakeMethod<&TfKvTorvelAbout::RQWUpdateLanguage>(this);

    make(Bevel2, L"Bevel2", {5, 129, 421, 2}, RQW);
    Bevel2->SetShape(bsTopLine);
    Bevel2->SetAnchors(akLeft | akRight | akBottom);

    label(lName, L"lName", {125, 8, 296, 23}, L"Torvel");
    lName->SetAutoSize(false);
    lName->SetFont(SegoeUI(-19, DEFAULT_CHARSET, fsBold));

    label(lVersion, L"lVersion", {300, 32, 121, 13}, L"");
    lVersion->SetAlignment(taRightJustify);
    lVersion->SetAutoSize(false);

    make(Bevel1, L"Bevel1", {125, 48, 301, 2}, RQW);
    Bevel1->SetShape(bsTopLine);
    Bevel1->SetAnchors(akLeft | akTop | akRight);

    label(lAuthorsLabel, L"lAuthorsLabel", {125, 56, 32, 13}, L"Autor:", kAuthorsCaption, L":");
    label(lHolderLabel, L"lHolderLabel", {125, 74, 54, 13}, torvel_about::kHolderLabel, kHolderCaption, L":");
    label(lAuthors, L"lAuthors", {240, 56, 85, 13}, torvel_about::kAuthors)->SetShowAccelChar(false);
    label(lHolder, L"lHolder", {240, 74, 107, 13}, torvel_about::kHolder)->SetShowAccelChar(false);
    label(RQLabel1, L"RQLabel1", {125, 34, 117, 12}, L"Wtyczka dla programu KalVex", kHostLineCaption);
    RQLabel1->SetFont(SegoeUI(-9));

    make(iLogo, L"iLogo", {10, 12, 96, 57}, RQW);
    iLogo->SetCenter(true);
    {
        TVsPngImage logo;
        logo.LoadFromResourceName(reinterpret_cast<HINSTANCE>(&__ImageBase), torvel_about::kLogoResource);
        iLogo->Picture().SetGraphic(&logo);
    }

    aware(bOK, L"bOK", {345, 137, 76, 25});
    bOK->SetCaption(L"OK");
    bOK->SetCaptionId(kOkCaption);
    bOK->SetDefault(true);
    bOK->SetCancel(true);
    bOK->SetButtonType(btPushButton);
    bOK->SetModalResult(mrOk);
    bOK->SetAnchors(akRight | akBottom);
    bOK->SetTabOrder(0);
    bOK->OnClick = rtl::MakeMethod<&TfKvTorvelAbout::bOKClick>(this);

    aware(lWebPage, L"lWebPage", {10, 142, 94, 17});
    lWebPage->SetAlignment(taCenter);
    lWebPage->SetParentColor(true);
    lWebPage->SetFont(SegoeUI(-10, DEFAULT_CHARSET, fsUnderline, clBlue));
    lWebPage->SetPressedColor(clRed);
    lWebPage->SetLinkType(ltHTML);
    lWebPage->SetCaption(torvel_about::kWebPage);
    lWebPage->SetLink(torvel_about::kWebPage);
    lWebPage->SetTabOrder(1);

    // The panel's loading runs RQWUpdateLanguage, or raises when it has no manager.
    loader.Finish();
}

std::wstring TfKvTorvelAbout::Word(int32_t aId) const { return RQW->RQWMain()->GetCaption(aId); }

void TfKvTorvelAbout::SetVersionLine() {
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    GetProductVersion(GetModuleName(), major, minor, release, build);
    lVersion->SetCaption(rtl::Format(L"%s %d.%d.%d.%d%s",
                                     {Word(kVersionCaption), major, minor, release, build, std::wstring()}));
}

void TfKvTorvelAbout::bOKClick(rtl::TPersistent*) { Close(); }

void TfKvTorvelAbout::FormShow(rtl::TPersistent*) {
    SetVersionLine();
    VsApplicationInfo()->JustReadWindowRect(this, theRegRoot);
}

void TfKvTorvelAbout::FormCloseQuery(rtl::TPersistent*, bool&) { VsApplicationInfo()->SaveWindowRect(this, theRegRoot); }

void TfKvTorvelAbout::RQWUpdateLanguage(rtl::TPersistent*) {
    SetCaption(Word(kTitleCaption) + L"...");
    SetVersionLine();
}
