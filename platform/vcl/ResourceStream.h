#pragma once
// A read-only stream over a resource of a module.
#include <windows.h>

#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {

class EResNotFound : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TResourceStream : public rtl::TCustomMemoryStream {
public:
    // EResNotFound when the module has no such resource.
    TResourceStream(HINSTANCE Instance, const std::wstring& ResName, const wchar_t* ResType);
    TResourceStream(HINSTANCE Instance, int ResID, const wchar_t* ResType);
    // Resources are read-only: EStreamError.
    int32_t Write(const void* buffer, int32_t count) override;

private:
    void Initialize(HINSTANCE instance, const wchar_t* name, const wchar_t* type, const std::wstring& shownName);
};

}  // namespace vcl
