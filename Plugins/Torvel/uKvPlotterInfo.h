#pragma once
// The cutting table's capabilities as the host reads them through IKvPlotterInfo.
#include "Plugins/Torvel/uIKvPlotterInfo.h"
#include "platform/rtl/Interfaced.h"

namespace rtl {
class TStream;
}

class TKvPlotterInfo : public rtl::TInterfacedObject, public IKvPlotterInfo {
public:
    // The defaults of a table nobody has described yet.
    TKvPlotterInfo();
    // Every field from aOther's getters, in field order; a failing getter raises.
    static TKvPlotterInfo* Copy(IKvPlotterInfo* aOther);

    RTL_IMPLEMENT_IUNKNOWN

#define KV_PLOTTER_OVERRIDE(Name, Type)                               \
    HRESULT STDMETHODCALLTYPE Get##Name(Type* aValue) override;       \
    HRESULT STDMETHODCALLTYPE Set##Name(Type aValue) override;
    KV_PLOTTER_FIELDS(KV_PLOTTER_OVERRIDE)
#undef KV_PLOTTER_OVERRIDE
    HRESULT STDMETHODCALLTYPE Assign(IKvPlotterInfo* aSource) override;

    // The versioned binary form kept inside the host's files; works on any implementation.
    static void SaveToStream(rtl::TStream* aStream, IKvPlotterInfo* aPlotterInfo);
    static void LoadFromStream(int32_t aFileVersion, rtl::TStream* aStream, IKvPlotterInfo* aPlotterInfo);

protected:
    bool GetInterface(REFIID iid, void** out) noexcept override;

private:
    void AssignFrom(IKvPlotterInfo* aSource);

    TKvPlotterType thePlotterType = ptUnknown;
    TMaterialKinds theMaterialKinds = SetOf(mk1D) | SetOf(mk2D);
    TKvAxisDirection theAxisX = adEast;
    TKvAxisDirection theAxisY = adSouth;
    uint32_t theSizeX = 133;
    uint32_t theSizeY = 100;
    KvBool theCanCrossCuts = 0;
    KvBool theFullCutsOnly = 1;
    KvBool theCanCutAnyShapes = 1;
    TStripCutting theStripCuts = scNone;
    int32_t theMaxStripeWidth = 120000;
    KvBool theCutsDepthOn = 0;
    uint32_t theCutsDepth = 0;
    KvBool theCutsDepthIncMargins = 0;
    KvBool theTwoDimensionMoves = 1;
    TKvMoveDirection thePrefferedDirection = mdAny;
    uint32_t theMarginWest = 5;
    uint32_t theMarginNorth = 5;
    uint32_t theMarginEast = 5;
    uint32_t theMarginSouth = 5;
    TKvMoveDirection theBridgeMoveDirection = mdAlongX;
    uint32_t theBridgeSize = 10;
    uint32_t theHeadSize = 10;
    uint32_t theHeadKnifeSpace = 5;
    int32_t theDefaultRotation = 0;
    TMirrors theDefaultMirror = 0;
};
