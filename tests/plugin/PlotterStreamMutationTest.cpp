// Plotter-information streams of every layout, damaged: cut at every length and each byte flipped, and read
// with versions no file has. A read takes its layout's values or ends in a read error, and the heaps stay
// sound after each.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Plugins/Torvel/uKvPlotterInfo.h"
#include "foundation/uVsStreamHelper.h"
#include "platform/rtl/Classes.h"
#include "tests/support/HeapCheck.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Layout {
    int32_t version;
    int64_t size;  // the bytes the version reads
};

void Load(int32_t aVersion, const Bytes& aBytes, rtl::TMemoryStream& aStream) {
    aStream.Clear();
    if (!aBytes.empty()) aStream.WriteBuffer(aBytes.data(), static_cast<int32_t>(aBytes.size()));
    aStream.SetPosition(0);
    rtl::IntfPtr<IKvPlotterInfo> info(new TKvPlotterInfo);
    TKvPlotterInfo::LoadFromStream(aVersion, &aStream, info.Get());
}

class PlotterStreamMutation : public ::testing::TestWithParam<Layout> {};

TEST_P(PlotterStreamMutation, ReadsItsLayoutOrEndsInAReadError) {
    const Layout& layout = GetParam();
    Bytes file(static_cast<size_t>(layout.size));
    for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 37 + 11);
    rtl::TMemoryStream stream;
    for (size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        EXPECT_THROW(Load(layout.version, Bytes(file.begin(), file.begin() + long(n)), stream), EVsStreamHelper);
        ASSERT_TRUE(testsupport::HeapsValid());
    }
    for (size_t at = 0; at < file.size(); ++at) {
        for (uint8_t mask : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
            SCOPED_TRACE("flip " + std::to_string(mask) + " at " + std::to_string(at));
            Bytes flipped = file;
            flipped[at] ^= mask;
            EXPECT_NO_THROW(Load(layout.version, flipped, stream));
            EXPECT_EQ(stream.Position(), layout.size);
            ASSERT_TRUE(testsupport::HeapsValid());
        }
    }
}

// The versions at which the layout changed, the ones between them, and versions no file carries.
INSTANTIATE_TEST_SUITE_P(Layouts, PlotterStreamMutation,
                         ::testing::Values(Layout{INT_MIN, 58}, Layout{0, 58}, Layout{6, 58}, Layout{7, 66},
                                           Layout{24, 74}, Layout{42, 75}, Layout{45, 71}, Layout{48, 75},
                                           Layout{58, 79}, Layout{INT_MAX, 79}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             std::string name = info.param.version < 0 ? "Negative" : "V";
                             if (info.param.version >= 0) name += std::to_string(info.param.version);
                             return name;
                         });

}  // namespace
