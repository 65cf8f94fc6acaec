#pragma once
// The plug-in for the Torvel 618-KLR cutting table.
#include <string>
#include <string_view>

#include "Plugins/Torvel/uKvpPluginBase.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

class TTorvelPlugin : public TKvpPluginBase {
public:
    TTorvelPlugin();

    // The table's XML document: appends every line of it to aLines.
    void BuildDocument(ISolution* aSolution, rtl::TStringList& aLines);
    // One sheet block; raises on geometry the table cannot cut.
    void WriteSheet(ISolutionSheet* aSheet, int32_t aNumber, rtl::TStringList& aLines);
    // Hundredths as the table reads them: "0.#" with a decimal comma, the value taken as unsigned.
    std::wstring FormatLength(int32_t aValue) const;
    static std::wstring XmlEscape(std::wstring_view aText);

protected:
    TKvpResult DoInitialize(const std::wstring& aRegRoot, int32_t aLanguageId, IKalVex* aKalVex) override;
    TKvpResult DoFinalize() override;
    void DoSetLanguageId(int32_t aLanguageId) override;
    TKvpResult DoLoadConfig(const std::wstring& aKey, const std::wstring& aVersion) override;
    TKvpResult DoSaveConfig(const std::wstring& aKey) override;
    TKvpResult DoEnumExtensions(TKvpExtensionType aType, IKvEnumExtensionsCallback* aEnumCb) override;
    rtl::IntfPtr<IKvPlotterInfo> DoGetPlotterInfo() override;
    TKvpResult DoBatchSavePlot(uint32_t aWindow, TKvpSaveTarget aSaveTarget, const std::wstring& aPath,
                               ISolution* aSolution) override;

private:
    void SelectLanguage();
    // The caption in the current language; empty when there is none.
    std::wstring Caption(int32_t aId) const;
    void WritePane(ISolutionSheet* aSheet, ISolutionFormat* aPane, rtl::TStringList& aLines);
    void WriteWaste(ISolutionSheet* aSheet, ISolutionWaste* aWaste, rtl::TStringList& aLines);
    void WriteCut(ISolutionCut* aCut, rtl::TStringList& aLines);
    void WriteBox(ISolutionSheet* aSheet, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight,
                  rtl::TStringList& aLines);

    rtl::IntfPtr<IKvPlotterInfo> thePlotterInfo;
    rtl::TFormatSettings theFormatSettings;
};
