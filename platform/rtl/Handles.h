#pragma once
// One RAII template for Windows handles; one alias per kind.
#include <windows.h>

#include <utility>

namespace rtl {

// Traits: a handle type, its close call, and the value that means "none" (nullptr by default;
// a handle equal to either nullptr or Invalid() is never closed).
template <typename Traits>
class UniqueHandle {
public:
    using H = typename Traits::type;
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(H h) noexcept : h_(h) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) Reset(o.Release());
        return *this;
    }
    ~UniqueHandle() { Reset(); }

    H Get() const noexcept { return h_; }
    bool Valid() const noexcept { return h_ != H{} && h_ != Traits::Invalid(); }
    explicit operator bool() const noexcept { return Valid(); }
    H Release() noexcept { return std::exchange(h_, H{}); }
    void Reset(H h = H{}) noexcept {
        H old = std::exchange(h_, h);
        if (old != H{} && old != Traits::Invalid()) Traits::Close(old);
    }
    // For an out parameter: closes what is held and gives the slot.
    H* Put() noexcept {
        Reset();
        return &h_;
    }

private:
    H h_{};
};

#define RTL_HANDLE_TRAITS(Name, Type, CloseCall, InvalidValue)                  \
    struct Name {                                                               \
        using type = Type;                                                      \
        static type Invalid() noexcept { return InvalidValue; }                 \
        static void Close(type h) noexcept { CloseCall(h); }                    \
    }

RTL_HANDLE_TRAITS(FileTraits, HANDLE, CloseHandle, INVALID_HANDLE_VALUE);
RTL_HANDLE_TRAITS(KernelTraits, HANDLE, CloseHandle, nullptr);
RTL_HANDLE_TRAITS(KeyTraits, HKEY, RegCloseKey, nullptr);
RTL_HANDLE_TRAITS(ModuleTraits, HMODULE, FreeLibrary, nullptr);
RTL_HANDLE_TRAITS(GdiTraits, HGDIOBJ, DeleteObject, nullptr);
RTL_HANDLE_TRAITS(BitmapTraits, HBITMAP, DeleteObject, nullptr);
RTL_HANDLE_TRAITS(FontTraits, HFONT, DeleteObject, nullptr);
RTL_HANDLE_TRAITS(BrushTraits, HBRUSH, DeleteObject, nullptr);
RTL_HANDLE_TRAITS(PaletteTraits, HPALETTE, DeleteObject, nullptr);
RTL_HANDLE_TRAITS(DcTraits, HDC, DeleteDC, nullptr);
RTL_HANDLE_TRAITS(FindTraits, HANDLE, FindClose, INVALID_HANDLE_VALUE);
RTL_HANDLE_TRAITS(WindowTraits, HWND, DestroyWindow, nullptr);
RTL_HANDLE_TRAITS(IconTraits, HICON, DestroyIcon, nullptr);
inline void FreeGlobal(HGLOBAL h) noexcept { GlobalFree(h); }
RTL_HANDLE_TRAITS(GlobalTraits, HGLOBAL, FreeGlobal, nullptr);
inline void ReleaseScreenDc(HDC dc) noexcept { ReleaseDC(nullptr, dc); }
// The screen's device context of GetDC(nullptr).
RTL_HANDLE_TRAITS(ScreenDcTraits, HDC, ReleaseScreenDc, nullptr);

using UniqueFile = UniqueHandle<FileTraits>;
using UniqueKernelHandle = UniqueHandle<KernelTraits>;
using UniqueKey = UniqueHandle<KeyTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueGdiObject = UniqueHandle<GdiTraits>;
using UniqueBitmap = UniqueHandle<BitmapTraits>;
using UniqueFont = UniqueHandle<FontTraits>;
using UniqueBrush = UniqueHandle<BrushTraits>;
using UniquePalette = UniqueHandle<PaletteTraits>;
using UniqueDc = UniqueHandle<DcTraits>;
using UniqueFind = UniqueHandle<FindTraits>;
using UniqueWindow = UniqueHandle<WindowTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueGlobal = UniqueHandle<GlobalTraits>;
using UniqueScreenDc = UniqueHandle<ScreenDcTraits>;

// Locks a global memory block for its lifetime; Data() is null when the block cannot be locked.
class ScopedGlobalLock {
public:
    explicit ScopedGlobalLock(HGLOBAL h) noexcept : h_(h), data_(h ? GlobalLock(h) : nullptr) {}
    ScopedGlobalLock(const ScopedGlobalLock&) = delete;
    ScopedGlobalLock& operator=(const ScopedGlobalLock&) = delete;
    ~ScopedGlobalLock() {
        if (data_) GlobalUnlock(h_);
    }
    void* Data() const noexcept { return data_; }

private:
    HGLOBAL h_;
    void* data_;
};

namespace detail {
inline HGDIOBJ SelectInto(HDC dc, HGDIOBJ obj) noexcept { return SelectObject(dc, obj); }
// In the background: the palettes here are for pixel memory, not for the foreground window.
inline HPALETTE SelectInto(HDC dc, HPALETTE palette) noexcept { return SelectPalette(dc, palette, FALSE); }
}  // namespace detail

// Selects an object (or a palette) into a DC and selects the previous one back when it goes out of scope.
template <typename H>
class BasicScopedSelect {
public:
    BasicScopedSelect(HDC dc, H obj) noexcept : dc_(dc), old_(detail::SelectInto(dc, obj)) {}
    BasicScopedSelect(const BasicScopedSelect&) = delete;
    BasicScopedSelect& operator=(const BasicScopedSelect&) = delete;
    ~BasicScopedSelect() {
        if (old_) detail::SelectInto(dc_, old_);
    }
    // Selects another object in the same slot; the end of the scope still restores the first one's predecessor.
    void Reselect(H obj) noexcept {
        H previous = detail::SelectInto(dc_, obj);
        if (!old_) old_ = previous;
    }
private:
    HDC dc_;
    H old_;
};

using ScopedSelect = BasicScopedSelect<HGDIOBJ>;
using ScopedSelectPalette = BasicScopedSelect<HPALETTE>;

}
