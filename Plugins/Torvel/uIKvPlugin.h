/*
 * Declares the operations a host can call on a plug-in, and the signature of the entry that
 * produces one. The host obtains the object from the entry, drives it through the numbered slots
 * and ends with Finalize. Simple accessors report through the HRESULT alone, while operations also
 * fill a TKvpResult, so a host has to look at both: a zero status does not by itself mean that the
 * work was done.
 */
#pragma once
// The plug-in interface the host receives from KvpInitializeV2. It has no identifier of its own.
#include "Plugins/Torvel/uICommon.h"
#include "Plugins/Torvel/uIKvPlotterInfo.h"

// Slot order is what the host binds to, as with the interfaces in uICommon.h, so a new operation
// can only go after the last one. Strings returned as BSTR are owned by the caller, which frees
// them under the usual COM rule.
struct IKvPlugin : IUnknown {
    KV_CALL GetApiVersion(int32_t* aResult) = 0;                                                   // 1
    KV_CALL GetName(BSTR* aResult) = 0;                                                            // 2
    KV_CALL GetVersion(uint64_t* aResult) = 0;                                                     // 3
    KV_CALL GetTitle(BSTR* aResult) = 0;                                                           // 4
    KV_CALL GetRegRoot(BSTR* aResult) = 0;                                                         // 5
    // The language is first given to Initialize and can be changed later through SetLanguageId
    // without initializing again.
    KV_CALL GetLanguageId(int32_t* aResult) = 0;                                                   // 6
    KV_CALL SetLanguageId(int32_t aLanguageId) = 0;                                                // 7
    KV_CALL GetScale(float* aResult) = 0;                                                          // 8
    KV_CALL SetScale(float aScale) = 0;                                                            // 9
    // May succeed with a null pointer: TKvpPluginBase has no host object to return before
    // Initialize or after Finalize.
    KV_CALL GetKalVex(IKalVex** aResult) = 0;                                                      // 10
    KV_CALL GetFeatures(TKvpFeatures* aResult) = 0;                                                // 11
    // Null with a successful status means the plug-in describes no machine, which is the answer of
    // TKvpPluginBase unless it is overridden.
    KV_CALL GetPlotterInfo(IKvPlotterInfo** aResult) = 0;                                          // 12
    // Supplies the registry root, language and host object that the accessors above return later.
    KV_CALL Initialize(BSTR aRegRoot, int32_t aLanguageId, IKalVex* aKalVex, TKvpResult* aResult) = 0;  // 13
    // The place to let go of the host's interfaces; TKvpPluginBase drops its IKalVex here and not
    // in a destructor, so the host is released even while someone still holds the plug-in.
    KV_CALL Finalize(TKvpResult* aResult) = 0;                                                     // 14
    KV_CALL Configure(uint32_t aArg, TKvpResult* aResult) = 0;                                     // 15
    // The window travels as 32 bits, which is enough for a window handle on 64-bit Windows too,
    // since only the low 32 bits of one are significant.
    KV_CALL About(uint32_t aWindow, TKvpResult* aResult) = 0;                                      // 16
    KV_CALL LoadConfig(BSTR aKey, BSTR aVersion, TKvpResult* aResult) = 0;                         // 17
    KV_CALL SaveConfig(BSTR aKey, TKvpResult* aResult) = 0;                                        // 18
    KV_CALL BackupConfig(uint32_t aArg, TKvpResult* aResult) = 0;                                  // 19
    KV_CALL RestoreConfig(uint32_t aArg1, uint8_t aArg2, TKvpResult* aResult) = 0;                 // 20
    // The extensions do not come back in the result; they are delivered one at a time through
    // aEnumCb during the call, and aResult reports how the enumeration went.
    KV_CALL EnumExtensions(TKvpExtensionType aType, IKvEnumExtensionsCallback* aEnumCb,
                           TKvpResult* aResult) = 0;                                               // 21
    KV_CALL IsMyFile(uint32_t aArg, TKvpResult* aResult) = 0;                                      // 22
    KV_CALL LoadFile(uint32_t aArg1, uint32_t aArg2, IUnknown* aIntf1, IUnknown* aIntf2, IUnknown* aIntf3,
                     IUnknown* aIntf4, IUnknown* aIntf5, IUnknown* aIntf6, TKvpResult* aResult) = 0;  // 23
    KV_CALL SaveFile(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, uint32_t aArg4, TKvpResult* aResult) = 0;  // 24
    KV_CALL SaveResult(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, TKvpResult* aResult) = 0;   // 25
    KV_CALL BatchSaveResult(uint32_t aArg1, uint8_t aArg2, uint32_t aArg3, uint32_t aArg4,
                            TKvpResult* aResult) = 0;                                              // 26
    KV_CALL Plot(uint32_t aArg1, uint32_t aArg2, TKvpResult* aResult) = 0;                         // 27
    KV_CALL BatchPlot(uint32_t aArg1, uint32_t aArg2, TKvpResult* aResult) = 0;                    // 28
    KV_CALL SavePlot(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, TKvpResult* aResult) = 0;     // 29
    // The save target tells whether stFile or stFolder is meant, and aPath is to be read
    // accordingly.
    KV_CALL BatchSavePlot(uint32_t aWindow, TKvpSaveTarget aSaveTarget, BSTR aPath, ISolution* aSolution,
                          TKvpResult* aResult) = 0;                                                // 30
};

// The entry's signature, as the host resolves it by name.
using TKvpInitializeV2 = HRESULT(__stdcall*)(IKvPlugin** aPlugin, const wchar_t* aRegRoot, int32_t aLanguageId,
                                             IKalVex* aKalVex);
