#pragma once
// Device contexts as scopes: the screen's, a window's, a paint's (BeginPaint/EndPaint) and a memory
// context with one bitmap selected. Each releases what it took when it ends.
#include <windows.h>

#include "platform/rtl/Handles.h"

namespace vcl {

// GetDC/ReleaseDC of a window (the whole screen for none). Raises EOutOfResources when none is given.
class TWindowDC {
public:
    explicit TWindowDC(HWND Window);
    ~TWindowDC() { ReleaseDC(window_, dc_); }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    HDC Get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

class TScreenDC : public TWindowDC {
public:
    TScreenDC() : TWindowDC(nullptr) {}
};

// BeginPaint/EndPaint of a window; a paint message with a context already given (WM_PRINTCLIENT, a
// parent painting its windowless children) uses that one and paints the whole client area.
class TPaintDC {
public:
    TPaintDC(HWND Window, HDC Given);
    ~TPaintDC();
    TPaintDC(const TPaintDC&) = delete;
    TPaintDC& operator=(const TPaintDC&) = delete;
    HDC Get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
    bool begun_ = false;
    PAINTSTRUCT ps_{};
};

// A memory context compatible with Compatible (the screen for none), with Bitmap selected while it lives.
class TMemoryDC {
public:
    explicit TMemoryDC(HGDIOBJ Bitmap, HDC Compatible = nullptr);
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    HDC Get() const noexcept { return dc_.Get(); }

private:
    rtl::UniqueDc dc_;
    rtl::ScopedSelect select_;
};

// Memory contexts compatible with the screen that the layer shares, each for one use at a time (nested
// uses leave it as they found it): one that every measurement of text takes, one in which a bitmap is
// read (copied, drawn) while its canvas has no context. Made on first use, freed with the windows.
HDC SharedMeasureDC();
HDC SharedSourceDC();
void FreeSharedDCs() noexcept;

}  // namespace vcl
