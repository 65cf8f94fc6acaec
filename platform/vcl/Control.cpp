/*
 * Carries messages to a control's handlers and turns them into events, and keeps its place,
 * visibility, font and colour. Perform builds a message and calls WndProc, which passes it to
 * Dispatch; what the map does not take goes to DefaultHandler. Most property setters store the new
 * value first and then send a CM_ message, so a handler that reads the property sees the new
 * state. Changes of place also invalidate the parent's window and ask the parent to align its
 * controls again. Event handlers may free the control, so code that goes on after one checks a
 * TLiveGuard first.
 */
#include "platform/vcl/Control.h"

#include <windowsx.h>

#include "platform/crash/CrashReporter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinControl.h"

namespace vcl {

void HandleWindowException(rtl::TPersistent* Sender) noexcept {
    if (Application)
        Application->HandleException(Sender);
    else
        crash::HandleException();
}

TShiftState KeyDataToShiftState(LPARAM KeyData) noexcept {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    // Bit 29 of a key message's LParam is set while Alt is held down.
    if (KeyData & 0x20000000) s |= ssAlt;
    return s;
}

namespace {
TShiftState MouseShift(WPARAM keys) noexcept {
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    // The key flags of a mouse message have no bit for Alt, so the keyboard state is asked.
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    if (Screen) Screen->ControlFreed(this);
    // The parent is left here, apart from the owner, which ~TComponent leaves later: parent and
    // owner are separate ties and may be different objects.
    if (parent_) parent_->RemoveControl(this);
    parent_ = nullptr;
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == parent_) return;
    // The walk goes up from the new parent; meeting this control there would close a loop that
    // every later walk up the parents would follow forever. It runs before the old parent is left,
    // so a refused change has no effect.
    for (TWinControl* p = AParent; p; p = p->Parent())
        if (p == this) throw rtl::EInvalidOperation(L"A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
    // Properties taken from the parent follow the new one at once. With no parent the handlers
    // leave the last values as they are.
    if (parentFont_) Perform(CM_PARENTFONTCHANGED);
    if (parentColor_) Perform(CM_PARENTCOLORCHANGED);
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The handler runs directly, without the message queue, so this works for a control without a
    // window. The result is 0 unless something sets it.
    TMessage message{Msg, WParam, LParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

void TControl::Dispatch(TMessage& Message) {
    static constexpr TMessageEntry<TControl> map[] = {
        {WM_LBUTTONDOWN, &TControl::WMMouse},     {WM_LBUTTONUP, &TControl::WMMouse},
        {WM_LBUTTONDBLCLK, &TControl::WMMouse},   {WM_RBUTTONDOWN, &TControl::WMMouse},
        {WM_RBUTTONUP, &TControl::WMMouse},       {WM_RBUTTONDBLCLK, &TControl::WMMouse},
        {WM_MBUTTONDOWN, &TControl::WMMouse},     {WM_MBUTTONUP, &TControl::WMMouse},
        {WM_MOUSEMOVE, &TControl::WMMouse},       {CM_MOUSEENTER, &TControl::CMMouseEnter},
        {CM_MOUSELEAVE, &TControl::CMMouseLeave}, {CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged},
        {CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged}, {WM_NCHITTEST, &TControl::CMHitTest},
        {WM_CANCELMODE, &TControl::WMCancelMode},
    };
    if (!DispatchMap(map, this, Message)) DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage& Message) { Message.Result = 0; }

// Only a control with a window of its own leaves the question to DefaultHandler; any other answers
// that the point is in its client area.
void TControl::CMHitTest(TMessage& Message) {
    if (auto* self = dynamic_cast<TWinControl*>(this); self && self->HandleAllocated())
        DefaultHandler(Message);
    else
        Message.Result = HTCLIENT;
}

void TControl::WMCancelMode(TMessage& Message) {
    if (MouseCapture()) SetMouseCapture(false);
    // The press is given up, so that a button release arriving later does not count as a click.
    press_.Cancel();
    DefaultHandler(Message);
}

void TControl::WMMouse(TMessage& Message) {
    // The coordinates are signed: while the mouse is captured, a point left of or above the
    // control is negative.
    const int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
    TShiftState shift = MouseShift(Message.WParam);
    // A click or a mouse event may free the control: what follows it runs only while it lives.
    TLiveGuard alive(this);
    auto down = [&](TMouseButton button) {
        if (button == mbLeft) {
            // Capture brings the button release to this control even when the mouse has moved off
            // it; the press begun here is what the release is matched with.
            if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
            if (ControlStyle & csClickEvents) press_.Begin(TPress::pkMouse);
        }
        if (!(ControlStyle & csNoStdEvents)) MouseDown(button, shift, x, y);
    };
    // The press is ended wherever the button is released, but Click runs only for a point inside
    // the client area. PtInRect leaves out the right and bottom edges: in a control 75 wide, x =
    // 74 clicks and x = 75 does not. Capture is given up before Click, so a handler that opens a
    // window does not start with the mouse still held here.
    auto up = [&](TMouseButton button) {
        bool clicked = false;
        if (button == mbLeft) {
            // Without csClickEvents the press, if any, is the control's own.
            clicked = (ControlStyle & csClickEvents) && press_.Release(TPress::pkMouse);
            if (ControlStyle & csCaptureMouse) SetMouseCapture(false);
        }
        if (clicked) {
            RECT client = ClientRect();
            if (PtInRect(&client, POINT{x, y})) Click();
        }
        if (alive && !(ControlStyle & csNoStdEvents)) MouseUp(button, shift, x, y);
    };
    switch (Message.Msg) {
        case WM_LBUTTONDOWN: down(mbLeft); break;
        case WM_RBUTTONDOWN: down(mbRight); break;
        case WM_MBUTTONDOWN: down(mbMiddle); break;
        // Windows sends this in place of the second button-down. With csDoubleClicks it gives
        // DblClick and a MouseDown marked ssDouble, and no press is begun; without that style it
        // is handled as an ordinary press, so that fast clicking counts each time.
        case WM_LBUTTONDBLCLK:
            if (ControlStyle & csDoubleClicks) {
                DblClick();
                if (alive && !(ControlStyle & csNoStdEvents)) MouseDown(mbLeft, shift | ssDouble, x, y);
            } else {
                down(mbLeft);
            }
            break;
        case WM_RBUTTONDBLCLK: down(mbRight); break;
        case WM_LBUTTONUP: up(mbLeft); break;
        case WM_RBUTTONUP: up(mbRight); break;
        case WM_MBUTTONUP: up(mbMiddle); break;
        case WM_MOUSEMOVE:
            if (!(ControlStyle & csNoStdEvents)) MouseMove(shift, x, y);
            break;
    }
    if (alive) DefaultHandler(Message);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::CMMouseEnter(TMessage&) {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage&) {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::Click() { ClickThroughAction(this, OnClick, ActionLink()); }

void TControl::SetAction(TBasicAction* Value) {
    // Relink returns false for a null Value, so IsLoading is not reached without an action. While
    // the action itself is loading, only the properties this control still has at their defaults
    // are copied.
    if (action_.Relink(*this, Value, GetActionLinkClass())) ActionChange(Value, Value->IsLoading());
}

TControlActionLinkClass TControl::GetActionLinkClass() const { return &CreateActionLink<TControlActionLink>; }

void TControl::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
    // A basic action that is not a TContainedAction has no caption, hint or states to copy, so
    // nothing is taken from it.
    if (auto* action = dynamic_cast<TContainedAction*>(Sender)) CopyActionProperties(*this, *action, CheckDefaults);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // AComponent need not be compared: a link that still has its action stays, whichever component
    // is being removed.
    if (Operation == TOperation::opRemove) action_.DropOrphanedLink();
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

bool TControl::MouseCapture() const {
    if (!Screen) return false;
    return Screen->Mouse().CaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
    // Asking for the present state does nothing, so a control that does not hold the capture
    // cannot take it away from the one that does.
    if (!Screen || MouseCapture() == Value) return;
    Screen->Mouse().SetCaptureControl(Value ? this : nullptr);
}

// The search starts at the control itself and goes up the parents; the result is null when none of
// them has a window yet.
HWND TControl::NearestWindow() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (auto* w = dynamic_cast<const TWinControl*>(c); w && w->HandleAllocated()) return w->handle_;
    return nullptr;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Unchanged bounds stop here, with no repainting, alignment or Resize.
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    bool resized = AWidth != width_ || AHeight != height_;
    HWND parentWnd = parent_ && parent_->HandleAllocated() ? parent_->handle_ : nullptr;
    // The old rectangle is kept so that both the area left behind and the area now covered are
    // repainted in the parent's window.
    RECT old = BoundsRect();
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    if (parentWnd && visible_) {
        RECT now = BoundsRect();
        InvalidateRect(parentWnd, &old, TRUE);
        InvalidateRect(parentWnd, &now, TRUE);
    }
    RequestAlign();
    if (resized) Resize();
}

// Stores the bounds and nothing more: no repainting, no alignment and no Resize, unlike SetBounds.
void TControl::UpdateBoundsRect(const RECT& R) {
    left_ = R.left;
    top_ = R.top;
    width_ = R.right - R.left;
    height_ = R.bottom - R.top;
}

void TControl::RequestAlign() {
    // A parent that is aligning moves its controls through SetBounds, which leads back here; the
    // flag keeps that from starting another alignment inside the first.
    if (parent_ && !(parent_->ControlState & csAligning)) parent_->Realign();
}

RECT TControl::ClientRect() { return {0, 0, width_, height_}; }

void TControl::SetClientSize(int AWidth, int AHeight) { SetBounds(left_, top_, AWidth, AHeight); }

// Adds up the positions along the parents: with the parent's client area at (100, 50) and this
// control at (10, 20), the origin is (110, 70), and ScreenToClient turns the screen point (115,
// 90) into (5, 20).
POINT TControl::ClientOrigin() {
    if (!parent_) return {left_, top_};
    POINT p = parent_->ClientOrigin();
    return {p.x + left_, p.y + top_};
}

POINT TControl::ClientToScreen(POINT P) {
    POINT o = ClientOrigin();
    return {P.x + o.x, P.y + o.y};
}

POINT TControl::ScreenToClient(POINT P) {
    POINT zero = ClientToScreen(POINT{0, 0});
    return {P.x - zero.x, P.y - zero.y};
}

void TControl::SetAlign(TAlign Value) {
    if (Value == align_) return;
    align_ = Value;
    // An aligned control is anchored to the edges it fills; alTop, for example, leaves out
    // akBottom. Other values of TAlign keep the anchors as they were.
    if (Value == alLeft || Value == alRight) anchors_ = akLeft | akTop | akBottom;
    else if (Value == alTop || Value == alBottom) anchors_ = akLeft | akTop | akRight;
    else if (Value == alClient) anchors_ = akLeft | akTop | akRight | akBottom;
    RequestAlign();
}

void TControl::SetVisible(bool Value) {
    if (Value == visible_) return;
    visible_ = Value;
    // Handlers of the message may free the control, and RequestAlign reads its parent.
    TLiveGuard alive(this);
    Perform(CM_VISIBLECHANGED, Value);
    if (alive) RequestAlign();
}

void TControl::SetEnabled(bool Value) {
    if (Value == enabled_) return;
    enabled_ = Value;
    Perform(CM_ENABLEDCHANGED);
}

// A visible control passes the question on to its parent; one without a parent is not showing.
bool TControl::Showing() const {
    if (!visible_) return false;
    if (!parent_) return false;
    return parent_->Showing();
}

void TControl::SetText(const std::wstring& Value) {
    if (Value == text_) return;
    text_ = Value;
    Perform(CM_TEXTCHANGED);
}

// Font and colour share one rule: setting a value of the control's own ends taking the parent's;
// taking the parent's again copies it at once.
template <typename T>
void TControl::SetOwn(T& Field, bool& FromParent, const T& Value, UINT Changed) {
    // Cleared before the comparison: setting a value equal to the parent's must still end the
    // following of later changes in the parent.
    FromParent = false;
    if (Value == Field) return;
    Field = Value;
    Perform(Changed);
}

template <typename T>
void TControl::TakeParents(T& Field, bool FromParent, const T& ParentValue, UINT Changed) {
    // An equal value sends no message, so a change in the parent goes no further through a control
    // that already has that value.
    if (!FromParent || Field == ParentValue) return;
    Field = ParentValue;
    Perform(Changed);
}

void TControl::SetFont(const TFont& Value) { SetOwn(font_, parentFont_, Value, CM_FONTCHANGED); }

void TControl::SetParentFont(bool Value) {
    if (Value == parentFont_) return;
    parentFont_ = Value;
    // Switching this off changes only the flag; the font last taken from the parent stays.
    if (Value) Perform(CM_PARENTFONTCHANGED);
}

void TControl::CMParentFontChanged(TMessage&) {
    if (parent_) TakeParents(font_, parentFont_, parent_->font_, CM_FONTCHANGED);
}

void TControl::SetColor(TColor Value) { SetOwn(color_, parentColor_, Value, CM_COLORCHANGED); }

void TControl::SetParentColor(bool Value) {
    if (Value == parentColor_) return;
    parentColor_ = Value;
    if (Value) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::CMParentColorChanged(TMessage&) {
    if (parent_) TakeParents(color_, parentColor_, parent_->color_, CM_COLORCHANGED);
}

void TControl::Invalidate() {
    if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
    RECT r = BoundsRect();
    // An opaque control covers its whole area itself, so the background is erased only for the
    // others.
    InvalidateRect(parent_->handle_, &r, !(ControlStyle & csOpaque));
}

void TControl::ChangeScale(int M, int D) {
    if (M == D || D == 0) return;
    RECT r = BoundsRect();
    // The edges are scaled and the size is taken from their difference, so that controls that
    // touched still touch. At 3/2, a control from 5 to 10 becomes 8 to 15, 7 wide; scaling its
    // width of 5 alone would give 8 and overlap a neighbour that starts at 15.
    int l = MulDiv(r.left, M, D), t = MulDiv(r.top, M, D);
    int w = MulDiv(r.right, M, D) - l, h = MulDiv(r.bottom, M, D) - t;
    SetBounds(l, t, w, h);
    // A font taken from the parent is not scaled here, since it changes along with the parent's;
    // scaling it as well would apply the factor twice.
    if (!parentFont_) {
        TFont f = font_;
        f.Height = MulDiv(f.Height, M, D);
        font_ = f;
        Perform(CM_FONTCHANGED);
    }
}

// ---------------------------------------------------------------------------------------------------------
// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

// A derived class tries its own map first and leaves the rest to its parent class, so mouse and
// CM_ messages still reach the handlers of TControl.
void TGraphicControl::Dispatch(TMessage& Message) {
    static constexpr TMessageEntry<TGraphicControl> map[] = {{WM_PAINT, &TGraphicControl::WMPaint}};
    if (!DispatchMap(map, this, Message)) TControl::Dispatch(Message);
}

void TGraphicControl::WMPaint(TMessage& Message) {
    // This control has no window to get a device context from, so the sender passes one in WParam;
    // without it nothing is painted.
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (!dc) return;
    TControlCanvas::TPaintScope scope(canvas_, dc);
    Paint();
}

}  // namespace vcl
