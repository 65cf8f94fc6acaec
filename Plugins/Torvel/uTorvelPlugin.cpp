#include "Plugins/Torvel/uTorvelPlugin.h"

#include <utility>

#include "Plugins/Torvel/uKvPlotterInfo.h"
#include "Plugins/Torvel/uTorvelAbout.h"
#include "Plugins/Torvel/uTorvelLangModule.h"
#include "platform/rtl/DelayedLibrary.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/WideString.h"
#include "platform/vcl/Forms.h"

namespace {

constexpr TKvpFeatures kTorvelFeatures = KvpFeature(feBatchSavePlotToFile) | KvpFeature(feAbout);
constexpr int32_t kTitleCaption = 22;

// Lengths are written with a decimal comma and nothing else: no grouping, no currency.
rtl::TFormatSettings LengthFormat() {
    rtl::TFormatSettings s;
    s.DecimalSeparator = 0;
    s.ThousandSeparator = 0;
    s.CurrencyString.clear();
    return s;
}

}  // namespace

TTorvelPlugin::TTorvelPlugin()
    : TKvpPluginBase(L"Torvel", L"Torvel", kTorvelFeatures), theFormatSettings(LengthFormat()) {
    TorvelLangModule = nullptr;
}

std::wstring TTorvelPlugin::Caption(int32_t aId) const {
    return TorvelLangModule ? TorvelLangModule->RQWM->GetCaption(aId) : std::wstring();
}

void TTorvelPlugin::SelectLanguage() {
    TRQWLangManager* manager = TorvelLangModule->RQWM;
    TRQWLanguages* languages = manager->Translations()->Languages();
    manager->SetCurrentLanguage(languages->LanguageById(static_cast<uint32_t>(theLanguageId)));
    if (!manager->CurrentLanguage()) manager->SetCurrentLanguage(languages->GetDefault());
    theTitle = manager->GetCaption(kTitleCaption);
}

TKvpResult TTorvelPlugin::DoInitialize(const std::wstring& aRegRoot, int32_t aLanguageId, IKalVex* aKalVex) {
    TKvpPluginBase::DoInitialize(aRegRoot, aLanguageId, aKalVex);
    theFormatSettings.DecimalSeparator = L',';
    if (!TorvelLangModule) TorvelLangModule = new TTorvelLangModule(vcl::Application);
    SelectLanguage();

    // What the table can do; everything not set here keeps the object's defaults.
    rtl::IntfPtr<IKvPlotterInfo> info(new TKvPlotterInfo);
    thePlotterInfo = info;
    rtl::OleCheck(info->SetMaterialKinds(SetOf(mk2D)), L"SetMaterialKinds");
    rtl::OleCheck(info->SetCanCrossCuts(1), L"SetCanCrossCuts");
    rtl::OleCheck(info->SetCanCutAnyShapes(0), L"SetCanCutAnyShapes");
    rtl::OleCheck(info->SetTwoDimensionMoves(1), L"SetTwoDimensionMoves");
    rtl::OleCheck(info->SetAxisX(adEast), L"SetAxisX");
    rtl::OleCheck(info->SetAxisY(adNorth), L"SetAxisY");
    rtl::OleCheck(info->SetDefaultRotation(0), L"SetDefaultRotation");
    rtl::OleCheck(info->SetDefaultMirror(SetOf(mVertical)), L"SetDefaultMirror");
    return vprOK;
}

TKvpResult TTorvelPlugin::DoFinalize() {
    thePlotterInfo = nullptr;
    // The host may unload the library after this call, and may make it from inside the About box's loop:
    // no window or timer of ours may outlive it, and the windows go while the words they show still exist.
    vcl::ReleaseWindows();
    delete std::exchange(TorvelLangModule, nullptr);
    // Freeing a library from DllMain runs under the loader lock: they go now, while the host still calls us.
    rtl::TDelayedLibrary::FreeAll();
    return TKvpPluginBase::DoFinalize();
}

void TTorvelPlugin::DoSetLanguageId(int32_t aLanguageId) {
    TKvpPluginBase::DoSetLanguageId(aLanguageId);
    // Before Initialize and after Finalize there is no language to select; the id is kept for later.
    if (TorvelLangModule) SelectLanguage();
}

TKvpResult TTorvelPlugin::DoLoadConfig(const std::wstring&, const std::wstring&) { return vprOK; }

TKvpResult TTorvelPlugin::DoSaveConfig(const std::wstring&) { return vprOK; }

TKvpResult TTorvelPlugin::DoEnumExtensions(TKvpExtensionType aType, IKvEnumExtensionsCallback* aEnumCb) {
    if (aType == etExportResults) {
        if (!TorvelLangModule) return vprNotInitialized;
        if (!aEnumCb) throw rtl::Exception(L"No callback for the extensions");
        rtl::WideString extension(L".xml");
        rtl::WideString title(Caption(kTitleCaption));
        rtl::OleCheck(aEnumCb->AddExtension(aType, extension.Get(), title.Get()), L"AddExtension");
    }
    return vprOK;
}

TKvpResult TTorvelPlugin::DoAbout(uint32_t aWindow) {
    // The host's loop may ask again while the box is up: a second box over the first would free the
    // first under its own modal loop when it ends.
    if (TfKvTorvelAbout* open = fKvTorvelAbout) {
        if (open->HandleAllocated()) SetForegroundWindow(open->Handle());
        return vprOK;
    }
    // Before Initialize and after Finalize the form has no words; nothing of it is made, not even a window.
    if (!TorvelLangModule) throw rtl::Exception(L"The plug-in is not initialized: the About box has no language");
    // The host's window owns the box and our message boxes while it is up, and no longer.
    vcl::TApplicationHandleScope owner(*vcl::Application, reinterpret_cast<HWND>(static_cast<uintptr_t>(aWindow)));
    fKvTorvelAbout = new TfKvTorvelAbout(vcl::Application);
    // A form freed under its loop (the host's Finalize from inside it) has emptied the variable itself.
    rtl::ScopeExit freeForm([] { delete fKvTorvelAbout; });
    fKvTorvelAbout->theRegRoot = theRegRoot;
    fKvTorvelAbout->ShowModal();
    return vprOK;
}

rtl::IntfPtr<IKvPlotterInfo> TTorvelPlugin::DoGetPlotterInfo() { return thePlotterInfo; }
