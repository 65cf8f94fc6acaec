#include "platform/vcl/ControlCanvas.h"

#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {

namespace {
rtl::UniqueDc measureDc;
}  // namespace

HDC MeasureContext() {
    if (!measureDc) measureDc.Reset(CreateCompatibleDC(nullptr));
    if (!measureDc) throw rtl::EOutOfResources(L"Out of system resources");
    return measureDc.Get();
}

void FreeMeasureContext() noexcept { measureDc.Reset(); }

TControlCanvas::TPaintScope::TPaintScope(TControlCanvas& Canvas, HDC DC)
    : canvas_(Canvas), previous_(Canvas.HandleAllocated() ? Canvas.Handle() : nullptr) {
    canvas_.SetHandle(DC);
}

TControlCanvas::TPaintScope::~TPaintScope() { canvas_.SetHandle(previous_); }

TControlCanvas::TMeasureScope::TMeasureScope(TControlCanvas& Canvas)
    : canvas_(Canvas), previous_(Canvas.HandleAllocated() ? Canvas.Handle() : nullptr), dc_(MeasureContext()),
      saved_(SaveDC(dc_)) {
    canvas_.SetHandle(dc_);
}

TControlCanvas::TMeasureScope::~TMeasureScope() {
    // The canvas's objects are selected out (and deleted) before the context's state comes back.
    canvas_.SetHandle(previous_);
    RestoreDC(dc_, saved_);
}

}  // namespace vcl
