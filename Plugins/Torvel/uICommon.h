/*
 * Lays down the binary contract between host and plug-in: one-byte enumerations, bit sets built
 * from their ordinals, and abstract interfaces whose declaration order is their vtable order. A
 * job is read by walking down from ISolution to a sheet, then to that sheet's lists of formats,
 * wastes and cuts, and from their items to names and sizes. Nothing here holds state or behaviour
 * beyond the small set helpers. Values come back through the last pointer arguments, while the
 * HRESULT tells only whether the call worked, so it must be checked before a value is used.
 */
#pragma once
// The host contract: enumerations, sets and the host's interfaces that the plug-in calls.
// Every interface is COM-layout: stdcall operations returning a status (0 = success), results
// through trailing out parameters. Slots the plug-in does not call are kept as placeholders so
// that the called ones land on the host's slot numbers.
#include <windows.h>
#include <unknwn.h>

#include <cstdint>

// Enumerations take one byte, as the host stores them; a set holds bit n for ordinal n.
enum TKvpResult : uint8_t {
    // Zero means failure here, the opposite of the HRESULT that travels beside it, where zero is
    // success. A result variable cleared to zero therefore reads as vprFailed until the operation
    // writes something else.
    vprFailed, vprOK, vprNotImplemented, vprException, vprNothing,
    vprNotInitialized, vprMoreData, vprCancel, vprMaybe, vprNo
};

// The ordinals are bit positions in TKvpFeatures, so inserting a name in the middle shifts the
// meaning of each later bit for the host. The twelve names use bits 0 to 11 of the sixteen
// available.
enum TKvpFeature : uint8_t {
    feImport, feExport, feSaveResultToFile, feBatchSaveResultToFile, feBatchSaveResultToFolder,
    fePlot, feBatchPlot, feSavePlotToFile, feBatchSavePlotToFile, feBatchSavePlotToFolder,
    feConfigure, feAbout
};
using TKvpFeatures = uint16_t;
// The ordinal becomes a single bit, and features combine with a bitwise or. For example fePlot is
// ordinal 5 and gives 0x20, feConfigure is ordinal 10 and gives 0x400, and together they make
// 0x420.
constexpr TKvpFeatures KvpFeature(TKvpFeature f) { return static_cast<TKvpFeatures>(1u << f); }

enum TKvpExtensionType : uint8_t { etImport, etExport, etExportResults };
enum TKvpSaveTarget : uint8_t { stFile, stFolder };

// The ordinals double as bit numbers in TMaterialKinds: mk1D is bit 1 and mk2D is bit 2, so a
// table taking both has the value 6. Bit 0 belongs to mkUnknown.
enum TMaterialKind : uint8_t { mkUnknown, mk1D, mk2D };
using TMaterialKinds = uint8_t;
// As a set, mHorizontal is 1 and mVertical is 2, so 3 mirrors both ways and 0 means no mirroring.
enum TMirror : uint8_t { mHorizontal, mVertical };
using TMirrors = uint8_t;
// Membership in a one-byte set; ordinals above 7 are never members.
constexpr bool InSet(uint8_t set, unsigned ordinal) { return ordinal <= 7 && (set >> ordinal) & 1u; }
// The ordinal must be 0 to 7, since a higher bit does not survive the cast to one byte.
// SetOf(mk2D) shifts 1 left by 2 and gives 4, for which InSet(4, mk2D) is true and InSet(4, mk1D)
// is false.
constexpr uint8_t SetOf(unsigned ordinal) { return static_cast<uint8_t>(1u << ordinal); }

// The ordinals of this enumeration and of the next three are also written into saved files by
// TKvPlotterInfo::SaveToStream. Reordering the names would change what existing files mean, so a
// new name belongs at the end.
enum TStripCutting : uint8_t { scNone, scByLength, scByWidth };
enum TKvPlotterType : uint8_t { ptUnknown, ptCNC };
enum TKvAxisDirection : uint8_t { adWest, adNorth, adEast, adSouth };
enum TKvMoveDirection : uint8_t { mdAlongX, mdAlongY, mdAny };

// Delphi's one-byte Boolean crosses the boundary as a byte.
using KvBool = uint8_t;

// Only the virtual, the return type and the calling convention come from the macro; each
// declaration adds its own "= 0". The calling convention is part of the contract, because with
// stdcall on 32-bit x86 the callee removes the arguments from the stack.
#define KV_CALL virtual HRESULT STDMETHODCALLTYPE
// A placeholder reserves one vtable entry and says nothing about the real parameters of that slot,
// so it must not be called. To start using a slot, replace its placeholder in the same position
// with the true signature. The number makes each name distinct within its interface, so that the
// slots are separate functions and not one function declared twice.
#define KV_SLOT(n) KV_CALL Unused##n() = 0

// Declared ahead because the interfaces below refer to one another through pointers before their
// definitions appear.
struct IDevice;
struct IMaterial;
struct ISheet;
struct IOrder;
struct IFormat;
struct ISolutionFormat;
struct ISolutionFormats;
struct ISolutionWaste;
struct ISolutionWastes;
struct ISolutionCut;
struct ISolutionCuts;
struct ISolutionSheet;
struct ISolution;

// The slot numbers in the margin count from 1 after the three methods of IUnknown. GetUseOrders is
// number 13, which makes it entry 3 + 13 - 1 = 15 of the vtable when counting from zero. Adding or
// dropping a single placeholder above it would send the call to a different host function.
struct IKalVex : IUnknown {
    KV_SLOT(1); KV_SLOT(2); KV_SLOT(3); KV_SLOT(4); KV_SLOT(5); KV_SLOT(6);
    KV_SLOT(7); KV_SLOT(8); KV_SLOT(9); KV_SLOT(10); KV_SLOT(11); KV_SLOT(12);
    KV_CALL GetUseOrders(KvBool* aResult) = 0;                                   // 13
};

// The root of the walk: the count comes from slot 1, and each sheet is fetched by index through
// slot 2, which suits hostcall::ReadItem.
struct ISolution : IUnknown {
    KV_CALL GetSheetCount(int32_t* aResult) = 0;                                 // 1
    KV_CALL GetSheet(int32_t aIndex, ISolutionSheet** aResult) = 0;              // 2
};

// One sheet as laid out in the solution, distinct from the ISheet it refers to, through which the
// material is reached. Formats, wastes and cuts are three separate lists, each with its own count.
struct ISolutionSheet : IUnknown {
    KV_CALL GetSheet(ISheet** aResult) = 0;                                      // 1
    KV_CALL GetFormats(ISolutionFormats** aResult) = 0;                          // 2
    KV_CALL GetWastes(ISolutionWastes** aResult) = 0;                            // 3
    KV_CALL GetCuts(ISolutionCuts** aResult) = 0;                                // 4
    KV_SLOT(5); KV_SLOT(6); KV_SLOT(7); KV_SLOT(8); KV_SLOT(9); KV_SLOT(10); KV_SLOT(11); KV_SLOT(12);
    KV_CALL SetPlotted(KvBool aValue) = 0;                                       // 13
    KV_SLOT(14); KV_SLOT(15); KV_SLOT(16); KV_SLOT(17);
    KV_CALL Transform(int32_t* aX, int32_t* aY) = 0;                             // 18
    KV_SLOT(19); KV_SLOT(20); KV_SLOT(21); KV_SLOT(22);
    // Six results come back from one call, so this does not fit hostcall::Read, which takes a
    // method with a single out parameter. The caller has to check the status itself before using
    // the six values.
    KV_CALL GetDimensions(int32_t* aX, int32_t* aY, int32_t* aLeft, int32_t* aBottom, int32_t* aRight,
                          int32_t* aTop) = 0;                                     // 23
};

struct ISheet : IUnknown {
    KV_SLOT(1); KV_SLOT(2); KV_SLOT(3); KV_SLOT(4); KV_SLOT(5); KV_SLOT(6); KV_SLOT(7); KV_SLOT(8);
    KV_SLOT(9); KV_SLOT(10); KV_SLOT(11); KV_SLOT(12); KV_SLOT(13); KV_SLOT(14); KV_SLOT(15); KV_SLOT(16);
    KV_CALL GetMaterial(IMaterial** aResult) = 0;                                // 17
};

// Only four of the slots up to 35 are typed, so the long runs of placeholders carry the numbering.
// GetDevice lands on 35 only while all of those before it stay in place.
struct IMaterial : IUnknown {
    KV_SLOT(1); KV_SLOT(2);
    KV_CALL GetName(BSTR* aResult) = 0;                                          // 3
    KV_SLOT(4);
    KV_CALL GetKind(TMaterialKind* aResult) = 0;                                 // 5
    KV_SLOT(6); KV_SLOT(7); KV_SLOT(8);
    KV_CALL GetThickness(int32_t* aResult) = 0;                                  // 9
    KV_SLOT(10); KV_SLOT(11); KV_SLOT(12); KV_SLOT(13); KV_SLOT(14); KV_SLOT(15); KV_SLOT(16);
    KV_SLOT(17); KV_SLOT(18); KV_SLOT(19); KV_SLOT(20); KV_SLOT(21); KV_SLOT(22); KV_SLOT(23);
    KV_SLOT(24); KV_SLOT(25); KV_SLOT(26); KV_SLOT(27); KV_SLOT(28); KV_SLOT(29); KV_SLOT(30);
    KV_SLOT(31); KV_SLOT(32); KV_SLOT(33); KV_SLOT(34);
    KV_CALL GetDevice(IDevice** aResult) = 0;                                    // 35
};

struct IDevice : IUnknown {
    KV_SLOT(1); KV_SLOT(2); KV_SLOT(3); KV_SLOT(4); KV_SLOT(5); KV_SLOT(6);
    KV_CALL GetName(BSTR* aResult) = 0;                                          // 7
};

struct IOrder : IUnknown {
    KV_SLOT(1); KV_SLOT(2);
    KV_CALL GetName(BSTR* aResult) = 0;                                          // 3
};

struct IFormat : IUnknown {
    KV_SLOT(1); KV_SLOT(2);
    KV_CALL GetOrder(IOrder** aResult) = 0;                                      // 3
    KV_SLOT(4);
    KV_CALL GetWidth(int32_t* aResult) = 0;                                      // 5
    KV_SLOT(6);
    KV_CALL GetHeight(int32_t* aResult) = 0;                                     // 7
    KV_SLOT(8); KV_SLOT(9); KV_SLOT(10); KV_SLOT(11); KV_SLOT(12); KV_SLOT(13); KV_SLOT(14);
    KV_CALL GetMark(BSTR* aResult) = 0;                                          // 15
    KV_SLOT(16);
    KV_CALL GetName(BSTR* aResult) = 0;                                          // 17
};

// Holds the placement of a format and not its size. Width, height, name and mark come from the
// IFormat behind GetFormat, so describing one placed piece takes both objects.
struct ISolutionFormat : IUnknown {
    KV_CALL GetFormat(IFormat** aResult) = 0;                                    // 1
    KV_CALL GetX(int32_t* aResult) = 0;                                          // 2
    KV_CALL GetY(int32_t* aResult) = 0;                                          // 3
    // With tenths of a degree, 900 is a quarter turn and 450 is 45 degrees.
    KV_CALL GetAngle(uint16_t* aResult) = 0;                                     // 4, tenths of a degree
};

struct ISolutionFormats : IUnknown {
    KV_CALL GetCount(int32_t* aResult) = 0;                                      // 1
    KV_CALL GetItem(int32_t aIndex, ISolutionFormat** aResult) = 0;              // 2
};

// Unlike a placed format, a waste carries its position, size and name itself, so no second object
// is needed.
struct ISolutionWaste : IUnknown {
    KV_CALL GetX(int32_t* aResult) = 0;                                          // 1
    KV_CALL GetY(int32_t* aResult) = 0;                                          // 2
    KV_CALL GetWidth(int32_t* aResult) = 0;                                      // 3
    KV_CALL GetHeight(int32_t* aResult) = 0;                                     // 4
    KV_SLOT(5); KV_SLOT(6);
    KV_CALL GetName(BSTR* aResult) = 0;                                          // 7
};

struct ISolutionWastes : IUnknown {
    KV_CALL GetCount(int32_t* aResult) = 0;                                      // 1
    KV_CALL GetItem(int32_t aIndex, ISolutionWaste** aResult) = 0;               // 2
};

// The two end points are given directly as X1, Y1 and X2, Y2; the curved flag is a KvBool byte and
// is tested against zero.
struct ISolutionCut : IUnknown {
    KV_CALL GetCurved(KvBool* aResult) = 0;                                      // 1
    KV_CALL GetX1(int32_t* aResult) = 0;                                         // 2
    KV_CALL GetY1(int32_t* aResult) = 0;                                         // 3
    KV_CALL GetX2(int32_t* aResult) = 0;                                         // 4
    KV_CALL GetY2(int32_t* aResult) = 0;                                         // 5
};

struct ISolutionCuts : IUnknown {
    KV_CALL GetCount(int32_t* aResult) = 0;                                      // 1
    KV_CALL GetItem(int32_t aIndex, ISolutionCut** aResult) = 0;                 // 2
};

// Calls run the other way here: an object of this type is passed to IKvPlugin::EnumExtensions, and
// the plug-in reports each extension by calling AddExtension on it.
struct IKvEnumExtensionsCallback : IUnknown {
    KV_CALL AddExtension(TKvpExtensionType aType, BSTR aExtension, BSTR aTitle) = 0;   // 1
};

// For implementers of these interfaces (the stand-in host): the placeholder slots answer E_NOTIMPL.
#define KV_UNUSED(n) HRESULT STDMETHODCALLTYPE Unused##n() override { return E_NOTIMPL; }
