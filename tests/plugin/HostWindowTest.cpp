// The host's window belongs to the plug-in for the call that names it: after a batch save the
// application's window is what it was before, so no later box belongs to a window the host may have
// closed since.
#include <gtest/gtest.h>

#include <windows.h>

#include "Plugins/Torvel/uTorvelPlugin.h"
#include "host/HostObjects.h"
#include "host/PlanFile.h"
#include "platform/rtl/WideString.h"
#include "platform/vcl/Forms.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

TEST(HostWindowTest, ABatchSaveGivesTheApplicationsWindowBack) {
    rtl::IntfPtr<IKvPlugin> plugin(new TTorvelPlugin);
    TKvpResult r = vprFailed;
    testsupport::TestRegistryKey root;
    auto script = std::make_shared<kvhost::THostScript>();
    rtl::IntfPtr<IKalVex> kalvex(new kvhost::TKalVex(script, false));
    ASSERT_EQ(plugin->Initialize(rtl::WideString(root.Path()).Get(), 1033, kalvex.Get(), &r), S_OK);
    ASSERT_EQ(r, vprOK);
    const HWND host = CreateWindowW(L"STATIC", L"Host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HWND before = vcl::Application->Handle();
    rtl::IntfPtr<ISolution> solution(new kvhost::TSolution(script, kvhost::ParsePlan(R"({"sheets": []})", L"plan")));
    testsupport::TempDir dir;
    rtl::WideString path(dir.File(L"plan.xml"));
    EXPECT_EQ(plugin->BatchSavePlot(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host)), stFile, path.Get(),
                                    solution.Get(), &r),
              S_OK);
    EXPECT_EQ(r, vprOK);
    EXPECT_EQ(vcl::Application->Handle(), before);
    plugin->Finalize(&r);
    DestroyWindow(host);
}

}  // namespace
