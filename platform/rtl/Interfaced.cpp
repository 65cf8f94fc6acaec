#include "platform/rtl/Interfaced.h"

#include <cstdio>

namespace rtl {

HRESULT TInterfacedObject::DoQueryInterface(REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!GetInterface(iid, out) || !*out) return E_NOINTERFACE;
    DoAddRef();
    return S_OK;
}

ULONG TInterfacedObject::DoRelease() noexcept {
    LONG n = InterlockedDecrement(&refCount_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

EOleSysError::EOleSysError(std::wstring message, HRESULT errorCode)
    : Exception(std::move(message)), errorCode_(errorCode) {}

void RaiseOleError(HRESULT status, const wchar_t* call) {
    std::wstring text = SysErrorMessage(static_cast<unsigned long>(status));
    if (text.empty()) {
        wchar_t buf[64];
        swprintf(buf, 64, L"Error 0x%08X", static_cast<unsigned>(status));
        text = buf;
    }
    if (call && *call) text += std::wstring(L" (") + call + L")";
    throw EOleSysError(text, status);
}

}
