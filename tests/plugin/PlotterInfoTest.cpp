#include <gtest/gtest.h>

#include "Plugins/Torvel/uKvPlotterInfo.h"
#include "Plugins/Torvel/uTorvelPlugin.h"
#include "tests/plugin/PlotterValues.h"
#include "tests/support/VtableCall.h"

namespace {


const std::vector<int64_t> kDefaults = {0, 6, 2, 3, 133, 100, 0, 1, 1, 0, 120000, 0, 0,
                                        0, 1, 2, 5, 5, 5, 5, 0, 10, 10, 5, 0, 0};

TEST(PlotterInfo, StartsWithTheDefaults) {
    rtl::IntfPtr<IKvPlotterInfo> info(new TKvPlotterInfo);
    EXPECT_EQ(PlotterValues(info.Get()), kDefaults);
}

TEST(PlotterInfo, GettersAndSettersSitInFieldOrderThenAssign) {
    rtl::IntfPtr<IKvPlotterInfo> info(new TKvPlotterInfo);
    // Pair n: getter in slot 2n-1, setter in slot 2n. A one-byte field keeps the low byte.
    EXPECT_EQ(testsupport::CallSlot(info.Get(), 2 * 4, 0x1200u | adWest), S_OK);  // SetAxisY
    EXPECT_EQ(testsupport::CallSlot(info.Get(), 2 * 22, 77u), S_OK);              // SetBridgeSize
    uint32_t mirror = 0xFFFFFFFF;
    EXPECT_EQ(testsupport::CallSlot(info.Get(), 2 * 26 - 1, &mirror), S_OK);      // GetDefaultMirror
    EXPECT_EQ(mirror, 0xFFFFFF00u) << "a one-byte getter writes one byte";
    auto v = PlotterValues(info.Get());
    EXPECT_EQ(v[3], adWest);
    EXPECT_EQ(v[21], 77);

    rtl::IntfPtr<IKvPlotterInfo> copy(new TKvPlotterInfo);
    EXPECT_EQ(testsupport::CallSlot(copy.Get(), 53, info.Get()), S_OK);  // Assign
    EXPECT_EQ(PlotterValues(copy.Get()), v);
    void* out = nullptr;
    EXPECT_EQ(info->QueryInterface(IID_IKvPlotterInfo, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
}

// A source whose n-th getter fails.
class TFailingSource : public TKvPlotterInfo {
public:
    explicit TFailingSource(int aFailAt) : failAt_(aFailAt) {
        SetPlotterType(ptCNC), SetMaterialKinds(1), SetAxisX(adWest), SetAxisY(adNorth), SetSizeX(1), SetSizeY(2);
        SetCanCrossCuts(1);
    }
    HRESULT STDMETHODCALLTYPE GetSizeY(uint32_t* aValue) override {
        return failAt_ == 6 ? E_FAIL : TKvPlotterInfo::GetSizeY(aValue);
    }

private:
    int failAt_;
};

TEST(PlotterInfo, AssignStopsAtAFailingGetterKeepingWhatItCopied) {
    rtl::IntfPtr<IKvPlotterInfo> source(new TFailingSource(6));
    rtl::IntfPtr<IKvPlotterInfo> target(new TKvPlotterInfo);
    EXPECT_EQ(target->Assign(source.Get()), E_UNEXPECTED);
    auto v = PlotterValues(target.Get());
    auto expected = kDefaults;
    expected[0] = ptCNC, expected[1] = 1, expected[2] = adWest, expected[3] = adNorth, expected[4] = 1;
    EXPECT_EQ(v, expected);
    EXPECT_EQ(target->Assign(nullptr), E_UNEXPECTED);
}

TEST(PlotterInfo, CopyTakesEveryFieldOrRaises) {
    rtl::IntfPtr<IKvPlotterInfo> source(new TFailingSource(0));
    rtl::IntfPtr<IKvPlotterInfo> copy(TKvPlotterInfo::Copy(source.Get()));
    EXPECT_EQ(PlotterValues(copy.Get()), PlotterValues(source.Get()));
    rtl::IntfPtr<IKvPlotterInfo> failing(new TFailingSource(6));
    EXPECT_THROW(TKvPlotterInfo::Copy(failing.Get()), rtl::EOleSysError);
}

TEST(PlotterInfo, ThePluginDescribesTheTable) {
    rtl::IntfPtr<IKvPlugin> plugin(new TTorvelPlugin);
    rtl::IntfPtr<IKvPlotterInfo> none;
    EXPECT_EQ(plugin->GetPlotterInfo(none.Put()), S_OK);
    EXPECT_FALSE(none) << "no plotter information before Initialize";

    TKvpResult r = vprFailed;
    ASSERT_EQ(plugin->Initialize(nullptr, 1045, nullptr, &r), S_OK);
    ASSERT_EQ(r, vprOK);
    rtl::IntfPtr<IKvPlotterInfo> info;
    ASSERT_EQ(plugin->GetPlotterInfo(info.Put()), S_OK);
    ASSERT_TRUE(info);
    auto expected = kDefaults;
    expected[1] = 4;        // {mk2D}
    expected[3] = adNorth;  // axis Y
    expected[6] = 1;        // cross cuts
    expected[8] = 0;        // no arbitrary shapes
    expected[25] = 2;       // {mVertical}
    EXPECT_EQ(PlotterValues(info.Get()), expected);

    EXPECT_EQ(plugin->Finalize(&r), S_OK);
    rtl::IntfPtr<IKvPlotterInfo> after;
    EXPECT_EQ(plugin->GetPlotterInfo(after.Put()), S_OK);
    EXPECT_FALSE(after);
    EXPECT_EQ(info->SetSizeX(5), S_OK) << "the host's reference outlives Finalize";
}

}  // namespace
