/*
 * Loads a plug-in DLL, finds its exported entry and calls it through a guard that reports an error
 * raised there as a TEntryFailure. The constructor either leaves a resolved entry pointer or
 * throws, so Initialize calls it unchecked.
 */
#include "host/PluginLibrary.h"

namespace kvhost {

EPluginInitError::EPluginInitError(TEntryFailure aFailure, rtl::IntfPtr<IKvPlugin> aPlugin)
    : EPluginError(aFailure.Message), failure_(std::move(aFailure)), plugin_(std::move(aPlugin)) {}

TPluginLibrary::TPluginLibrary(const std::wstring& aPath) : path_(aPath), module_(LoadLibraryW(aPath.c_str())) {
    if (!module_) {
        // Taken before the message is built, since the string work could change the thread's last
        // error.
        DWORD code = GetLastError();
        throw EPluginError(aPath + L": cannot load the plug-in: " + rtl::SysErrorMessage(code));
    }
    entry_ = reinterpret_cast<TKvpInitializeV2>(
        reinterpret_cast<void*>(GetProcAddress(module_.Get(), "KvpInitializeV2")));
    if (!entry_) throw EPluginError(aPath + L": not a plug-in: it has no entry KvpInitializeV2");
}

namespace {

struct TEntryCall {
    TKvpInitializeV2 Entry;
    IKvPlugin* Plugin;
    const wchar_t* RegRoot;
    int32_t LanguageId;
    IKalVex* KalVex;
};

// The guard passes one untyped pointer, so the arguments travel in a TEntryCall on Initialize's
// stack and the plug-in comes back in its Plugin field.
void CallEntry(void* aContext) {
    auto* call = static_cast<TEntryCall*>(aContext);
    call->Entry(&call->Plugin, call->RegRoot, call->LanguageId, call->KalVex);
}

}  // namespace

rtl::IntfPtr<IKvPlugin> TPluginLibrary::Initialize(const std::wstring& aRegRoot, int32_t aLanguageId,
                                                   IKalVex* aKalVex) {
    TEntryCall call{entry_, nullptr, aRegRoot.c_str(), aLanguageId, aKalVex};
    TEntryFailure failure;
    bool completed = CallCatchingEntryError(&CallEntry, &call, failure);
    // The entry hands over its first reference even when it then fails.
    auto plugin = rtl::IntfPtr<IKvPlugin>::Attach(call.Plugin);
    // The code behind this reference lives in the loaded module, so whoever catches the error must
    // drop it before the module is unloaded.
    if (!completed) throw EPluginInitError(std::move(failure), std::move(plugin));
    if (!plugin) throw EPluginError(path_ + L": the entry returned no plug-in");
    return plugin;
}

}  // namespace kvhost
