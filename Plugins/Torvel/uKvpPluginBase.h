#pragma once
// The base of every plug-in: keeps what each plug-in has, implements IKvPlugin, and maps each
// interface operation onto a virtual Do... operation run inside an exception guard, so that no
// exception reaches the host.
#include <cstdint>
#include <string>

#include "Plugins/Torvel/uIKvPlugin.h"
#include "platform/rtl/Interfaced.h"

class TKvpPluginBase : public rtl::TInterfacedObject, public IKvPlugin {
public:
    TKvpPluginBase(std::wstring aName, std::wstring aTitle, TKvpFeatures aFeatures);
    ~TKvpPluginBase() override = default;

    RTL_IMPLEMENT_IUNKNOWN

    // Packs a module version: major in bits 63-48, minor 47-32, release 31-16, build 15-0.
    static constexpr uint64_t PackVersion(uint16_t aMajor, uint16_t aMinor, uint16_t aRelease, uint16_t aBuild) {
        return (uint64_t(aMajor) << 48) | (uint64_t(aMinor) << 32) | (uint64_t(aRelease) << 16) | aBuild;
    }

    // IKvPlugin
    HRESULT STDMETHODCALLTYPE GetApiVersion(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* aResult) override;
    HRESULT STDMETHODCALLTYPE GetVersion(uint64_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetTitle(BSTR* aResult) override;
    HRESULT STDMETHODCALLTYPE GetRegRoot(BSTR* aResult) override;
    HRESULT STDMETHODCALLTYPE GetLanguageId(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE SetLanguageId(int32_t aLanguageId) override;
    HRESULT STDMETHODCALLTYPE GetScale(float* aResult) override;
    HRESULT STDMETHODCALLTYPE SetScale(float aScale) override;
    HRESULT STDMETHODCALLTYPE GetKalVex(IKalVex** aResult) override;
    HRESULT STDMETHODCALLTYPE GetFeatures(TKvpFeatures* aResult) override;
    HRESULT STDMETHODCALLTYPE GetPlotterInfo(IKvPlotterInfo** aResult) override;
    HRESULT STDMETHODCALLTYPE Initialize(BSTR aRegRoot, int32_t aLanguageId, IKalVex* aKalVex,
                                         TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE Finalize(TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE Configure(uint32_t aArg, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE About(uint32_t aWindow, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE LoadConfig(BSTR aKey, BSTR aVersion, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE SaveConfig(BSTR aKey, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE BackupConfig(uint32_t aArg, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE RestoreConfig(uint32_t aArg1, uint8_t aArg2, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE EnumExtensions(TKvpExtensionType aType, IKvEnumExtensionsCallback* aEnumCb,
                                             TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE IsMyFile(uint32_t aArg, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE LoadFile(uint32_t aArg1, uint32_t aArg2, IUnknown* aIntf1, IUnknown* aIntf2,
                                       IUnknown* aIntf3, IUnknown* aIntf4, IUnknown* aIntf5, IUnknown* aIntf6,
                                       TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE SaveFile(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, uint32_t aArg4,
                                       TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE SaveResult(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE BatchSaveResult(uint32_t aArg1, uint8_t aArg2, uint32_t aArg3, uint32_t aArg4,
                                              TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE Plot(uint32_t aArg1, uint32_t aArg2, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE BatchPlot(uint32_t aArg1, uint32_t aArg2, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE SavePlot(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, TKvpResult* aResult) override;
    HRESULT STDMETHODCALLTYPE BatchSavePlot(uint32_t aWindow, TKvpSaveTarget aSaveTarget, BSTR aPath,
                                            ISolution* aSolution, TKvpResult* aResult) override;

protected:
    virtual TKvpResult DoInitialize(const std::wstring& aRegRoot, int32_t aLanguageId, IKalVex* aKalVex);
    virtual TKvpResult DoFinalize();
    virtual std::wstring DoGetName();
    virtual uint64_t DoGetVersion();
    virtual int32_t DoGetApiVersion();
    virtual std::wstring DoGetTitle();
    virtual std::wstring DoGetRegRoot();
    virtual int32_t DoGetLanguageId();
    virtual void DoSetLanguageId(int32_t aLanguageId);
    virtual float DoGetScale();
    virtual void DoSetScale(float aScale);
    virtual rtl::IntfPtr<IKalVex> DoGetKalVex();
    virtual TKvpFeatures DoGetFeatures();
    virtual rtl::IntfPtr<IKvPlotterInfo> DoGetPlotterInfo();
    virtual TKvpResult DoConfigure(uint32_t aArg);
    virtual TKvpResult DoAbout(uint32_t aWindow);
    virtual TKvpResult DoLoadConfig(const std::wstring& aKey, const std::wstring& aVersion);
    virtual TKvpResult DoSaveConfig(const std::wstring& aKey);
    virtual TKvpResult DoBackupConfig(uint32_t aArg);
    virtual TKvpResult DoRestoreConfig(uint32_t aArg1, uint8_t aArg2);
    virtual TKvpResult DoEnumExtensions(TKvpExtensionType aType, IKvEnumExtensionsCallback* aEnumCb);
    virtual TKvpResult DoIsMyFile(uint32_t aArg);
    virtual TKvpResult DoLoadFile(uint32_t aArg1, uint32_t aArg2, IUnknown* aIntf1, IUnknown* aIntf2,
                                  IUnknown* aIntf3, IUnknown* aIntf4, IUnknown* aIntf5, IUnknown* aIntf6);
    virtual TKvpResult DoSaveFile(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, uint32_t aArg4);
    virtual TKvpResult DoSaveResult(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3);
    virtual TKvpResult DoBatchSaveResult(uint32_t aArg1, uint8_t aArg2, uint32_t aArg3, uint32_t aArg4);
    virtual TKvpResult DoPlot(uint32_t aArg1, uint32_t aArg2);
    virtual TKvpResult DoBatchPlot(uint32_t aArg1, uint32_t aArg2);
    virtual TKvpResult DoSavePlot(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3);
    virtual TKvpResult DoBatchSavePlot(uint32_t aWindow, TKvpSaveTarget aSaveTarget, const std::wstring& aPath,
                                       ISolution* aSolution);

    bool GetInterface(REFIID iid, void** out) noexcept override;

    std::wstring theRegRoot;
    int32_t theLanguageId = 0;
    uint64_t theVersion = 0;
    rtl::IntfPtr<IKalVex> theKalVex;
    std::wstring theName;
    std::wstring theTitle;
    TKvpFeatures theFeatures = 0;
};
