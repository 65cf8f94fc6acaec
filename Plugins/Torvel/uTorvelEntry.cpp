/*
 * Joins creating the plug-in and initialising it into one call that reports a null variable, a
 * failed HRESULT and a result other than vprOK alike, as exceptions.
 */
#include "Plugins/Torvel/uTorvelEntry.h"

#include "platform/rtl/Interfaced.h"
#include "platform/rtl/WideString.h"

void KvpInitializeV2Impl(IKvPlugin** aPlugin, const wchar_t* aRegRoot, int32_t aLanguageId, IKalVex* aKalVex,
                         const std::function<IKvPlugin*()>& aCreate) {
    if (!aPlugin) throw rtl::EArgumentException(L"No variable for the plugin.");
    rtl::IntfPtr<IKalVex> held(aKalVex);
    rtl::IntfPtr<IKvPlugin> plugin(aCreate());
    *aPlugin = plugin.Detach();
    rtl::WideString root(aRegRoot ? aRegRoot : L"");
    // Stands until Initialize writes a result, so a call that succeeds without setting one still
    // raises below.
    TKvpResult result = vprFailed;
    rtl::OleCheck((*aPlugin)->Initialize(root.Get(), aLanguageId, held.Get(), &result), L"IKvPlugin.Initialize");
    if (result != vprOK) throw rtl::Exception(L"Failed to initialize the plugin!");
}
