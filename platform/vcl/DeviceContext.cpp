#include "platform/vcl/DeviceContext.h"

#include "platform/rtl/SysUtils.h"

namespace vcl {

namespace {
HDC Checked(HDC dc) {
    if (!dc) throw rtl::EOutOfResources(L"Out of system resources");
    return dc;
}
}  // namespace

TWindowDC::TWindowDC(HWND Window) : window_(Window), dc_(Checked(GetDC(Window))) {}

TPaintDC::TPaintDC(HWND Window, HDC Given) : window_(Window), dc_(Given) {
    if (dc_) return;
    dc_ = Checked(BeginPaint(Window, &ps_));
    begun_ = true;
}

TPaintDC::~TPaintDC() {
    if (begun_) EndPaint(window_, &ps_);
}

TMemoryDC::TMemoryDC(HGDIOBJ Bitmap, HDC Compatible)
    : dc_(Checked(CreateCompatibleDC(Compatible))), select_(dc_.Get(), Bitmap) {}

namespace {
rtl::UniqueDc measureDc, sourceDc;

HDC Shared(rtl::UniqueDc& dc) {
    if (!dc) dc.Reset(CreateCompatibleDC(nullptr));
    return Checked(dc.Get());
}
}  // namespace

HDC SharedMeasureDC() { return Shared(measureDc); }

HDC SharedSourceDC() { return Shared(sourceDc); }

void FreeSharedDCs() noexcept {
    measureDc.Reset();
    sourceDc.Reset();
}

}  // namespace vcl
