#pragma once
// The plug-in for the Torvel 618-KLR cutting table.
#include <string>

#include "Plugins/Torvel/uKvpPluginBase.h"
#include "platform/rtl/Format.h"

class TPlanBytes;

class TTorvelPlugin : public TKvpPluginBase {
public:
    TTorvelPlugin();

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
    // The table's XML document, written as the file's bytes (uPlanOutput.h).
    void BuildDocument(ISolution* aSolution, TPlanBytes& aOut);
    // One sheet block; raises on geometry the table cannot cut.
    void WriteSheet(ISolutionSheet* aSheet, int32_t aNumber, TPlanBytes& aOut);
    void WritePane(ISolutionSheet* aSheet, ISolutionFormat* aPane, TPlanBytes& aOut);
    void WriteWaste(ISolutionSheet* aSheet, ISolutionWaste* aWaste, TPlanBytes& aOut);
    void WriteCut(ISolutionCut* aCut, TPlanBytes& aOut);
    void WriteBox(ISolutionSheet* aSheet, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight, TPlanBytes& aOut);

    rtl::IntfPtr<IKvPlotterInfo> thePlotterInfo;
    rtl::TFormatSettings theFormatSettings;
};
