// The built plug-in, loaded and driven the way the host does it.
#include <gtest/gtest.h>

#include "Plugins/Torvel/uKvpPluginBase.h"
#include "host/HostObjects.h"
#include "host/PluginLibrary.h"
#include "platform/rtl/WideString.h"
#include "tests/support/TestPaths.h"

namespace {

using kvhost::TPluginLibrary;

// Loads the built plug-in through TPluginLibrary and drives it across the module boundary. The
// first test follows one plug-in from Initialize with a host object, through the identity queries,
// to Finalize. The second calls the exported entry directly with a null result variable and
// expects the error to come back as data. The last covers files that cannot serve as a plug-in.
TEST(PluginLibrary, LoadsThePluginAndReportsItsIdentity) {
    TPluginLibrary library(testsupport::PluginPath());
    auto script = std::make_shared<kvhost::THostScript>();
    rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(script, false));
    auto plugin = library.Initialize(L"Software\\KalVex", 1045, host.Get());
    ASSERT_TRUE(plugin);

    rtl::WideString name, title;
    uint64_t version = 0;
    int32_t api = 0;
    TKvpFeatures features = 0;
    EXPECT_EQ(plugin->GetName(name.Put()), S_OK);
    EXPECT_EQ(plugin->GetTitle(title.Put()), S_OK);
    EXPECT_EQ(plugin->GetVersion(&version), S_OK);
    EXPECT_EQ(plugin->GetApiVersion(&api), S_OK);
    EXPECT_EQ(plugin->GetFeatures(&features), S_OK);
    EXPECT_EQ(name.Str(), L"Torvel");
    EXPECT_FALSE(title.Str().empty());
    EXPECT_EQ(version, TKvpPluginBase::PackVersion(1, 0, 0, 1)) << "the file version of the module";
    EXPECT_EQ(api, 24);
    EXPECT_EQ(features, 0x0900);

    rtl::IntfPtr<IKalVex> held;
    EXPECT_EQ(plugin->GetKalVex(held.Put()), S_OK);
    EXPECT_EQ(held.Get(), host.Get());
    // The test's own reference goes before Finalize; host still keeps the object alive.
    held = nullptr;
    // Starts as a failure, so vprOK below must have been written by the call.
    TKvpResult r = vprFailed;
    EXPECT_EQ(plugin->Finalize(&r), S_OK);
    EXPECT_EQ(r, vprOK);
    EXPECT_EQ(plugin->GetKalVex(held.Put()), S_OK);
    EXPECT_FALSE(held) << "Finalize drops the host";
}

TEST(PluginLibrary, AFailingEntryReachesTheHostAsAnErrorNotACrash) {
    TPluginLibrary library(testsupport::PluginPath());
    // GetProcAddress returns a generic function pointer; the cast gives it the entry's real
    // signature.
    auto entry = reinterpret_cast<TKvpInitializeV2>(
        reinterpret_cast<void*>(GetProcAddress(library.Handle(), "KvpInitializeV2")));
    ASSERT_NE(entry, nullptr);
    // Without a variable for the plug-in the entry cannot go on.
    struct TCall {
        TKvpInitializeV2 Entry;
    } call{entry};
    kvhost::TEntryFailure failure;
    // The lambda captures nothing, so the entry travels through the void pointer to call.
    bool completed = kvhost::CallCatchingEntryError(
        [](void* c) { static_cast<TCall*>(c)->Entry(nullptr, L"", 0, nullptr); }, &call, failure);
    EXPECT_FALSE(completed);
    // The error is identified by its class name as text, not by a C++ type shared with the
    // plug-in.
    EXPECT_EQ(failure.ClassName, "EArgumentException");
    EXPECT_FALSE(failure.Message.empty());

    // The library is still usable afterwards.
    auto plugin = library.Initialize(L"", 1033, nullptr);
    EXPECT_TRUE(plugin);
}

TEST(PluginLibrary, RefusesWhatIsNotAPlugin) {
    const std::wstring missing = testsupport::BuildDir() + L"\\no-such-plugin.plg";
    try {
        TPluginLibrary library(missing);
        // Without this line a load that throws nothing would pass unnoticed.
        ADD_FAILURE() << "loaded a missing file";
    } catch (const kvhost::EPluginError& e) {
        EXPECT_NE(e.Message().find(missing), std::wstring::npos);
    }
    // A library without the entry.
    EXPECT_THROW(TPluginLibrary(L"version.dll"), kvhost::EPluginError);
}

}  // namespace
