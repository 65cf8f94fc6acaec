/*
 * Implements the whole plug-in interface once, so that a concrete plug-in only overrides the Do
 * methods it needs. Each interface method checks its out pointer where it has one, converts BSTR
 * arguments to std::wstring and calls its Do counterpart inside a guard, which keeps C++
 * exceptions from crossing into the host. Operations answer through the result code and accessors
 * through the status. The registry root, language and host object are shared state, filled by
 * DoInitialize and read by the accessors; DoFinalize clears only the host object.
 */
#include "Plugins/Torvel/uKvpPluginBase.h"

#include "foundation/uVsModule.h"
#include "platform/crash/CrashReporter.h"
#include "platform/rtl/WideString.h"

namespace {

// The host learns of a failure from the result code only: the status stays 0. Without a place for the result
// the operation does not run at all, so a host that retries on the failed status does not get its work twice.
template <typename F>
HRESULT ResultGuard(TKvpResult* aResult, F&& aCall) noexcept {
    // Answers before aCall runs, so a null pointer causes no side effects and no crash report.
    if (!aResult) return E_UNEXPECTED;
    // Two layers are needed: the inner handler turns a failure of the operation into vprException,
    // and SafeCall catches anything raised while that failure is being handled.
    return rtl::SafeCall([&] {
        try {
            *aResult = aCall();
        } catch (...) {
            // Called inside the handler, while the exception is still the current one and can be
            // examined.
            crash::HandleException();
            *aResult = vprException;
        }
    });
}

// Accessors: the crash reporter sees the exception, then the interface's own mapping answers for it.
template <typename F>
HRESULT AccessorGuard(F&& aCall) noexcept {
    // The inner handler only reports; SafeCall outside it decides the status. Without the rethrow
    // a failed accessor would look successful, with its value never written.
    return rtl::SafeCall([&] {
        try {
            aCall();
        } catch (...) {
            crash::HandleException();
            throw;
        }
    });
}

// The result is assigned only once aCall has returned, so when it throws the host's variable keeps
// its former content. GetString and GetIntf differ in this, as they clear the pointer first.
template <typename T, typename F>
HRESULT GetValue(T* aResult, F&& aCall) noexcept {
    if (!aResult) return E_UNEXPECTED;
    return AccessorGuard([&] { *aResult = aCall(); });
}

// The pointer is cleared before the call, so after a failure the host finds null and not a stray
// address it might free. On success the new BSTR belongs to the host.
template <typename F>
HRESULT GetString(BSTR* aResult, F&& aCall) noexcept {
    if (!aResult) return E_UNEXPECTED;
    *aResult = nullptr;
    return AccessorGuard([&] { *aResult = rtl::AllocBstr(aCall()); });
}

// aCall returns a smart pointer by value, and Detach moves its reference to the host without
// releasing it. Handing out Get() instead would let the temporary release the object at the end of
// the statement, leaving the host without a reference of its own.
template <typename T, typename F>
HRESULT GetIntf(T** aResult, F&& aCall) noexcept {
    if (!aResult) return E_UNEXPECTED;
    *aResult = nullptr;
    return AccessorGuard([&] { *aResult = aCall().Detach(); });
}

// The Do methods work with std::wstring, so an override never handles the host's BSTR and may keep
// the text after the call.
std::wstring FromBstr(BSTR s) { return rtl::WideString::ToWString(s); }

}  // namespace

// Name, title, features and version are fixed here for the object's lifetime, and can be read
// before Initialize. The registry root, language and host object have no useful value until
// DoInitialize stores them.
TKvpPluginBase::TKvpPluginBase(std::wstring aName, std::wstring aTitle, TKvpFeatures aFeatures)
    : theName(std::move(aName)), theTitle(std::move(aTitle)), theFeatures(aFeatures) {
    // The four parts are filled by GetProductVersion from this module's own version information,
    // and then packed into one 64-bit number. Their order has to be the same in both calls.
    uint16_t major, minor, release, build;
    GetProductVersion(GetModuleName(), major, minor, release, build);
    theVersion = PackVersion(major, minor, release, build);
}

// A query for IUnknown and one for the plug-in interface return the same address, as COM identity
// requires. For any other identifier the answer is false and out is not touched.
bool TKvpPluginBase::GetInterface(REFIID iid, void** out) noexcept {
    // IKvPlugin has the all-zero identifier.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, GUID_NULL)) {
        *out = static_cast<IKvPlugin*>(this);
        return true;
    }
    return false;
}

// ---- IKvPlugin: accessors -------------------------------------------------------------------

HRESULT TKvpPluginBase::GetApiVersion(int32_t* aResult) { return GetValue(aResult, [&] { return DoGetApiVersion(); }); }
// The same path serves the other strings: DoGetName returns a std::wstring, GetString makes a BSTR
// of it, and the host frees that BSTR.
HRESULT TKvpPluginBase::GetName(BSTR* aResult) { return GetString(aResult, [&] { return DoGetName(); }); }
HRESULT TKvpPluginBase::GetVersion(uint64_t* aResult) { return GetValue(aResult, [&] { return DoGetVersion(); }); }
HRESULT TKvpPluginBase::GetTitle(BSTR* aResult) { return GetString(aResult, [&] { return DoGetTitle(); }); }
HRESULT TKvpPluginBase::GetRegRoot(BSTR* aResult) { return GetString(aResult, [&] { return DoGetRegRoot(); }); }
HRESULT TKvpPluginBase::GetLanguageId(int32_t* aResult) { return GetValue(aResult, [&] { return DoGetLanguageId(); }); }
// There is no out pointer to check in a setter, so it goes straight to AccessorGuard, and a
// failure shows only in the status.
HRESULT TKvpPluginBase::SetLanguageId(int32_t aLanguageId) {
    return AccessorGuard([&] { DoSetLanguageId(aLanguageId); });
}
HRESULT TKvpPluginBase::GetScale(float* aResult) { return GetValue(aResult, [&] { return DoGetScale(); }); }
HRESULT TKvpPluginBase::SetScale(float aScale) { return AccessorGuard([&] { DoSetScale(aScale); }); }
// Success does not promise an object: before Initialize and after Finalize the status is 0 and the
// pointer null.
HRESULT TKvpPluginBase::GetKalVex(IKalVex** aResult) { return GetIntf(aResult, [&] { return DoGetKalVex(); }); }
HRESULT TKvpPluginBase::GetFeatures(TKvpFeatures* aResult) { return GetValue(aResult, [&] { return DoGetFeatures(); }); }
HRESULT TKvpPluginBase::GetPlotterInfo(IKvPlotterInfo** aResult) {
    return GetIntf(aResult, [&] { return DoGetPlotterInfo(); });
}

// ---- IKvPlugin: operations with a result ----------------------------------------------------

HRESULT TKvpPluginBase::Initialize(BSTR aRegRoot, int32_t aLanguageId, IKalVex* aKalVex, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] {
        // The host's object stays held while the override runs, so it cannot vanish if the call
        // leads back into the host. To use it after returning, the override must keep a reference,
        // as DoInitialize does with theKalVex.
        rtl::IntfPtr<IKalVex> held(aKalVex);
        return DoInitialize(FromBstr(aRegRoot), aLanguageId, held.Get());
    });
}
HRESULT TKvpPluginBase::Finalize(TKvpResult* aResult) { return ResultGuard(aResult, [&] { return DoFinalize(); }); }
HRESULT TKvpPluginBase::Configure(uint32_t aArg, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoConfigure(aArg); });
}
HRESULT TKvpPluginBase::About(uint32_t aWindow, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoAbout(aWindow); });
}
HRESULT TKvpPluginBase::LoadConfig(BSTR aKey, BSTR aVersion, TKvpResult* aResult) {
    // Both strings are converted inside the guarded lambda, so running out of memory there ends as
    // vprException like any other failure.
    return ResultGuard(aResult, [&] { return DoLoadConfig(FromBstr(aKey), FromBstr(aVersion)); });
}
HRESULT TKvpPluginBase::SaveConfig(BSTR aKey, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoSaveConfig(FromBstr(aKey)); });
}
HRESULT TKvpPluginBase::BackupConfig(uint32_t aArg, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoBackupConfig(aArg); });
}
HRESULT TKvpPluginBase::RestoreConfig(uint32_t aArg1, uint8_t aArg2, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoRestoreConfig(aArg1, aArg2); });
}
// The callback is held for the duration of the call only; an override reports its extensions
// before it returns.
HRESULT TKvpPluginBase::EnumExtensions(TKvpExtensionType aType, IKvEnumExtensionsCallback* aEnumCb,
                                       TKvpResult* aResult) {
    return ResultGuard(aResult, [&] {
        rtl::IntfPtr<IKvEnumExtensionsCallback> held(aEnumCb);
        return DoEnumExtensions(aType, held.Get());
    });
}
HRESULT TKvpPluginBase::IsMyFile(uint32_t aArg, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoIsMyFile(aArg); });
}
HRESULT TKvpPluginBase::LoadFile(uint32_t aArg1, uint32_t aArg2, IUnknown* aIntf1, IUnknown* aIntf2, IUnknown* aIntf3,
                                 IUnknown* aIntf4, IUnknown* aIntf5, IUnknown* aIntf6, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] {
        // The six interfaces are held one by one, and the destructors release them again even when
        // DoLoadFile throws.
        rtl::IntfPtr<IUnknown> h1(aIntf1), h2(aIntf2), h3(aIntf3), h4(aIntf4), h5(aIntf5), h6(aIntf6);
        return DoLoadFile(aArg1, aArg2, h1.Get(), h2.Get(), h3.Get(), h4.Get(), h5.Get(), h6.Get());
    });
}
HRESULT TKvpPluginBase::SaveFile(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, uint32_t aArg4, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoSaveFile(aArg1, aArg2, aArg3, aArg4); });
}
HRESULT TKvpPluginBase::SaveResult(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoSaveResult(aArg1, aArg2, aArg3); });
}
HRESULT TKvpPluginBase::BatchSaveResult(uint32_t aArg1, uint8_t aArg2, uint32_t aArg3, uint32_t aArg4,
                                        TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoBatchSaveResult(aArg1, aArg2, aArg3, aArg4); });
}
// Features are not consulted before dispatching: the call reaches DoPlot whether or not fePlot was
// announced. A plug-in that overrides an operation has to pass the matching feature to the
// constructor as well.
HRESULT TKvpPluginBase::Plot(uint32_t aArg1, uint32_t aArg2, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoPlot(aArg1, aArg2); });
}
HRESULT TKvpPluginBase::BatchPlot(uint32_t aArg1, uint32_t aArg2, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoBatchPlot(aArg1, aArg2); });
}
HRESULT TKvpPluginBase::SavePlot(uint32_t aArg1, uint32_t aArg2, uint32_t aArg3, TKvpResult* aResult) {
    return ResultGuard(aResult, [&] { return DoSavePlot(aArg1, aArg2, aArg3); });
}
HRESULT TKvpPluginBase::BatchSavePlot(uint32_t aWindow, TKvpSaveTarget aSaveTarget, BSTR aPath, ISolution* aSolution,
                                      TKvpResult* aResult) {
    // The solution is passed on as it came, resting on the reference the caller holds during the
    // call. An override that wants it for longer has to take its own.
    return ResultGuard(aResult, [&] { return DoBatchSavePlot(aWindow, aSaveTarget, FromBstr(aPath), aSolution); });
}

// ---- What a plug-in gets unless it overrides --------------------------------------------------

TKvpResult TKvpPluginBase::DoInitialize(const std::wstring& aRegRoot, int32_t aLanguageId, IKalVex* aKalVex) {
    theRegRoot = aRegRoot;
    theLanguageId = aLanguageId;
    theKalVex = aKalVex;
    return vprOK;
}
// Dropping the reference here lets the host object go even if the host still holds the plug-in,
// which would otherwise keep both alive if each held the other. The registry root and language
// remain readable.
TKvpResult TKvpPluginBase::DoFinalize() {
    theKalVex = nullptr;
    return vprOK;
}
std::wstring TKvpPluginBase::DoGetName() { return theName; }
uint64_t TKvpPluginBase::DoGetVersion() { return theVersion; }
// A fixed number for the interface level, unrelated to the product version that the constructor
// packs into theVersion.
int32_t TKvpPluginBase::DoGetApiVersion() { return 24; }
std::wstring TKvpPluginBase::DoGetTitle() { return theTitle; }
std::wstring TKvpPluginBase::DoGetRegRoot() { return theRegRoot; }
int32_t TKvpPluginBase::DoGetLanguageId() { return theLanguageId; }
void TKvpPluginBase::DoSetLanguageId(int32_t aLanguageId) { theLanguageId = aLanguageId; }
float TKvpPluginBase::DoGetScale() { return GetUiScale(); }
void TKvpPluginBase::DoSetScale(float aScale) { SetUiScale(aScale); }
// Returning the smart pointer by value gives GetIntf a reference of its own to detach, and
// theKalVex keeps the one it has.
rtl::IntfPtr<IKalVex> TKvpPluginBase::DoGetKalVex() { return theKalVex; }
TKvpFeatures TKvpPluginBase::DoGetFeatures() { return theFeatures; }
// Empty by default, so the host gets a null pointer with a successful status; a plug-in that
// describes a machine returns an object such as TKvPlotterInfo.
rtl::IntfPtr<IKvPlotterInfo> TKvpPluginBase::DoGetPlotterInfo() { return nullptr; }
// From here on each default answers vprNotImplemented with a zero status. The host can thus tell
// an operation that does not exist from one that failed, which gives vprFailed or vprException,
// and nothing goes to the crash reporter.
TKvpResult TKvpPluginBase::DoConfigure(uint32_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoAbout(uint32_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoLoadConfig(const std::wstring&, const std::wstring&) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoSaveConfig(const std::wstring&) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoBackupConfig(uint32_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoRestoreConfig(uint32_t, uint8_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoEnumExtensions(TKvpExtensionType, IKvEnumExtensionsCallback*) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoIsMyFile(uint32_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoLoadFile(uint32_t, uint32_t, IUnknown*, IUnknown*, IUnknown*, IUnknown*, IUnknown*,
                                      IUnknown*) {
    return vprNotImplemented;
}
TKvpResult TKvpPluginBase::DoSaveFile(uint32_t, uint32_t, uint32_t, uint32_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoSaveResult(uint32_t, uint32_t, uint32_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoBatchSaveResult(uint32_t, uint8_t, uint32_t, uint32_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoPlot(uint32_t, uint32_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoBatchPlot(uint32_t, uint32_t) { return vprNotImplemented; }
TKvpResult TKvpPluginBase::DoSavePlot(uint32_t, uint32_t, uint32_t) { return vprNotImplemented; }
// An override must match this signature exactly, including the converted std::wstring path in
// place of the interface's BSTR; a different one would hide this method and the default would
// still answer.
TKvpResult TKvpPluginBase::DoBatchSavePlot(uint32_t, TKvpSaveTarget, const std::wstring&, ISolution*) {
    return vprNotImplemented;
}
