#include "platform/vcl/ControlCanvas.h"

#include "platform/vcl/DeviceContext.h"

namespace vcl {

TControlCanvas::TPaintScope::TPaintScope(TControlCanvas& Canvas, HDC DC)
    : canvas_(Canvas), previous_(Canvas.HandleAllocated() ? Canvas.Handle() : nullptr) {
    canvas_.SetHandle(DC);
}

TControlCanvas::TPaintScope::~TPaintScope() { canvas_.SetHandle(previous_); }

TControlCanvas::TMeasureScope::TMeasureScope(TControlCanvas& Canvas)
    : canvas_(Canvas), previous_(Canvas.HandleAllocated() ? Canvas.Handle() : nullptr), dc_(SharedMeasureDC()),
      saved_(SaveDC(dc_)) {
    canvas_.SetHandle(dc_);
}

TControlCanvas::TMeasureScope::~TMeasureScope() {
    // The canvas's objects are selected out (and deleted) before the context's state comes back.
    canvas_.SetHandle(previous_);
    RestoreDC(dc_, saved_);
}

}  // namespace vcl
