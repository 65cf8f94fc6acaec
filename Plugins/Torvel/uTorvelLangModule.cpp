#include "Plugins/Torvel/uTorvelLangModule.h"

#include "foundation/uVsModule.h"
#include "localisation/language/uMadExceptRQW.h"
#include "platform/rtl/BoolWords.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Method.h"

TTorvelLangModule* TorvelLangModule = nullptr;

namespace {
constexpr int32_t kTrueWordId = 425;
constexpr int32_t kFalseWordId = 426;
}  // namespace

TTorvelLangModule::TTorvelLangModule(vcl::TComponent* AOwner) : vcl::TDataModule(AOwner) {
    vcl::TComponentLoader loader(this);
    SetName(L"dmKvTorvelMain");
    // Owned by the module from here on, so a failure below frees it with the module.
    RQWM = new TRQWLangManager(this);
    loader.Add(RQWM);
    RQWM->SetName(L"RQWM");
    RQWM->SetStateNamesLangData(L"-1;-1;-1;-1;-1");
    RQWM->SetCharset(1);
    RQWM->UserProfile()->SetGroup(ugGuest);
    RQWM->OnUpdateLanguage = rtl::MakeMethod<&TTorvelLangModule::RQWMUpdateLanguage>(this);
    RQWM->OnLangFileNeeded = rtl::MakeMethod<&TTorvelLangModule::RQWMLangFileNeeded>(this);
    loader.Finish();
}

void TTorvelLangModule::RQWMLangFileNeeded(rtl::TPersistent*) {
    SetMadExceptLangManager(RQWM);
    // Beside the plug-in library itself: the host's working folder is nothing of ours.
    RQWM->SetLanguageFile(rtl::ExtractFilePath(GetModuleName()) + L"Torvel.mld");
}

void TTorvelLangModule::RQWMUpdateLanguage(rtl::TPersistent*) {
    rtl::TrueBoolStrs().assign(1, RQWM->GetCaption(kTrueWordId));
    rtl::FalseBoolStrs().assign(1, RQWM->GetCaption(kFalseWordId));
    UpdateMadExceptTexts();
}
