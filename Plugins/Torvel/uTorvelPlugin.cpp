#include "Plugins/Torvel/uTorvelPlugin.h"

#include "Plugins/Torvel/uKvPlotterInfo.h"

namespace {

constexpr TKvpFeatures kTorvelFeatures = KvpFeature(feBatchSavePlotToFile) | KvpFeature(feAbout);

rtl::TFormatSettings LengthFormat() {
    rtl::TFormatSettings s;
    s.DecimalSeparator = 0;
    s.ThousandSeparator = 0;
    s.CurrencyString.clear();
    return s;
}

}  // namespace

TTorvelPlugin::TTorvelPlugin() : TKvpPluginBase(L"Torvel", L"Torvel", kTorvelFeatures), theFormatSettings(LengthFormat()) {}

TKvpResult TTorvelPlugin::DoInitialize(const std::wstring& aRegRoot, int32_t aLanguageId, IKalVex* aKalVex) {
    TKvpPluginBase::DoInitialize(aRegRoot, aLanguageId, aKalVex);
    theFormatSettings.DecimalSeparator = L',';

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
    return TKvpPluginBase::DoFinalize();
}

rtl::IntfPtr<IKvPlotterInfo> TTorvelPlugin::DoGetPlotterInfo() { return thePlotterInfo; }
