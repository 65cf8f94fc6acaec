#include "platform/vcl/ExtCtrls.h"

#include <cmath>

namespace vcl {

// ---------------------------------------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle |= csReplicatable;
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
    if (Value == shape_) return;
    shape_ = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (Value == style_) return;
    style_ = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas& c = Canvas();
    TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = Width(), h = Height();
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        c.Pen().Color = color;
        c.Pen().Width = 1;
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    switch (shape_) {
        case bsBox:
            line(first, 0, h - 1, 0, 0);
            line(first, 0, 0, w - 1, 0);
            line(second, w - 1, 0, w - 1, h - 1);
            line(second, w - 1, h - 1, -1, h - 1);
            break;
        case bsFrame:
            line(first, 0, 0, w - 1, 0);
            line(first, 0, 0, 0, h - 1);
            line(first, w - 2, 1, w - 2, h - 2);
            line(first, 1, h - 2, w - 1, h - 2);
            line(second, 1, 1, w - 2, 1);
            line(second, 1, 1, 1, h - 2);
            line(second, w - 1, 0, w - 1, h);
            line(second, 0, h - 1, w, h - 1);
            break;
        case bsTopLine:
            line(first, 0, 0, w, 0);
            line(second, 0, 1, w, 1);
            break;
        case bsBottomLine:
            line(first, 0, h - 2, w, h - 2);
            line(second, 0, h - 1, w, h - 1);
            break;
        case bsLeftLine:
            line(first, 0, 0, 0, h);
            line(second, 1, 0, 1, h);
            break;
        case bsRightLine:
            line(first, w - 2, 0, w - 2, h);
            line(second, w - 1, 0, w - 1, h);
            break;
        case bsSpacer: break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
    ControlStyle |= csReplicatable;
    picture_->OnChange = rtl::MakeMethod<&TImage::PictureChanged>(this);
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() { picture_->OnChange = {}; }

void TImage::PictureChanged(rtl::TPersistent*) { Invalidate(); }

void TImage::SetCenter(bool Value) {
    if (Value == center_) return;
    center_ = Value;
    Invalidate();
}

void TImage::SetStretch(bool Value) {
    if (Value == stretch_) return;
    stretch_ = Value;
    Invalidate();
}

void TImage::SetProportional(bool Value) {
    if (Value == proportional_) return;
    proportional_ = Value;
    Invalidate();
}

RECT TImage::DestRect() {
    int w = picture_->Width(), h = picture_->Height();
    const int cw = ClientWidth(), ch = ClientHeight();
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            double scale = std::min(double(cw) / w, double(ch) / h);
            w = static_cast<int>(std::lround(w * scale));
            h = static_cast<int>(std::lround(h * scale));
        } else {
            w = cw;
            h = ch;
        }
    }
    RECT r{0, 0, w, h};
    if (center_) OffsetRect(&r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint() {
    if (TGraphic* g = picture_->Graphic(); g && !g->Empty()) Canvas().StretchDraw(DestRect(), *g);
}

// ---------------------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    enabled_ = false;
    UpdateTimer();
}

void TTimer::SetEnabled(bool Value) {
    if (Value == enabled_) return;
    enabled_ = Value;
    UpdateTimer();
}

void TTimer::SetInterval(UINT Value) {
    if (Value == interval_) return;
    interval_ = Value;
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    if (window_) {
        KillTimer(window_, 1);
        if (!(enabled_ && interval_ != 0 && OnTimer)) {
            HWND wnd = window_;
            window_ = nullptr;
            DeallocateHWnd(wnd);
        }
    }
    if (enabled_ && interval_ != 0 && OnTimer) {
        if (!window_) window_ = AllocateHWnd(this);
        if (!SetTimer(window_, 1, interval_, nullptr)) rtl::RaiseLastOSError(L"SetTimer");
    }
}

bool TTimer::WindowMessage(TMessage& Message) {
    switch (Message.Msg) {
        case WM_TIMER: Timer(); return true;
        case WM_NCDESTROY: window_ = nullptr; return false;
        default: return false;
    }
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}

}  // namespace vcl
