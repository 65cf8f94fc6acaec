// The plug-in library: its load and unload, and the exported entry.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "Plugins/Torvel/uKvpEntryError.h"
#include "Plugins/Torvel/uTorvelEntry.h"
#include "Plugins/Torvel/uTorvelLibrary.h"
#include "Plugins/Torvel/uTorvelPlugin.h"
#include "platform/crash/CrashReporter.h"
#include "platform/rtl/ExceptionInfo.h"
#include "platform/vcl/Controls.h"

namespace {

// What the entry hands to the host when it fails; lives on the entry's stack while the
// structured exception is dispatched.
struct TEntryError {
    wchar_t Message[1024] = {};
    char ClassName[64] = {};
    HRESULT Status = E_FAIL;

    void Set(const rtl::TExceptionInfo& aInfo) noexcept {
        size_t n = std::min(aInfo.Message.size(), std::size(Message) - 1);
        std::wmemcpy(Message, aInfo.Message.data(), n);
        Message[n] = 0;
        std::strncpy(ClassName, aInfo.ClassName.c_str(), std::size(ClassName) - 1);
        Status = aInfo.Status;
    }
};

[[noreturn]] void RaiseEntryError(const TEntryError& aError) {
    const ULONG_PTR args[kKvpEntryExceptionArgs] = {static_cast<ULONG_PTR>(aError.Status),
                                                    reinterpret_cast<ULONG_PTR>(aError.Message),
                                                    reinterpret_cast<ULONG_PTR>(aError.ClassName)};
    for (;;) RaiseException(kKvpEntryExceptionCode, EXCEPTION_NONCONTINUABLE, kKvpEntryExceptionArgs, args);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE aInstance, DWORD aReason, LPVOID aReserved) {
    switch (aReason) {
        case DLL_PROCESS_ATTACH:
            DisableThreadLibraryCalls(aInstance);
            try {
                InitializeTorvelLibrary();
            } catch (...) {
                crash::HandleException();
                return FALSE;  // the host sees a library that would not load, not a crash
            }
            return TRUE;
        case DLL_PROCESS_DETACH:
            // At process exit other threads are gone and their locks may be held: leave it to the system.
            if (!aReserved) {
                // Finalize released every window and library; what a host that skipped it left is orphaned,
                // before any unit ends: under the loader lock nothing is destroyed or freed.
                vcl::OrphanWindows();
                FinalizeTorvelLibrary();
            }
            return TRUE;
        default:
            return TRUE;
    }
}

extern "C" __declspec(dllexport) HRESULT __stdcall KvpInitializeV2(IKvPlugin** aPlugin, const wchar_t* aRegRoot,
                                                                   int32_t aLanguageId, IKalVex* aKalVex) {
    TEntryError error;
    try {
        KvpInitializeV2Impl(aPlugin, aRegRoot, aLanguageId, aKalVex, [] { return new TTorvelPlugin; });
        return S_OK;
    } catch (...) {
        error.Set(rtl::CurrentExceptionInfo());
    }
    RaiseEntryError(error);
}
