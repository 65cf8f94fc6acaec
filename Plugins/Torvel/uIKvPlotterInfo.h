/*
 * Describes a cutting machine as one list of named, typed fields, and generates from that list an
 * interface with a getter and a setter for each. The same list is expanded again by TKvPlotterInfo
 * for its overrides, method bodies and copying, so these cannot drift apart in names, types or
 * order.
 */
#pragma once
// The machine-capability interface the plug-in hands to the host: a getter and a setter per
// field, in field order, then Assign.
#include "Plugins/Torvel/uICommon.h"

// {6706EAE7-3E78-4841-AAD0-7B2D3F85551E}
inline constexpr GUID IID_IKvPlotterInfo = {0x6706eae7, 0x3e78, 0x4841, {0xaa, 0xd0, 0x7b, 0x2d, 0x3f, 0x85, 0x55, 0x1e}};

// The order is binary contract, since field n takes slots 2n - 1 and 2n after IUnknown. SizeX is
// the fifth field, so its getter is slot 9 and its setter slot 10. A field inserted anywhere moves
// Assign and each later slot; SaveToStream and LoadFromStream list their fields by hand and need
// separate changes.
#define KV_PLOTTER_FIELDS(X)                                   \
    X(PlotterType, TKvPlotterType)                             \
    X(MaterialKinds, TMaterialKinds)                           \
    X(AxisX, TKvAxisDirection)                                 \
    X(AxisY, TKvAxisDirection)                                 \
    X(SizeX, uint32_t)                                         \
    X(SizeY, uint32_t)                                         \
    X(CanCrossCuts, KvBool)                                    \
    X(FullCutsOnly, KvBool)                                    \
    X(CanCutAnyShapes, KvBool)                                 \
    X(StripCuts, TStripCutting)                                \
    X(MaxStripeWidth, int32_t)                                 \
    X(CutsDepthOn, KvBool)                                     \
    X(CutsDepth, uint32_t)                                     \
    X(CutsDepthIncMargins, KvBool)                             \
    X(TwoDimensionMoves, KvBool)                               \
    X(PrefferedDirection, TKvMoveDirection)                    \
    X(MarginWest, uint32_t)                                    \
    X(MarginNorth, uint32_t)                                   \
    X(MarginEast, uint32_t)                                    \
    X(MarginSouth, uint32_t)                                   \
    X(BridgeMoveDirection, TKvMoveDirection)                   \
    X(BridgeSize, uint32_t)                                    \
    X(HeadSize, uint32_t)                                      \
    X(HeadKnifeSpace, uint32_t)                                \
    X(DefaultRotation, int32_t)                                \
    X(DefaultMirror, TMirrors)

// The 26 fields give 52 slots, which makes Assign number 53.
struct IKvPlotterInfo : IUnknown {
// The macro exists only for the expansion below, and is undefined afterwards so the name stays out
// of including files.
#define KV_PLOTTER_DECLARE(Name, Type)                              \
    virtual HRESULT STDMETHODCALLTYPE Get##Name(Type* aValue) = 0;  \
    virtual HRESULT STDMETHODCALLTYPE Set##Name(Type aValue) = 0;
    KV_PLOTTER_FIELDS(KV_PLOTTER_DECLARE)
#undef KV_PLOTTER_DECLARE
    virtual HRESULT STDMETHODCALLTYPE Assign(IKvPlotterInfo* aSource) = 0;
};
