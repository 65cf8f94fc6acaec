#pragma once
// The plug-in for the Torvel 618-KLR cutting table.
#include "Plugins/Torvel/uKvpPluginBase.h"
#include "platform/rtl/Format.h"

class TTorvelPlugin : public TKvpPluginBase {
public:
    TTorvelPlugin();

protected:
    TKvpResult DoInitialize(const std::wstring& aRegRoot, int32_t aLanguageId, IKalVex* aKalVex) override;
    TKvpResult DoFinalize() override;
    rtl::IntfPtr<IKvPlotterInfo> DoGetPlotterInfo() override;

private:
    rtl::IntfPtr<IKvPlotterInfo> thePlotterInfo;
    rtl::TFormatSettings theFormatSettings;
};
