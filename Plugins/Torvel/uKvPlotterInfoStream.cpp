// The versioned binary form of the plotter information, kept inside the host's files.
#include "Plugins/Torvel/uKvPlotterInfo.h"
#include "foundation/uVsStreamHelper.h"

namespace {

// The file versions at which the layout changed.
constexpr int32_t kRotationAndMirror = 7;
// From here on files hold the block of cutting options. A version 30 file has that block, but with
// strip cutting as a Boolean and without a stripe width.
constexpr int32_t kCutOptions = 24;
constexpr int32_t kMaterialKinds = 42;
// Versions 45 to 47 lack the preferred direction; files before and after that gap contain it.
constexpr int32_t kStripCutsByte = 45;  // also the first version without the preferred direction
constexpr int32_t kPreferredDirectionBack = 48;
constexpr int32_t kMaxStripeWidth = 58;

// The lambda runs on the spot, which lets a checked getter call stand as an argument. It expects a
// variable named aPlotterInfo in scope, and a failing getter raises before the value around it is
// written.
#define KV_GET(Name, Type)                                                              \
    [&] {                                                                               \
        Type value{};                                                                   \
        rtl::OleCheck(aPlotterInfo->Get##Name(&value), L"IKvPlotterInfo.Get" #Name);   \
        return value;                                                                   \
    }()

// A one-byte field read from four bytes keeps the low byte.
#define KV_SET(Name, Type, Value) \
    rtl::OleCheck(aPlotterInfo->Set##Name(static_cast<Type>(Value)), L"IKvPlotterInfo.Set" #Name)

// Run before the helper is built, because both functions dereference the stream straight away.
void RequireArguments(rtl::TStream* aStream, IKvPlotterInfo* aPlotterInfo) {
    if (!aStream || !aPlotterInfo) throw rtl::EArgumentException(L"No stream or plotter information given.");
}

}  // namespace

// Writes the newest layout only and records no version of its own. The caller has to keep a file
// version of at least 58 beside the data, or LoadFromStream will take the wrong branches. The
// order of the writes is the format: there are no tags or lengths to recover by, so any change
// here needs a new version constant and a matching branch in the reader. A getter that fails part
// way leaves the earlier fields already in the stream.
void TKvPlotterInfo::SaveToStream(rtl::TStream* aStream, IKvPlotterInfo* aPlotterInfo) {
    RequireArguments(aStream, aPlotterInfo);
    TVsStreamHelper helper(*aStream);
    // The enumeration has one byte in memory but is written as a four-byte integer, unlike the
    // material kinds and strip cutting, which are written as single bytes.
    helper.WriteInteger(KV_GET(PlotterType, TKvPlotterType));
    helper.WriteByte(KV_GET(MaterialKinds, TMaterialKinds));
    helper.WriteInteger(KV_GET(AxisX, TKvAxisDirection));
    helper.WriteInteger(KV_GET(AxisY, TKvAxisDirection));
    helper.WriteCardinal(KV_GET(SizeX, uint32_t));
    helper.WriteCardinal(KV_GET(SizeY, uint32_t));
    helper.WriteBoolean(KV_GET(CanCrossCuts, KvBool));
    helper.WriteBoolean(KV_GET(FullCutsOnly, KvBool));
    helper.WriteByte(KV_GET(StripCuts, TStripCutting));
    helper.WriteInteger(KV_GET(MaxStripeWidth, int32_t));
    helper.WriteBoolean(KV_GET(CutsDepthOn, KvBool));
    helper.WriteCardinal(KV_GET(CutsDepth, uint32_t));
    helper.WriteBoolean(KV_GET(CutsDepthIncMargins, KvBool));
    helper.WriteBoolean(KV_GET(TwoDimensionMoves, KvBool));
    helper.WriteInteger(KV_GET(PrefferedDirection, TKvMoveDirection));
    helper.WriteCardinal(KV_GET(MarginWest, uint32_t));
    helper.WriteCardinal(KV_GET(MarginNorth, uint32_t));
    helper.WriteCardinal(KV_GET(MarginEast, uint32_t));
    helper.WriteCardinal(KV_GET(MarginSouth, uint32_t));
    helper.WriteInteger(KV_GET(BridgeMoveDirection, TKvMoveDirection));
    helper.WriteCardinal(KV_GET(BridgeSize, uint32_t));
    helper.WriteCardinal(KV_GET(HeadSize, uint32_t));
    helper.WriteCardinal(KV_GET(HeadKnifeSpace, uint32_t));
    helper.WriteInteger(KV_GET(DefaultRotation, int32_t));
    helper.WriteInteger(KV_GET(DefaultMirror, TMirrors));
}

// Reads the fields in the order they were written, choosing by aFileVersion which ones are
// present. A wrong version shifts each later read, as nothing in the data marks where a field
// starts. Values go through the setters one by one, so a failure part way leaves aPlotterInfo with
// a mix of new and earlier values.
void TKvPlotterInfo::LoadFromStream(int32_t aFileVersion, rtl::TStream* aStream, IKvPlotterInfo* aPlotterInfo) {
    RequireArguments(aStream, aPlotterInfo);
    const int32_t v = aFileVersion;
    TVsStreamHelper helper(*aStream);
    KV_SET(PlotterType, TKvPlotterType, helper.ReadInteger());
    // Files before version 42 have no such byte, so nothing is read and the target keeps the kinds
    // it already had.
    if (v >= kMaterialKinds) KV_SET(MaterialKinds, TMaterialKinds, helper.ReadByte());
    KV_SET(AxisX, TKvAxisDirection, helper.ReadInteger());
    KV_SET(AxisY, TKvAxisDirection, helper.ReadInteger());
    // Sizes are written as unsigned and read back as signed; the cast restores the same 32 bits,
    // so a stored 4294967295 is read as -1 and set as 4294967295 again.
    KV_SET(SizeX, uint32_t, helper.ReadInteger());
    KV_SET(SizeY, uint32_t, helper.ReadInteger());
    KV_SET(CanCrossCuts, KvBool, helper.ReadBoolean());
    // For versions below 24 the whole block is skipped, and these options keep what the target
    // held before loading.
    if (v >= kCutOptions) {
        KV_SET(FullCutsOnly, KvBool, helper.ReadBoolean());
        // Before version 45 strip cutting was one Boolean, where true means by length and false by
        // width; scNone could not be expressed. Later files store the ordinal itself, so a byte of
        // 2 gives scByWidth.
        if (v >= kStripCutsByte)
            KV_SET(StripCuts, TStripCutting, helper.ReadByte());
        else
            KV_SET(StripCuts, TStripCutting, helper.ReadBoolean() ? scByLength : scByWidth);
        // A version 50 file goes straight from strip cutting to the depth switch; reading a width
        // there would consume four bytes belonging to the next fields.
        if (v >= kMaxStripeWidth) KV_SET(MaxStripeWidth, int32_t, helper.ReadInteger());
        KV_SET(CutsDepthOn, KvBool, helper.ReadBoolean());
        KV_SET(CutsDepth, uint32_t, helper.ReadInteger());
        KV_SET(CutsDepthIncMargins, KvBool, helper.ReadBoolean());
    }
    KV_SET(TwoDimensionMoves, KvBool, helper.ReadBoolean());
    // Version 44 and version 48 both read a direction, while version 46 reads none and leaves the
    // target's value alone.
    if (v < kStripCutsByte || v >= kPreferredDirectionBack)
        KV_SET(PrefferedDirection, TKvMoveDirection, helper.ReadInteger());
    KV_SET(MarginWest, uint32_t, helper.ReadInteger());
    KV_SET(MarginNorth, uint32_t, helper.ReadInteger());
    KV_SET(MarginEast, uint32_t, helper.ReadInteger());
    KV_SET(MarginSouth, uint32_t, helper.ReadInteger());
    KV_SET(BridgeMoveDirection, TKvMoveDirection, helper.ReadInteger());
    KV_SET(BridgeSize, uint32_t, helper.ReadInteger());
    KV_SET(HeadSize, uint32_t, helper.ReadInteger());
    KV_SET(HeadKnifeSpace, uint32_t, helper.ReadInteger());
    // This is the one place where missing fields are reset and not kept, so a version 6 file
    // loaded over a rotated setup ends with rotation 0 and no mirror.
    if (v >= kRotationAndMirror) {
        KV_SET(DefaultRotation, int32_t, helper.ReadInteger());
        // The mirror set takes four bytes in the file though it needs only one; a stored 3 selects
        // both mirrors.
        KV_SET(DefaultMirror, TMirrors, helper.ReadInteger());
    } else {
        // Files older than these fields carry no rotation or mirror: reset them rather than keep stale ones.
        KV_SET(DefaultRotation, int32_t, 0);
        KV_SET(DefaultMirror, TMirrors, 0);
    }
}
