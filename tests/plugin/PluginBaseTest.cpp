#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Plugins/Torvel/uKvpPluginBase.h"
#include "platform/rtl/WideString.h"
#include "tests/support/CrashCapture.h"
#include "tests/support/VtableCall.h"

using testsupport::CallSlot;

namespace {

class TFailingPlugin : public TKvpPluginBase {
public:
    TFailingPlugin() : TKvpPluginBase(L"Name", L"Title", 0x0900) {}

protected:
    TKvpResult DoAbout(uint32_t) override { throw rtl::Exception(L"about failed"); }
    std::wstring DoGetTitle() override { throw rtl::Exception(L"title failed"); }
    rtl::IntfPtr<IKalVex> DoGetKalVex() override { throw rtl::Exception(L"no host"); }
};

using PluginBaseTest = ::testing::Test;

TEST_F(PluginBaseTest, DefaultsAnswerThroughTheirSlots) {
    rtl::IntfPtr<IKvPlugin> p(new TFailingPlugin);
    int32_t api = 0;
    EXPECT_EQ(CallSlot(p.Get(), 1, &api), S_OK);
    EXPECT_EQ(api, 24);

    rtl::WideString name;
    EXPECT_EQ(CallSlot(p.Get(), 2, name.Put()), S_OK);
    EXPECT_EQ(name.Str(), L"Name");

    TKvpFeatures features = 0;
    EXPECT_EQ(CallSlot(p.Get(), 11, &features), S_OK);
    EXPECT_EQ(features, 0x0900);

    // Operations nobody overrides answer vprNotImplemented with status 0.
    TKvpResult r = vprOK;
    EXPECT_EQ(CallSlot(p.Get(), 27, 1u, 2u, &r), S_OK);  // Plot
    EXPECT_EQ(r, vprNotImplemented);
    r = vprOK;
    EXPECT_EQ(CallSlot(p.Get(), 30, 0u, stFile, static_cast<BSTR>(nullptr), static_cast<ISolution*>(nullptr), &r),
              S_OK);  // BatchSavePlot
    EXPECT_EQ(r, vprNotImplemented);

    IKvPlotterInfo* info = reinterpret_cast<IKvPlotterInfo*>(1);
    EXPECT_EQ(CallSlot(p.Get(), 12, &info), S_OK);
    EXPECT_EQ(info, nullptr);
}

TEST_F(PluginBaseTest, InitializeStoresWhatTheHostGaveAndFinalizeDropsTheHost) {
    rtl::IntfPtr<IKvPlugin> p(new TFailingPlugin);
    rtl::WideString root(L"Software\\Test");
    TKvpResult r = vprFailed;
    ASSERT_EQ(p->Initialize(root.Get(), 1045, nullptr, &r), S_OK);
    EXPECT_EQ(r, vprOK);
    rtl::WideString got;
    int32_t language = 0;
    EXPECT_EQ(p->GetRegRoot(got.Put()), S_OK);
    EXPECT_EQ(got.Str(), L"Software\\Test");
    EXPECT_EQ(p->GetLanguageId(&language), S_OK);
    EXPECT_EQ(language, 1045);
    EXPECT_EQ(p->SetLanguageId(1033), S_OK);
    EXPECT_EQ(p->GetLanguageId(&language), S_OK);
    EXPECT_EQ(language, 1033);
    EXPECT_EQ(p->Finalize(&r), S_OK);
    EXPECT_EQ(r, vprOK);
}

TEST_F(PluginBaseTest, ResultFormReportsTheExceptionAndAnswersVprException) {
    testsupport::CrashCapture crashes;
    rtl::IntfPtr<IKvPlugin> p(new TFailingPlugin);
    TKvpResult r = vprOK;
    EXPECT_EQ(p->About(0, &r), S_OK);
    EXPECT_EQ(r, vprException);
    ASSERT_EQ(crashes.reports.size(), 1u);
    EXPECT_EQ(crashes.reports[0].Message, L"about failed");
}

TEST_F(PluginBaseTest, AccessorFormAnswersEUnexpectedWithEmptyOutputs) {
    testsupport::CrashCapture crashes;
    rtl::IntfPtr<IKvPlugin> p(new TFailingPlugin);
    BSTR title = SysAllocString(L"stale");
    BSTR stale = title;
    EXPECT_EQ(p->GetTitle(&title), E_UNEXPECTED);
    EXPECT_EQ(title, nullptr);
    SysFreeString(stale);

    IKalVex* host = reinterpret_cast<IKalVex*>(1);
    EXPECT_EQ(p->GetKalVex(&host), E_UNEXPECTED);
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(crashes.reports.size(), 2u);

    // No place for the answer is a failure too, not a crash.
    EXPECT_EQ(p->GetName(nullptr), E_UNEXPECTED);
    EXPECT_EQ(p->GetApiVersion(nullptr), E_UNEXPECTED);
}

// Every result-form operation, overridden to note that it ran.
class TRecordingPlugin : public TKvpPluginBase {
public:
    TRecordingPlugin() : TKvpPluginBase(L"Name", L"Title", 0x0900) {}
    std::vector<std::string> ran;

protected:
    TKvpResult Ran(const char* aName) {
        ran.push_back(aName);
        return vprOK;
    }
    TKvpResult DoInitialize(const std::wstring&, int32_t, IKalVex*) override { return Ran("Initialize"); }
    TKvpResult DoFinalize() override { return Ran("Finalize"); }
    TKvpResult DoConfigure(uint32_t) override { return Ran("Configure"); }
    TKvpResult DoAbout(uint32_t) override { return Ran("About"); }
    TKvpResult DoLoadConfig(const std::wstring&, const std::wstring&) override { return Ran("LoadConfig"); }
    TKvpResult DoSaveConfig(const std::wstring&) override { return Ran("SaveConfig"); }
    TKvpResult DoBackupConfig(uint32_t) override { return Ran("BackupConfig"); }
    TKvpResult DoRestoreConfig(uint32_t, uint8_t) override { return Ran("RestoreConfig"); }
    TKvpResult DoEnumExtensions(TKvpExtensionType, IKvEnumExtensionsCallback*) override { return Ran("EnumExtensions"); }
    TKvpResult DoIsMyFile(uint32_t) override { return Ran("IsMyFile"); }
    TKvpResult DoLoadFile(uint32_t, uint32_t, IUnknown*, IUnknown*, IUnknown*, IUnknown*, IUnknown*, IUnknown*) override {
        return Ran("LoadFile");
    }
    TKvpResult DoSaveFile(uint32_t, uint32_t, uint32_t, uint32_t) override { return Ran("SaveFile"); }
    TKvpResult DoSaveResult(uint32_t, uint32_t, uint32_t) override { return Ran("SaveResult"); }
    TKvpResult DoBatchSaveResult(uint32_t, uint8_t, uint32_t, uint32_t) override { return Ran("BatchSaveResult"); }
    TKvpResult DoPlot(uint32_t, uint32_t) override { return Ran("Plot"); }
    TKvpResult DoBatchPlot(uint32_t, uint32_t) override { return Ran("BatchPlot"); }
    TKvpResult DoSavePlot(uint32_t, uint32_t, uint32_t) override { return Ran("SavePlot"); }
    TKvpResult DoBatchSavePlot(uint32_t, TKvpSaveTarget, const std::wstring&, ISolution*) override {
        return Ran("BatchSavePlot");
    }
};

using TOperation = std::pair<const char*, std::function<HRESULT(TKvpResult*)>>;

// Every result-form operation through its slot, with plain arguments, as a host calls it.
std::vector<TOperation> ResultOperations(IKvPlugin* aPlugin) {
    void* i = aPlugin;
    const BSTR text = nullptr;
    IUnknown* const intf = nullptr;
    return {
        {"Initialize", [=](TKvpResult* r) { return CallSlot(i, 13, text, int32_t(1033), (IKalVex*)nullptr, r); }},
        {"Finalize", [=](TKvpResult* r) { return CallSlot(i, 14, r); }},
        {"Configure", [=](TKvpResult* r) { return CallSlot(i, 15, 1u, r); }},
        {"About", [=](TKvpResult* r) { return CallSlot(i, 16, 0u, r); }},
        {"LoadConfig", [=](TKvpResult* r) { return CallSlot(i, 17, text, text, r); }},
        {"SaveConfig", [=](TKvpResult* r) { return CallSlot(i, 18, text, r); }},
        {"BackupConfig", [=](TKvpResult* r) { return CallSlot(i, 19, 1u, r); }},
        {"RestoreConfig", [=](TKvpResult* r) { return CallSlot(i, 20, 1u, uint8_t(2), r); }},
        {"EnumExtensions",
         [=](TKvpResult* r) { return CallSlot(i, 21, etExportResults, (IKvEnumExtensionsCallback*)nullptr, r); }},
        {"IsMyFile", [=](TKvpResult* r) { return CallSlot(i, 22, 1u, r); }},
        {"LoadFile",
         [=](TKvpResult* r) { return CallSlot(i, 23, 1u, 2u, intf, intf, intf, intf, intf, intf, r); }},
        {"SaveFile", [=](TKvpResult* r) { return CallSlot(i, 24, 1u, 2u, 3u, 4u, r); }},
        {"SaveResult", [=](TKvpResult* r) { return CallSlot(i, 25, 1u, 2u, 3u, r); }},
        {"BatchSaveResult", [=](TKvpResult* r) { return CallSlot(i, 26, 1u, uint8_t(2), 3u, 4u, r); }},
        {"Plot", [=](TKvpResult* r) { return CallSlot(i, 27, 1u, 2u, r); }},
        {"BatchPlot", [=](TKvpResult* r) { return CallSlot(i, 28, 1u, 2u, r); }},
        {"SavePlot", [=](TKvpResult* r) { return CallSlot(i, 29, 1u, 2u, 3u, r); }},
        {"BatchSavePlot", [=](TKvpResult* r) { return CallSlot(i, 30, 0u, stFile, text, (ISolution*)nullptr, r); }},
    };
}

// A host that passes no place for the result gets E_UNEXPECTED before anything is done.
TEST_F(PluginBaseTest, ResultFormWithoutAPlaceForTheResultDoesNotRun) {
    testsupport::CrashCapture crashes;
    auto* plugin = new TRecordingPlugin;
    rtl::IntfPtr<IKvPlugin> p(plugin);
    TKvpResult* none = nullptr;
    for (const auto& [name, call] : ResultOperations(p.Get())) {
        EXPECT_EQ(call(none), E_UNEXPECTED) << name;
        EXPECT_TRUE(plugin->ran.empty()) << name << " ran";
        // The same slot with a place for the result reaches the operation: the table calls what it names.
        TKvpResult r = vprFailed;
        EXPECT_EQ(call(&r), S_OK) << name;
        EXPECT_EQ(r, vprOK) << name;
        EXPECT_EQ(plugin->ran, std::vector<std::string>{name}) << name;
        plugin->ran.clear();
    }
    EXPECT_TRUE(crashes.reports.empty());
}

// A plug-in that overrides nothing: the host's values are kept, everything else is not implemented.
TEST_F(PluginBaseTest, WhatAPluginDoesNotOverrideAnswersNotImplemented) {
    class TBarePlugin : public TKvpPluginBase {
    public:
        TBarePlugin() : TKvpPluginBase(L"Bare", L"Bare", 0) {}
    };
    testsupport::CrashCapture crashes;
    rtl::IntfPtr<IKvPlugin> p(new TBarePlugin);
    for (const auto& [name, call] : ResultOperations(p.Get())) {
        const std::string operation = name;
        TKvpResult r = vprFailed;
        EXPECT_EQ(call(&r), S_OK) << name;
        EXPECT_EQ(r, operation == "Initialize" || operation == "Finalize" ? vprOK : vprNotImplemented) << name;
    }
    EXPECT_TRUE(crashes.reports.empty());
}

TEST_F(PluginBaseTest, InterfaceArgumentsAreHeldOnlyForTheCall) {
    struct TCallback : rtl::TInterfacedObject, IKvEnumExtensionsCallback {
        RTL_IMPLEMENT_IUNKNOWN
        bool GetInterface(REFIID, void**) noexcept override { return false; }
        HRESULT STDMETHODCALLTYPE AddExtension(TKvpExtensionType, BSTR, BSTR) override { return S_OK; }
    };
    rtl::IntfPtr<IKvPlugin> p(new TFailingPlugin);
    auto* cb = new TCallback;
    rtl::IntfPtr<IKvEnumExtensionsCallback> held(cb);
    TKvpResult r = vprOK;
    EXPECT_EQ(p->EnumExtensions(etExportResults, cb, &r), S_OK);
    EXPECT_EQ(r, vprNotImplemented);
    EXPECT_EQ(cb->RefCount(), 1u);
    IUnknown* const any = cb;
    EXPECT_EQ(p->LoadFile(1, 2, any, any, any, any, any, any, &r), S_OK);
    EXPECT_EQ(r, vprNotImplemented);
    EXPECT_EQ(cb->RefCount(), 1u);
}

TEST_F(PluginBaseTest, PacksTheVersionAsFourSixteenBitNumbers) {
    EXPECT_EQ(TKvpPluginBase::PackVersion(1, 2, 3, 4), 0x0001000200030004ull);
    EXPECT_EQ(TKvpPluginBase::PackVersion(0xFFFF, 0, 0, 0xFFFF), 0xFFFF00000000FFFFull);
}

TEST_F(PluginBaseTest, AnswersQueryInterfaceForIUnknownAndTheNullIdentifier) {
    rtl::IntfPtr<IKvPlugin> p(new TFailingPlugin);
    for (const GUID& iid : {IID_IUnknown, GUID_NULL}) {
        void* out = nullptr;
        ASSERT_EQ(p->QueryInterface(iid, &out), S_OK);
        EXPECT_EQ(out, static_cast<void*>(p.Get()));
        static_cast<IUnknown*>(out)->Release();
    }
    void* out = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IKvPlotterInfo, &out), E_NOINTERFACE);
}

}  // namespace
