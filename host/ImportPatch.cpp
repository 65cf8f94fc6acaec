#include "host/ImportPatch.h"

#include "platform/rtl/SysUtils.h"

namespace kvhost {
namespace {

void WriteSlot(void** aSlot, void* aValue) {
    DWORD old = 0;
    if (!VirtualProtect(aSlot, sizeof *aSlot, PAGE_READWRITE, &old)) rtl::RaiseLastOSError(L"VirtualProtect");
    *aSlot = aValue;
    VirtualProtect(aSlot, sizeof *aSlot, old, &old);
}

// The import-address slot of aFunction from aLibrary, found through the names of the module's imports.
void** FindSlot(HMODULE aModule, const char* aLibrary, const char* aFunction) {
    auto* base = reinterpret_cast<BYTE*>(aModule);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return nullptr;
    for (auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), aLibrary) != 0) continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), aFunction) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

}  // namespace

TImportPatch::TImportPatch(HMODULE aModule, const char* aLibrary, const char* aFunction, void* aReplacement) {
    slot_ = FindSlot(aModule, aLibrary, aFunction);
    if (!slot_)
        throw rtl::Exception(L"The plug-in does not import " + rtl::Utf8ToWide(aLibrary) + L"!" +
                             rtl::Utf8ToWide(aFunction));
    original_ = *slot_;
    WriteSlot(slot_, aReplacement);
}

TImportPatch::~TImportPatch() {
    try {
        WriteSlot(slot_, original_);
    } catch (...) {
    }
}

}  // namespace kvhost
