#include "platform/vcl/MouseService.h"

#include "platform/vcl/WinControl.h"

namespace vcl {

void TMouseService::SetCaptureControl(TControl* AControl) {
    if (AControl == capture_) return;
    capture_ = AControl;
    HWND wnd = AControl ? AControl->NearestWindow() : nullptr;
    if (wnd) {
        SetCapture(wnd);
    } else {
        capture_ = nullptr;
        ReleaseCapture();
    }
}

void TMouseService::SetMouseControl(TControl* AControl) {
    if (AControl == hover_) return;
    TControl* old = hover_;
    hover_ = AControl;
    TLiveGuard alive(AControl);
    if (old) old->Perform(CM_MOUSELEAVE);
    // The leave handler may have freed the new control, or moved the pointer's control on.
    if (AControl && alive && hover_ == AControl) AControl->Perform(CM_MOUSEENTER);
}

TControl* TMouseService::MouseTarget(const TWinControl& Window, POINT P) const {
    if (capture_ && capture_->Parent() == &Window && !dynamic_cast<const TWinControl*>(capture_)) return capture_;
    return Window.ControlAtPos(P, false);
}

void TMouseService::PointerLeft(const TWinControl& Window) {
    // Leaving the window leaves it and any windowless child under the pointer.
    if (hover_ && (hover_ == &Window || hover_->Parent() == &Window)) SetMouseControl(nullptr);
}

void TMouseService::CaptureChanged(const TWinControl& Window, HWND NewCapture) noexcept {
    HWND own = Window.HandleAllocated() ? Window.NearestWindow() : nullptr;
    if (capture_ && own && capture_->NearestWindow() == own && NewCapture != own) capture_ = nullptr;
}

void TMouseService::FocusLeft(const TWinControl& Window, HWND NewFocus) {
    // The pointer's press belongs to the focused control; it ends with the focus, but not when the focus
    // moves to the pressed control (a press on a child of the focused form takes the focus to it).
    if (!capture_ || (NewFocus && capture_->NearestWindow() == NewFocus)) return;
    for (const TControl* c = capture_; c; c = c->Parent())
        if (c == &Window) {
            capture_->Perform(WM_CANCELMODE);
            return;
        }
}

void TMouseService::ControlFreed(const TControl* AControl) noexcept {
    if (hover_ == AControl) hover_ = nullptr;
    if (capture_ == AControl) {
        capture_ = nullptr;
        ReleaseCapture();
    }
}

void TMouseService::WindowDestroying(const TWinControl* AControl) noexcept {
    if (capture_ && (capture_ == AControl || capture_->Parent() == AControl)) {
        capture_ = nullptr;
        ReleaseCapture();
    }
}

}  // namespace vcl
