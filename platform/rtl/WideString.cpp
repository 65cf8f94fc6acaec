#include "platform/rtl/WideString.h"

#include <new>

namespace rtl {

BSTR AllocBstr(std::wstring_view text) {
    if (text.empty()) return nullptr;
    BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!b) throw std::bad_alloc();
    return b;
}

WideString::WideString(std::wstring_view text) : b_(AllocBstr(text)) {}

WideString& WideString::operator=(WideString&& o) noexcept {
    if (this != &o) {
        Reset();
        b_ = o.Detach();
    }
    return *this;
}

void WideString::Reset() noexcept {
    if (b_) SysFreeString(b_);
    b_ = nullptr;
}

}
