#pragma once
// The pointer as the layer follows it: the control that holds the capture (its window holds the system's)
// and the control under the pointer, with the rules of both for the windows that route mouse messages to
// their windowless children. One for the layer, kept by the screen (TScreen::Mouse).
#include <windows.h>

namespace vcl {

class TControl;
class TWinControl;

class TMouseService {
public:
    TControl* CaptureControl() const noexcept { return capture_; }
    // Gives the capture to the control's window (none: releases it).
    void SetCaptureControl(TControl* AControl);
    TControl* MouseControl() const noexcept { return hover_; }
    // Sends CM_MOUSELEAVE to the old control and CM_MOUSEENTER to the new one when they differ.
    void SetMouseControl(TControl* AControl);

    // Which control of Window takes a mouse message at P (client coordinates): a windowless child that
    // holds the capture, else the topmost enabled windowless child under P, else none (Window itself).
    TControl* MouseTarget(const TWinControl& Window, POINT P) const;
    // The pointer left Window: neither it nor a windowless child of it is under the pointer any more.
    void PointerLeft(const TWinControl& Window);
    // Window's WM_CAPTURECHANGED: the capture went to NewCapture.
    void CaptureChanged(const TWinControl& Window, HWND NewCapture) noexcept;
    // The focus left Window for NewFocus: a press held by Window, or by a control inside it, is cancelled,
    // unless the focus went to the window of the pressed control itself.
    void FocusLeft(const TWinControl& Window, HWND NewFocus);

    // A control going away no longer holds the capture or counts as hovered; nor does a window's control.
    void ControlFreed(const TControl* AControl) noexcept;
    void WindowDestroying(const TWinControl* AControl) noexcept;

private:
    TControl* capture_ = nullptr;
    TControl* hover_ = nullptr;
};

}  // namespace vcl
