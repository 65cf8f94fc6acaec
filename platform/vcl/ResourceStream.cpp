#include "platform/vcl/ResourceStream.h"

namespace vcl {

TResourceStream::TResourceStream(HINSTANCE Instance, const std::wstring& ResName, const wchar_t* ResType) {
    Initialize(Instance, ResName.c_str(), ResType, ResName);
}

TResourceStream::TResourceStream(HINSTANCE Instance, int ResID, const wchar_t* ResType) {
    Initialize(Instance, MAKEINTRESOURCEW(ResID), ResType, std::to_wstring(ResID));
}

void TResourceStream::Initialize(HINSTANCE instance, const wchar_t* name, const wchar_t* type,
                                 const std::wstring& shownName) {
    HRSRC info = FindResourceW(instance, name, type);
    HGLOBAL handle = info ? LoadResource(instance, info) : nullptr;
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) throw EResNotFound(L"Resource " + shownName + L" not found");
    // Resource memory lives as long as the module; there is nothing to release.
    SetPointer(data, SizeofResource(instance, info));
}

int32_t TResourceStream::Write(const void*, int32_t) {
    throw rtl::EStreamError(L"Can't write to a read-only resource stream");
}

}  // namespace vcl
