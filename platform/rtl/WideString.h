#pragma once
// BSTR helpers: the host contract's wide strings.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

namespace rtl {

// A BSTR owned by this object.
class WideString {
public:
    WideString() noexcept = default;
    explicit WideString(std::wstring_view text);
    WideString(const WideString&) = delete;
    WideString& operator=(const WideString&) = delete;
    WideString(WideString&& o) noexcept : b_(o.Detach()) {}
    WideString& operator=(WideString&& o) noexcept;
    ~WideString() { Reset(); }

    void Reset() noexcept;
    BSTR Get() const noexcept { return b_; }
    // For an out parameter: frees what is held and gives the slot.
    BSTR* Put() noexcept {
        Reset();
        return &b_;
    }
    BSTR Detach() noexcept {
        BSTR b = b_;
        b_ = nullptr;
        return b;
    }
    std::wstring Str() const { return ToWString(b_); }
    // The text where the BSTR holds it: valid while this object keeps it.
    std::wstring_view View() const noexcept {
        return b_ ? std::wstring_view(b_, SysStringLen(b_)) : std::wstring_view();
    }

    static std::wstring ToWString(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

private:
    BSTR b_ = nullptr;
};

// A new BSTR for text (nullptr for the empty text, as the platform passes it); raises when out of memory.
BSTR AllocBstr(std::wstring_view text);

}
