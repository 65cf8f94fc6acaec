#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Plugins/Torvel/uKvPlotterInfo.h"
#include "foundation/uVsStreamHelper.h"
#include "tests/plugin/PlotterValues.h"

using Bytes = std::vector<uint8_t>;

namespace {


enum Field {
    fPlotterType, fMaterialKinds, fAxisX, fAxisY, fSizeX, fSizeY, fCanCrossCuts, fFullCutsOnly, fCanCutAnyShapes,
    fStripCuts, fMaxStripeWidth, fCutsDepthOn, fCutsDepth, fCutsDepthIncMargins, fTwoDimensionMoves,
    fPrefferedDirection, fMarginWest, fMarginNorth, fMarginEast, fMarginSouth, fBridgeMoveDirection, fBridgeSize,
    fHeadSize, fHeadKnifeSpace, fDefaultRotation, fDefaultMirror, fCount
};

// A table whose every value differs from its default.
rtl::IntfPtr<IKvPlotterInfo> Described() {
    rtl::IntfPtr<IKvPlotterInfo> info(new TKvPlotterInfo);
    info->SetPlotterType(ptCNC);
    info->SetMaterialKinds(1);
    info->SetAxisX(adWest);
    info->SetAxisY(adNorth);
    info->SetSizeX(0x11223344);
    info->SetSizeY(0xFFFFFFF0);
    info->SetCanCrossCuts(1);
    info->SetFullCutsOnly(0);
    info->SetCanCutAnyShapes(0);
    info->SetStripCuts(scByWidth);
    info->SetMaxStripeWidth(-3);
    info->SetCutsDepthOn(1);
    info->SetCutsDepth(700);
    info->SetCutsDepthIncMargins(1);
    info->SetTwoDimensionMoves(0);
    info->SetPrefferedDirection(mdAlongY);
    info->SetMarginWest(1);
    info->SetMarginNorth(2);
    info->SetMarginEast(3);
    info->SetMarginSouth(4);
    info->SetBridgeMoveDirection(mdAny);
    info->SetBridgeSize(11);
    info->SetHeadSize(12);
    info->SetHeadKnifeSpace(13);
    info->SetDefaultRotation(270);
    info->SetDefaultMirror(3);
    return info;
}

Bytes Saved(IKvPlotterInfo* aInfo) {
    rtl::TMemoryStream stream;
    TKvPlotterInfo::SaveToStream(&stream, aInfo);
    return stream.Bytes();
}

void Fill(rtl::TMemoryStream& stream, const Bytes& bytes) {
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.SetPosition(0);
}

}  // namespace

TEST(PlotterInfoStream, SaveWritesTheNewestLayout) {
    const Bytes expected = {
        0x01, 0, 0, 0,              // plotter type
        0x01,                       // material kinds
        0x00, 0, 0, 0,              // axis X
        0x01, 0, 0, 0,              // axis Y
        0x44, 0x33, 0x22, 0x11,     // size X
        0xF0, 0xFF, 0xFF, 0xFF,     // size Y
        1, 0,                       // cross cuts, full cuts only
        0x02,                       // strip cuts
        0xFD, 0xFF, 0xFF, 0xFF,     // maximum stripe width
        1,                          // cuts depth on
        0xBC, 0x02, 0, 0,           // cuts depth
        1, 0,                       // depth includes margins, two-dimension moves
        0x01, 0, 0, 0,              // preferred direction
        1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,  // margins west, north, east, south
        0x02, 0, 0, 0,              // bridge move direction
        11, 0, 0, 0, 12, 0, 0, 0, 13, 0, 0, 0,  // bridge, head, head-knife space
        0x0E, 0x01, 0, 0,           // default rotation
        0x03, 0, 0, 0,              // default mirror
    };
    ASSERT_EQ(expected.size(), 79u);
    EXPECT_EQ(Saved(Described().Get()), expected);

    rtl::IntfPtr<IKvPlotterInfo> fresh(new TKvPlotterInfo);
    const Bytes defaults = Saved(fresh.Get());
    ASSERT_EQ(defaults.size(), 79u);
    EXPECT_EQ(Bytes(defaults.begin(), defaults.begin() + 5), (Bytes{0, 0, 0, 0, 6}));
}

TEST(PlotterInfoStream, NewestLayoutRoundTripsExceptArbitraryShapes) {
    auto source = Described();
    rtl::TMemoryStream stream;
    Fill(stream, Saved(source.Get()));
    rtl::IntfPtr<IKvPlotterInfo> loaded(new TKvPlotterInfo);
    TKvPlotterInfo::LoadFromStream(58, &stream, loaded.Get());
    EXPECT_EQ(stream.Position(), 79);
    auto expected = PlotterValues(source.Get());
    expected[fCanCutAnyShapes] = 1;  // never stored: the fresh object's default stays
    EXPECT_EQ(PlotterValues(loaded.Get()), expected);
}

namespace {

struct VersionCase {
    int32_t version;
    int64_t consumed;
    std::vector<Field> kept;  // fields the version does not carry
};

class PlotterInfoVersionTest : public ::testing::TestWithParam<VersionCase> {};

const std::vector<Field> kCutOptions = {fFullCutsOnly, fStripCuts, fMaxStripeWidth, fCutsDepthOn, fCutsDepth,
                                        fCutsDepthIncMargins};

}  // namespace

// Every byte of the stream is 03, so each value read is 3 in a one-byte field and 0x03030303 in a wide one.
TEST_P(PlotterInfoVersionTest, ConsumesItsLayoutAndKeepsWhatItDoesNotCarry) {
    const VersionCase& c = GetParam();
    rtl::TMemoryStream stream;
    Fill(stream, Bytes(100, 0x03));
    rtl::IntfPtr<IKvPlotterInfo> info(new TKvPlotterInfo);
    info->SetDefaultRotation(90);
    info->SetDefaultMirror(1);
    const auto before = PlotterValues(info.Get());

    TKvPlotterInfo::LoadFromStream(c.version, &stream, info.Get());
    EXPECT_EQ(stream.Position(), c.consumed);

    const auto after = PlotterValues(info.Get());
    for (int f = 0; f < fCount; ++f) {
        bool kept = f == fCanCutAnyShapes;
        for (Field k : c.kept) kept = kept || k == f;
        int64_t expected;
        if (kept)
            expected = before[f];
        else if (c.version < 7 && (f == fDefaultRotation || f == fDefaultMirror))
            expected = 0;  // reset, not read
        else if (f == fStripCuts && c.version < 45)
            expected = scByLength;  // a Boolean in these versions
        else
            expected = (f == fSizeX || f == fSizeY || f == fMaxStripeWidth || f == fCutsDepth ||
                        (f >= fMarginWest && f <= fMarginSouth) || (f >= fBridgeSize && f <= fDefaultRotation))
                           ? 0x03030303
                           : 3;
        EXPECT_EQ(after[f], expected) << "field " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, PlotterInfoVersionTest,
    ::testing::Values(VersionCase{6, 58, {fMaterialKinds, fFullCutsOnly, fStripCuts, fMaxStripeWidth, fCutsDepthOn,
                                          fCutsDepth, fCutsDepthIncMargins}},
                      VersionCase{23, 66, {fMaterialKinds, fFullCutsOnly, fStripCuts, fMaxStripeWidth, fCutsDepthOn,
                                           fCutsDepth, fCutsDepthIncMargins}},
                      VersionCase{24, 74, {fMaterialKinds, fMaxStripeWidth}},
                      VersionCase{41, 74, {fMaterialKinds, fMaxStripeWidth}},
                      VersionCase{42, 75, {fMaxStripeWidth}}, VersionCase{44, 75, {fMaxStripeWidth}},
                      VersionCase{45, 71, {fMaxStripeWidth, fPrefferedDirection}},
                      VersionCase{46, 71, {fMaxStripeWidth, fPrefferedDirection}},
                      VersionCase{47, 71, {fMaxStripeWidth, fPrefferedDirection}},
                      VersionCase{48, 75, {fMaxStripeWidth}}, VersionCase{57, 75, {fMaxStripeWidth}},
                      VersionCase{58, 79, {}}),
    [](const auto& info) {
        std::string name = "V";
        name += std::to_string(info.param.version);
        return name;
    });

TEST(PlotterInfoStream, StripCutsBeforeTheByteLayoutAreABoolean) {
    struct {
        int32_t version;
        uint8_t stored;
        TStripCutting expected;
    } cases[] = {
        {44, 1, scByLength}, {44, 0, scByWidth}, {44, 2, scByLength}, {24, 0, scByWidth},
        {41, 1, scByLength}, {45, 0, scNone},    {45, 2, scByWidth},  {58, 1, scByLength},
    };
    for (const auto& c : cases) {
        Bytes bytes(79, 0);
        bytes[c.version >= 42 ? 23 : 22] = c.stored;  // after type, [material kinds,] axes, sizes and two flags
        rtl::TMemoryStream stream;
        Fill(stream, bytes);
        rtl::IntfPtr<IKvPlotterInfo> info(new TKvPlotterInfo);
        TKvPlotterInfo::LoadFromStream(c.version, &stream, info.Get());
        TStripCutting strip = scNone;
        info->GetStripCuts(&strip);
        EXPECT_EQ(strip, c.expected) << "version " << c.version << ", byte " << int(c.stored);
    }
}

TEST(PlotterInfoStream, AStreamEndingInTheMarginsRaisesAfterSettingWhatCameBefore) {
    auto source = Described();
    Bytes bytes = Saved(source.Get());
    bytes.resize(45);  // margin west (offset 39) is whole, margin north is cut
    rtl::TMemoryStream stream;
    Fill(stream, bytes);
    rtl::IntfPtr<IKvPlotterInfo> loaded(new TKvPlotterInfo);
    const auto defaults = PlotterValues(loaded.Get());
    try {
        TKvPlotterInfo::LoadFromStream(58, &stream, loaded.Get());
        FAIL() << "no exception";
    } catch (const EVsStreamHelper& e) {
        EXPECT_EQ(e.Message(), L"Error reading file!");
    }
    const auto expected = PlotterValues(source.Get());
    const auto after = PlotterValues(loaded.Get());
    for (int f = 0; f < fCount; ++f) {
        if (f == fCanCutAnyShapes) continue;
        EXPECT_EQ(after[f], f <= fMarginWest ? expected[f] : defaults[f]) << "field " << f;
    }
}

namespace {

// Fails the getter and the setter of the maximum stripe width, as a host's object might.
class TFailingStripeWidth : public TKvPlotterInfo {
public:
    HRESULT STDMETHODCALLTYPE GetMaxStripeWidth(int32_t*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetMaxStripeWidth(int32_t) override { return E_FAIL; }
};

}  // namespace

TEST(PlotterInfoStream, AFailingGetterRaisesAndKeepsWhatWasWritten) {
    rtl::IntfPtr<IKvPlotterInfo> failing(new TFailingStripeWidth);
    failing->SetPlotterType(ptCNC);
    rtl::TMemoryStream stream;
    EXPECT_THROW(TKvPlotterInfo::SaveToStream(&stream, failing.Get()), rtl::EOleSysError);
    // Type, kinds, axes, sizes and the three cut flags before the stripe width.
    ASSERT_EQ(stream.Size(), 24);
    EXPECT_EQ(stream.Bytes()[0], ptCNC);
}

TEST(PlotterInfoStream, AFailingSetterRaisesAfterTheEarlierValues) {
    rtl::TMemoryStream stream;
    Fill(stream, Saved(Described().Get()));
    rtl::IntfPtr<IKvPlotterInfo> failing(new TFailingStripeWidth);
    EXPECT_THROW(TKvPlotterInfo::LoadFromStream(58, &stream, failing.Get()), rtl::EOleSysError);
    EXPECT_EQ(stream.Position(), 28);  // the stripe width was read, then refused
    TStripCutting strip = scNone;
    failing->GetStripCuts(&strip);
    EXPECT_EQ(strip, scByWidth);
    KvBool depthOn = 1;
    failing->GetCutsDepthOn(&depthOn);
    EXPECT_EQ(depthOn, 0);  // after the failure: still the default

    // Version 57 carries no stripe width, so the refusing setter is never called.
    Bytes older = Saved(Described().Get());
    older.erase(older.begin() + 24, older.begin() + 28);
    rtl::TMemoryStream olderStream;
    Fill(olderStream, older);
    EXPECT_NO_THROW(TKvPlotterInfo::LoadFromStream(57, &olderStream, failing.Get()));
    EXPECT_EQ(olderStream.Position(), 75);
}

TEST(PlotterInfoStream, SaveAndLoadLeaveTheStreamWhereTheyStopped) {
    rtl::TMemoryStream stream;
    const Bytes lead = {0xAA, 0xBB, 0xCC};
    stream.Write(lead.data(), 3);
    TKvPlotterInfo::SaveToStream(&stream, Described().Get());
    TKvPlotterInfo::SaveToStream(&stream, Described().Get());
    EXPECT_EQ(stream.Size(), 3 + 2 * 79);

    stream.SetPosition(3);
    rtl::IntfPtr<IKvPlotterInfo> first(new TKvPlotterInfo), second(new TKvPlotterInfo);
    TKvPlotterInfo::LoadFromStream(58, &stream, first.Get());
    EXPECT_EQ(stream.Position(), 3 + 79);
    TKvPlotterInfo::LoadFromStream(58, &stream, second.Get());
    EXPECT_EQ(stream.Position(), 3 + 2 * 79);
    EXPECT_EQ(PlotterValues(first.Get()), PlotterValues(second.Get()));
}

namespace {

// Builds a stream value by value, as an older writer laid it out.
struct Layout {
    Bytes bytes;
    Layout& I32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Layout& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
};

// Loads aBytes with aVersion into a fresh object; the whole stream must be consumed.
std::vector<int64_t> Loaded(int32_t aVersion, const Bytes& aBytes) {
    rtl::TMemoryStream stream;
    Fill(stream, aBytes);
    rtl::IntfPtr<IKvPlotterInfo> info(new TKvPlotterInfo);
    info->SetDefaultRotation(180);
    info->SetDefaultMirror(3);
    TKvPlotterInfo::LoadFromStream(aVersion, &stream, info.Get());
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(aBytes.size())) << "version " << aVersion;
    return PlotterValues(info.Get());
}

}  // namespace

// Distinct values in every position pin the order of the older layouts, not only their lengths.
TEST(PlotterInfoStream, OlderLayoutsInTheirOwnOrder) {
    // Version 6: no material kinds, no cut options, no rotation or mirror.
    Layout v6;
    v6.I32(1).I32(adNorth).I32(adWest).I32(1001).I32(1002).U8(1).U8(0).I32(mdAlongY);
    v6.I32(11).I32(12).I32(13).I32(14).I32(mdAny).I32(21).I32(22).I32(23);
    ASSERT_EQ(v6.bytes.size(), 58u);
    EXPECT_EQ(Loaded(6, v6.bytes), (std::vector<int64_t>{1, 6, adNorth, adWest, 1001, 1002, 1, 1, 1, scNone, 120000,
                                                         0, 0, 0, 0, mdAlongY, 11, 12, 13, 14, mdAny, 21, 22, 23, 0,
                                                         0}));

    // Version 23: rotation and mirror follow the head-knife space.
    Layout v23 = v6;
    v23.I32(static_cast<uint32_t>(-90)).I32(2);
    EXPECT_EQ(Loaded(23, v23.bytes), (std::vector<int64_t>{1, 6, adNorth, adWest, 1001, 1002, 1, 1, 1, scNone, 120000,
                                                           0, 0, 0, 0, mdAlongY, 11, 12, 13, 14, mdAny, 21, 22, 23,
                                                           -90, 2}));

    // Version 44: material kinds after the type, the cut options after the cross cuts, strip cuts a Boolean.
    Layout v44;
    v44.I32(1).U8(2).I32(adNorth).I32(adWest).I32(1001).I32(1002).U8(1);
    v44.U8(0).U8(0).U8(1).I32(350).U8(1);  // full cuts, strip cuts, depth on, depth, includes margins
    v44.U8(0).I32(mdAlongY).I32(11).I32(12).I32(13).I32(14).I32(mdAny).I32(21).I32(22).I32(23).I32(90).I32(1);
    ASSERT_EQ(v44.bytes.size(), 75u);
    EXPECT_EQ(Loaded(44, v44.bytes), (std::vector<int64_t>{1, 2, adNorth, adWest, 1001, 1002, 1, 0, 1, scByWidth,
                                                           120000, 1, 350, 1, 0, mdAlongY, 11, 12, 13, 14, mdAny, 21,
                                                           22, 23, 90, 1}));

    // Version 47: strip cuts a byte, no preferred direction (the default stays).
    Layout v47;
    v47.I32(1).U8(2).I32(adNorth).I32(adWest).I32(1001).I32(1002).U8(1);
    v47.U8(0).U8(scNone).U8(1).I32(350).U8(1);
    v47.U8(0).I32(11).I32(12).I32(13).I32(14).I32(mdAny).I32(21).I32(22).I32(23).I32(90).I32(1);
    ASSERT_EQ(v47.bytes.size(), 71u);
    EXPECT_EQ(Loaded(47, v47.bytes), (std::vector<int64_t>{1, 2, adNorth, adWest, 1001, 1002, 1, 0, 1, scNone,
                                                           120000, 1, 350, 1, 0, mdAny, 11, 12, 13, 14, mdAny, 21,
                                                           22, 23, 90, 1}));

    // Version 57: the preferred direction is back, before the margins; still no stripe width.
    Layout v57;
    v57.I32(1).U8(2).I32(adNorth).I32(adWest).I32(1001).I32(1002).U8(1);
    v57.U8(0).U8(scByLength).U8(1).I32(350).U8(1);
    v57.U8(0).I32(mdAlongX).I32(11).I32(12).I32(13).I32(14).I32(mdAny).I32(21).I32(22).I32(23).I32(90).I32(1);
    ASSERT_EQ(v57.bytes.size(), 75u);
    EXPECT_EQ(Loaded(57, v57.bytes), (std::vector<int64_t>{1, 2, adNorth, adWest, 1001, 1002, 1, 0, 1, scByLength,
                                                           120000, 1, 350, 1, 0, mdAlongX, 11, 12, 13, 14, mdAny, 21,
                                                           22, 23, 90, 1}));
}
