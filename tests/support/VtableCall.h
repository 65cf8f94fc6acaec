#pragma once
// Calls an interface operation by its slot number, as a host compiled elsewhere would:
// slot n is the n-th operation after QueryInterface, AddRef and Release.
#include <windows.h>

namespace testsupport {

template <typename... A>
HRESULT CallSlot(void* aInterface, int aSlot, A... aArgs) {
    using TSlot = HRESULT(__stdcall*)(void*, A...);
    void** vtable = *static_cast<void***>(aInterface);
    return reinterpret_cast<TSlot>(vtable[2 + aSlot])(aInterface, aArgs...);
}

}  // namespace testsupport
