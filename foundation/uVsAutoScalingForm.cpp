#include "foundation/uVsAutoScalingForm.h"

#include <cmath>

int VsScaledPPI(int aPPI, float aScale) noexcept {
    return static_cast<int>(std::lrint(static_cast<long double>(aPPI) * aScale));
}

TVsAutoScalingForm::TVsAutoScalingForm(vcl::TComponent* aOwner) : vcl::TForm(aOwner) {
    RecordOrigin();
    RegisterScalableForm(this);
}

TVsAutoScalingForm::~TVsAutoScalingForm() { UnregisterScalableForm(this); }

void TVsAutoScalingForm::RecordOrigin() noexcept {
    theOrgWidth = Width();
    theOrgHeight = Height();
    theOrgPPI = PixelsPerInch();
}

void TVsAutoScalingForm::Loaded() {
    vcl::TForm::Loaded();
    RecordOrigin();
}

void TVsAutoScalingForm::ApplyScale() {
    const int current = PixelsPerInch();
    const int target = VsScaledPPI(vcl::Screen->MonitorFromRect(BoundsRect()).PixelsPerInch, GetUiScale());
    if (target == current) return;
    if (OnBeforeMonitorDpiChanged) OnBeforeMonitorDpiChanged(this, current, target);
    ScaleForPPI(target);
    if (OnAfterMonitorDpiChanged) OnAfterMonitorDpiChanged(this, current, target);
}

void TVsAutoScalingForm::DoShow() {
    ApplyScale();
    vcl::TForm::DoShow();
}

void TVsAutoScalingForm::Dispatch(vcl::TMessage& Message) {
    static constexpr vcl::TMessageEntry<TVsAutoScalingForm> map[] = {
        {vcl::WM_DPICHANGED_MESSAGE, &TVsAutoScalingForm::WMDpiChanged}};
    if (!vcl::DispatchMap(map, this, Message)) vcl::TForm::Dispatch(Message);
}

void TVsAutoScalingForm::WMDpiChanged(vcl::TMessage& Message) {
    if (Message.Source != vcl::msWindow) {
        // Anyone's message: the densities and the rectangle are not read; the monitor's density is.
        ApplyScale();
        Message.Result = 0;
        return;
    }
    const float scale = GetUiScale();
    const int y = VsScaledPPI(HIWORD(Message.WParam), scale);
    const int x = VsScaledPPI(LOWORD(Message.WParam), scale);
    // The system's rectangle stays as it was: the form takes its own copy.
    RECT suggested = SuggestedBounds(Message, y);
    if (!IsSizeable() && theOrgPPI > 0) {
        suggested.right = suggested.left + MulDiv(theOrgWidth, x, theOrgPPI);
        suggested.bottom = suggested.top + MulDiv(theOrgHeight, y, theOrgPPI);
    }
    ApplyDensity(y, suggested);
    Message.Result = 0;
}
