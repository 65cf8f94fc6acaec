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
    // Shows the About box modally, owned by aWindow; a call while it is up brings it forward instead.
    TKvpResult DoAbout(uint32_t aWindow) override;
    rtl::IntfPtr<IKvPlotterInfo> DoGetPlotterInfo() override;
    TKvpResult DoBatchSavePlot(uint32_t aWindow, TKvpSaveTarget aSaveTarget, const std::wstring& aPath,
                               ISolution* aSolution) override;

private:
    void SelectLanguage();
    // The caption in the current language; empty when there is none.
    std::wstring Caption(int32_t aId) const;
    // One writer for both outputs: the string list's lines and the file's bytes (uPlanOutput.h).
    template <typename TOutput>
    void WriteDocument(ISolution* aSolution, TOutput& aOut);
    template <typename TOutput>
    void WriteSheetTo(ISolutionSheet* aSheet, int32_t aNumber, TOutput& aOut);
    template <typename TOutput>
    void WritePane(ISolutionSheet* aSheet, ISolutionFormat* aPane, TOutput& aOut);
    template <typename TOutput>
    void WriteWaste(ISolutionSheet* aSheet, ISolutionWaste* aWaste, TOutput& aOut);
    template <typename TOutput>
    void WriteCut(ISolutionCut* aCut, TOutput& aOut);
    template <typename TOutput>
    void WriteBox(ISolutionSheet* aSheet, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight, TOutput& aOut);

    rtl::IntfPtr<IKvPlotterInfo> thePlotterInfo;
    rtl::TFormatSettings theFormatSettings;
};
