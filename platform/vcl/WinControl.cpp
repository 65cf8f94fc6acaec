#include "platform/vcl/WinControl.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WindowRegistry.h"

namespace vcl {

namespace {

// The window's rectangle in its parent's client coordinates (on the screen for a top-level window).
RECT BoundsInParent(HWND wnd) noexcept {
    RECT r;
    GetWindowRect(wnd, &r);
    if (HWND parent = GetParent(wnd); parent && (GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    while (!controls_.empty()) delete controls_.back();
    DestroyHandle();
    // Leaves the parent's tab order while it is still a windowed control: by the time ~TControl
    // removes it from the parent, it no longer casts to one.
    if (TWinControl* parent = Parent()) std::erase(parent->tabList_, this);
}

void TWinControl::BeforeDestruction() noexcept {
    // Destroys the window (and so those of the children) while every override still exists.
    DestroyHandle();
    TControl::BeforeDestruction();
}

TControl* TWinControl::Controls(int Index) const {
    rtl::CheckListIndex(Index, ControlCount());
    return controls_[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
    controls_.push_back(AControl);
    AControl->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        tabList_.push_back(w);
        // A control that leaves a parent loses its window there (RemoveControl); it gets a new one here.
        if (HandleAllocated()) w->CreateHandle();
    } else if (HandleAllocated() && AControl->visible_) {
        RECT r = AControl->BoundsRect();
        InvalidateRect(handle_, &r, TRUE);
    }
    if (AControl->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* AControl) noexcept {
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        std::erase(tabList_, w);
        // A window cannot stay on a parent that no longer holds its control.
        if (!IsDestroying()) w->DestroyHandle();
    } else if (HandleAllocated() && AControl->visible_) {
        // The parent paints the area again; from ~TControl every control, windowed or not, comes here.
        RECT r = AControl->BoundsRect();
        InvalidateRect(handle_, &r, TRUE);
    }
    controls_.erase(std::remove(controls_.begin(), controls_.end(), AControl), controls_.end());
    AControl->parent_ = nullptr;
}

HWND TWinControl::Handle() {
    if (!handle_) CreateHandle();
    return handle_;
}

void TWinControl::CreateParams(TCreateParams& Params) {
    Params.Caption = Text();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (Visible()) Params.Style |= WS_VISIBLE;
    if (!Enabled()) Params.Style |= WS_DISABLED;
    if (TabStop()) Params.Style |= WS_TABSTOP;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    if (!Parent()) throw rtl::EInvalidOperation(L"Control '" + Name() + L"' has no parent window");
    Params.WndParent = Parent()->Handle();
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    const wchar_t* cls = LayerWindowClass(params.WindowClassStyle, &TWinControl::WindowProcedure);
    if (handle_) return;  // the parent's creation made this window already
    ControlState |= csCreating;
    HWND wnd;
    {
        TWindowCreation creation(this);
        wnd = CreateWindowExW(params.ExStyle, cls, params.Caption.c_str(), params.Style, params.X, params.Y,
                              params.Width, params.Height, params.WndParent, nullptr, CodeModule(), nullptr);
    }
    ControlState &= ~csCreating;
    if (!wnd) rtl::RaiseLastOSError(L"CreateWindowEx");
    handle_ = wnd;
}

void TWinControl::CreateHandle() {
    if (handle_) return;
    CreateWnd();
    // A request posted to the window before went with it.
    if (deferred_) PostMessageW(handle_, CM_DEFERRED, 0, 0);
    // The window may differ from what was asked (a minimum size, a top-level frame); the object follows.
    UpdateBoundsRect(BoundsInParent(handle_));
    for (TWinControl* child : tabList_) child->CreateHandle();
    Realign();
}

void TWinControl::DestroyWnd() noexcept {
    if (WindowsOrphaned()) {
        OrphanWindow(handle_);
        handle_ = nullptr;
        return;
    }
    DestroyWindow(handle_);
}

void TWinControl::DestroyHandle() noexcept {
    if (!handle_) return;
    if (Screen) Screen->Mouse().WindowDestroying(this);
    DestroyWnd();
    handle_ = nullptr;
}

void TWinControl::RecreateWnd() {
    if (!handle_) return;
    bool focused = Focused();
    DestroyHandle();
    CreateHandle();
    if (focused && CanFocus()) SetFocus();
}

void TWinControl::DefaultHandler(TMessage& Message) {
    if (handle_)
        Message.Result = DefWindowProcW(handle_, Message.Msg, Message.WParam, Message.LParam);
    else
        TControl::DefaultHandler(Message);
}

LRESULT CALLBACK TWinControl::WindowProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const TWindowObject object = WindowObject(hwnd);
    TWinControl* control = object.Control;
    if (object.Bound) control->handle_ = hwnd;
    const TMessageSource source = WindowMessageSource();
    if (!control || !AdmittedFromWindow(msg)) {
        if (msg == WM_NCDESTROY) ForgetWindow(hwnd);
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    TMessage message{msg, wp, lp, 0, source};
    // A handler may free the control: nothing of it is used once it is gone.
    TLiveGuard alive(control);
    // No exception may cross the window manager.
    try {
        control->WndProc(message);
    } catch (...) {
        HandleWindowException(alive ? control : nullptr);
    }
    if (msg == WM_NCDESTROY) {
        ForgetWindow(hwnd);
        if (alive && control->handle_ == hwnd) control->handle_ = nullptr;
    }
    return message.Result;
}

void TWinControl::Dispatch(TMessage& Message) {
    static constexpr TMessageEntry<TWinControl> map[] = {
        {WM_PAINT, &TWinControl::WMPaint},
        {WM_PRINTCLIENT, &TWinControl::WMPaint},
        {WM_ERASEBKGND, &TWinControl::WMEraseBkgnd},
        {WM_WINDOWPOSCHANGED, &TWinControl::WMWindowPosChanged},
        {WM_SETFOCUS, &TWinControl::WMSetFocus},
        {WM_KILLFOCUS, &TWinControl::WMKillFocus},
        {WM_KEYDOWN, &TWinControl::WMKeyDown},
        {WM_SYSKEYDOWN, &TWinControl::WMKeyDown},
        {WM_KEYUP, &TWinControl::WMKeyUp},
        {WM_SYSKEYUP, &TWinControl::WMKeyUp},
        {WM_CHAR, &TWinControl::WMChar},
        {WM_SYSCHAR, &TWinControl::WMSysChar},
        {WM_LBUTTONDOWN, &TWinControl::WMMouseRouted},
        {WM_LBUTTONUP, &TWinControl::WMMouseRouted},
        {WM_LBUTTONDBLCLK, &TWinControl::WMMouseRouted},
        {WM_RBUTTONDOWN, &TWinControl::WMMouseRouted},
        {WM_RBUTTONUP, &TWinControl::WMMouseRouted},
        {WM_RBUTTONDBLCLK, &TWinControl::WMMouseRouted},
        {WM_MBUTTONDOWN, &TWinControl::WMMouseRouted},
        {WM_MBUTTONUP, &TWinControl::WMMouseRouted},
        {WM_MOUSEMOVE, &TWinControl::WMMouseRouted},
        {WM_MOUSELEAVE, &TWinControl::WMMouseLeave},
        {WM_SETCURSOR, &TWinControl::WMSetCursor},
        {WM_CTLCOLORSTATIC, &TWinControl::WMCtlColor},
        {WM_CAPTURECHANGED, &TWinControl::WMCaptureChanged},
        {CM_DIALOGKEY, &TWinControl::CMDialogKey},
        {CM_DIALOGCHAR, &TWinControl::CMDialogChar},
        {CM_FOCUSCHANGED, &TWinControl::CMFocusChanged},
        {CM_FONTCHANGED, &TWinControl::CMFontChanged},
        {CM_COLORCHANGED, &TWinControl::CMColorChanged},
        {CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged},
        {CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged},
        {CM_TEXTCHANGED, &TWinControl::CMTextChanged},
        {CM_SYSCOLORCHANGE, &TWinControl::CMSysColorChange},
        {WM_SYSCOLORCHANGE, &TWinControl::CMSysColorChange},
        {CM_DEFERRED, &TWinControl::CMDeferred},
    };
    if (!DispatchMap(map, this, Message)) TControl::Dispatch(Message);
}

void TWinControl::WMCaptureChanged(TMessage& Message) {
    if (Screen) Screen->Mouse().CaptureChanged(*this, reinterpret_cast<HWND>(Message.LParam));
    DefaultHandler(Message);
}

// Painting ------------------------------------------------------------------------------------------------

void TWinControl::WMPaint(TMessage& Message) {
    // WParam carries a context when a parent paints into a buffer or a window is printed.
    TPaintDC paint(handle_, reinterpret_cast<HDC>(Message.WParam));
    {
        const int saved = SaveDC(paint.Get());
        rtl::ScopeExit restore([&] { RestoreDC(paint.Get(), saved); });
        PaintWindow(paint.Get());
    }
    PaintControls(paint.Get(), nullptr);
    Message.Result = 0;
}

void TWinControl::PaintHandler(TMessage& Message) { WMPaint(Message); }

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto it = controls_.begin();
    if (First) it = std::find(controls_.begin(), controls_.end(), First);
    for (; it != controls_.end(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c) || !c->visible_) continue;
        RECT r = c->BoundsRect();
        if (!RectVisible(DC, &r)) continue;
        const int saved = SaveDC(DC);
        rtl::ScopeExit restore([&] { RestoreDC(DC, saved); });
        // The child paints in its own coordinates, clipped to its bounds.
        POINT org;
        GetViewportOrgEx(DC, &org);
        SetViewportOrgEx(DC, org.x + c->left_, org.y + c->top_, nullptr);
        IntersectClipRect(DC, 0, 0, c->width_, c->height_);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    }
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    RECT r;
    GetClientRect(handle_, &r);
    rtl::UniqueBrush brush(CreateSolidBrush(ColorToRGB(Color())));
    ::FillRect(dc, &r, brush.Get());
    Message.Result = 1;
}

void TWinControl::Invalidate() {
    if (handle_) InvalidateRect(handle_, nullptr, !(ControlStyle & csOpaque));
}

// Bounds and alignment ------------------------------------------------------------------------------------

RECT TWinControl::ClientRect() {
    if (!handle_) return TControl::ClientRect();
    RECT r;
    GetClientRect(handle_, &r);
    return r;
}

POINT TWinControl::ClientOrigin() {
    POINT p{0, 0};
    if (handle_) {
        ::ClientToScreen(handle_, &p);
        return p;
    }
    return TControl::ClientOrigin();
}

void TWinControl::SetClientSize(int AWidth, int AHeight) {
    RECT client = ClientRect();
    SetBounds(Left(), Top(), Width() - client.right + AWidth, Height() - client.bottom + AHeight);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!handle_) {
        int oldW = Width(), oldH = Height();
        TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        if (oldW != AWidth || oldH != AHeight) {
            AnchorChildren(oldW, oldH);
            Realign();
        }
        return;
    }
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
    // WM_WINDOWPOSCHANGED brings the window's bounds back into the object.
    SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
    auto* wp = reinterpret_cast<WINDOWPOS*>(Message.LParam);
    DefaultHandler(Message);
    if (wp->flags & SWP_NOSIZE && wp->flags & SWP_NOMOVE) return;
    RECT r = BoundsInParent(handle_);
    int oldW = Width(), oldH = Height();
    bool resized = r.right - r.left != oldW || r.bottom - r.top != oldH;
    bool changed = resized || r.left != Left() || r.top != Top();
    UpdateBoundsRect(r);
    if (resized) {
        AnchorChildren(oldW, oldH);
        Realign();
        Resize();
    }
    if (changed) RequestAlign();
}

void TWinControl::AnchorChildren(int OldWidth, int OldHeight) {
    int dw = Width() - OldWidth, dh = Height() - OldHeight;
    if ((dw == 0 && dh == 0) || OldWidth == 0 || OldHeight == 0) return;
    // Alignment is held back while a control is scaled: its children are scaled to their places already,
    // and anchoring them to the new size as well would move them twice.
    if (alignLevel_ > 0) return;
    ControlState |= csAligning;
    rtl::ScopeExit aligned([this] { ControlState &= ~csAligning; });
    for (TControl* c : std::vector<TControl*>(controls_)) {
        if (c->align_ != alNone) continue;
        int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        if (c->anchors_ & akRight) {
            if (c->anchors_ & akLeft) w += dw;
            else l += dw;
        }
        if (c->anchors_ & akBottom) {
            if (c->anchors_ & akTop) h += dh;
            else t += dh;
        }
        c->SetBounds(l, t, w, h);
    }
}

void TWinControl::Realign() {
    if (alignLevel_ > 0 || (ControlState & csAligning)) return;
    RECT r = ClientRect();
    ControlState |= csAligning;
    rtl::ScopeExit aligned([this] { ControlState &= ~csAligning; });
    AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl*, RECT& Rect) {
    for (TAlign side : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : controls_) {
            if (c->align_ != side || !c->visible_) continue;
            int w = c->width_, h = c->height_;
            RECT b{};
            switch (side) {
                case alTop: b = {Rect.left, Rect.top, Rect.right, Rect.top + h}; Rect.top += h; break;
                case alBottom: b = {Rect.left, Rect.bottom - h, Rect.right, Rect.bottom}; Rect.bottom -= h; break;
                case alLeft: b = {Rect.left, Rect.top, Rect.left + w, Rect.bottom}; Rect.left += w; break;
                case alRight: b = {Rect.right - w, Rect.top, Rect.right, Rect.bottom}; Rect.right -= w; break;
                default: b = Rect; break;
            }
            c->SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
        }
    }
}

void TWinControl::ChangeScale(int M, int D) {
    if (M == D || D == 0) return;
    DisableAlign();
    {
        rtl::ScopeExit resume([this] { ResumeAlign(); });
        for (TControl* c : std::vector<TControl*>(controls_)) c->ChangeScale(M, D);
        TControl::ChangeScale(M, D);
    }
    Realign();
}

// Child lists, z-order and tab order ----------------------------------------------------------------------

TControl* TWinControl::ControlAtPos(POINT P, bool AllowDisabled, bool AllowWinControls) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!AllowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        if (!c->visible_ || (!AllowDisabled && !c->enabled_)) continue;
        if (const RECT bounds = c->BoundsRect(); PtInRect(&bounds, P)) return c;
    }
    return nullptr;
}

int TWinControl::TabOrder() const noexcept {
    if (!Parent()) return -1;
    auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!Parent()) return;
    auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    Value = std::clamp(Value, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + Value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    for (TWinControl* c : tabList_) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    auto start = std::find(list.begin(), list.end(), CurControl);
    int n = static_cast<int>(list.size());
    int i = start == list.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(start - list.begin());
    for (int step = 0; step < n; ++step) {
        i = GoForward ? (i + 1) % n : (i + n - 1) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c == CurControl && step > 0) break;
        if (CheckTabStop && !c->tabStop_) continue;
        if (CheckParent && c->Parent() != this && !c->Parent()->Showing()) continue;
        if (c->CanFocus()) return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) next->SetFocus();
}

// Focus ---------------------------------------------------------------------------------------------------

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    TForm* form = GetParentForm(const_cast<TWinControl*>(this));
    return form && form->HandleAllocated() && IsWindowVisible(form->handle_);
}

bool TWinControl::Focused() const noexcept { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() {
    if (TForm* form = GetParentForm(this); form && form != this) {
        form->FocusControl(this);
        return;
    }
    ::SetFocus(Handle());
}

void TWinControl::WMSetFocus(TMessage& Message) {
    DefaultHandler(Message);
    TLiveGuard alive(this);
    if (TForm* form = GetParentForm(this)) form->SetFocusedControl(this);
    if (alive) DoEnter();
}

void TWinControl::WMKillFocus(TMessage& Message) {
    DefaultHandler(Message);
    // The pointer's press belongs to the focused control; it ends with the focus.
    TLiveGuard alive(this);
    if (Screen) Screen->Mouse().FocusLeft(*this, reinterpret_cast<HWND>(Message.WParam));
    if (alive) DoExit();
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::CMFocusChanged(TMessage& Message) { Broadcast(Message); }

void TWinControl::SetEnabled(bool Value) {
    if (Value == Enabled()) return;
    // The window takes the state before the notification: its handlers see the window as it now is (the
    // system neither tracks the pointer over a disabled window nor lets it have the focus), and one of
    // them may free this control.
    if (handle_) EnableWindow(handle_, Value);
    TControl::SetEnabled(Value);
}

void TWinControl::Broadcast(TMessage& Message) {
    // A child's handling may free other children, or this control with all of them.
    TLiveList children(controls_);
    const std::vector<TControl*> list = controls_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!children.Alive(i)) continue;
        list[i]->WndProc(Message);
        if (Message.Result != 0) return;
    }
}

// Keyboard ------------------------------------------------------------------------------------------------

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(wchar_t& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

bool TWinControl::DoKey(TMessage& Message, TKeyKind Kind) {
    TForm* form = GetParentForm(this);
    TLiveGuard alive(this);
    if (form && form != this && form->KeyPreview && form->DoKey(Message, Kind)) return true;
    // A handler that freed this control took the key with it: the caller uses nothing of the control then.
    if (!alive) return true;
    if (ControlStyle & csNoStdEvents) return false;
    if (Kind == kkPress) {
        wchar_t ch = static_cast<wchar_t>(Message.WParam);
        KeyPress(ch);
        Message.WParam = ch;
        return !alive || ch == 0;
    }
    WORD key = static_cast<WORD>(Message.WParam);
    if (Kind == kkDown)
        KeyDown(key, KeyDataToShiftState(Message.LParam));
    else
        KeyUp(key, KeyDataToShiftState(Message.LParam));
    Message.WParam = key;
    return !alive || key == 0;
}

void TWinControl::WMKeyDown(TMessage& Message) {
    // Dialog keys go to the form first: Tab moves the focus, Enter and Escape reach the default and cancel
    // buttons. No control of the layer takes them, or arrows, itself.
    bool dialogKey = false;
    switch (Message.WParam) {
        case VK_TAB: case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: dialogKey = true; break;
    }
    TLiveGuard alive(this);
    if (dialogKey) {
        if (TForm* form = GetParentForm(this);
            form && form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0) {
            Message.Result = 0;
            return;
        }
    }
    if (!alive || DoKey(Message, kkDown)) {
        Message.Result = 0;
        return;
    }
    DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
    if (DoKey(Message, kkUp)) {
        Message.Result = 0;
        return;
    }
    DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage& Message) {
    // DoKey answers true for a key whose handler freed this control.
    if (DoKey(Message, kkPress)) {
        Message.Result = 0;
        return;
    }
    // No control of the layer takes characters as text: a printable one may be an accelerator of the form's
    // controls.
    if (Message.WParam >= 32)
        if (TForm* form = GetParentForm(this);
            form && form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) {
            Message.Result = 0;
            return;
        }
    DefaultHandler(Message);
}

void TWinControl::WMSysChar(TMessage& Message) {
    if (TForm* form = GetParentForm(this);
        form && form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) {
        Message.Result = 0;
        return;
    }
    DefaultHandler(Message);
}

void TWinControl::CMDialogKey(TMessage& Message) { Broadcast(Message); }

void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }

// Mouse ---------------------------------------------------------------------------------------------------

void TWinControl::WMMouseRouted(TMessage& Message) {
    POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    // A windowless child under the pointer (or holding the capture) takes the message in its own coordinates.
    TControl* target = Screen ? Screen->Mouse().MouseTarget(*this, p) : ControlAtPos(p, false);
    TControl* hover = target ? target : this;
    if (Message.Msg == WM_MOUSEMOVE) {
        TLiveGuard alive(this), targetAlive(target);
        // Leaving and entering run handlers, which may free either.
        if (Screen) Screen->Mouse().SetMouseControl(hover);
        if (!alive || (target && !targetAlive)) return;
        if (!mouseTracking_) {
            TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, handle_, HOVER_DEFAULT};
            if (TrackMouseEvent(&tme)) mouseTracking_ = true;
        }
    }
    if (target) {
        TMessage routed{Message.Msg, Message.WParam, MAKELPARAM(p.x - target->left_, p.y - target->top_), 0,
                        Message.Source};
        target->WndProc(routed);
        Message.Result = routed.Result;
        return;
    }
    TControl::Dispatch(Message);
}

void TWinControl::WMMouseLeave(TMessage& Message) {
    mouseTracking_ = false;
    TLiveGuard alive(this);
    if (Screen) Screen->Mouse().PointerLeft(*this);
    if (alive) DefaultHandler(Message);
}

void TWinControl::WMSetCursor(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WMCtlColor(TMessage& Message) {
    // A child of ours that asks for its colours hears the question as its own notification; any other
    // window named here is none of ours.
    TWinControl* child = FindControl(reinterpret_cast<HWND>(Message.LParam));
    if (child && child != this && child->Parent() == this) {
        Message.Result = child->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    DefaultHandler(Message);
}

// Notifications -------------------------------------------------------------------------------------------

void TWinControl::NotifyChildren(UINT Msg) {
    TMessage m{Msg, 0, 0, 0};
    TLiveGuard alive(this);
    TLiveList children(controls_);
    const std::vector<TControl*> list = controls_;
    for (size_t i = 0; i < list.size(); ++i)
        if (children.Alive(i)) list[i]->WndProc(m);
    if (alive) Invalidate();
}

void TWinControl::CMFontChanged(TMessage& Message) {
    NotifyChildren(CM_PARENTFONTCHANGED);
    Message.Result = 0;
}

void TWinControl::CMColorChanged(TMessage& Message) {
    NotifyChildren(CM_PARENTCOLORCHANGED);
    Message.Result = 0;
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
    UpdateShowing();
    Message.Result = 0;
}

void TWinControl::UpdateShowing() {
    if (!handle_) {
        if (Visible() && Parent() && Parent()->HandleAllocated()) CreateHandle();
        return;
    }
    ShowWindow(handle_, Visible() ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::CMEnabledChanged(TMessage& Message) {
    Invalidate();
    Message.Result = 0;
}

void TWinControl::CMTextChanged(TMessage& Message) {
    if (handle_) SetWindowTextW(handle_, Text().c_str());
    Message.Result = 0;
}

void TWinControl::CMSysColorChange(TMessage& Message) {
    NotifyChildren(CM_SYSCOLORCHANGE);
    Message.Result = 0;
}

void TWinControl::RequestDeferred() {
    if (!handle_ || deferred_) return;
    deferred_ = true;
    PostMessageW(handle_, CM_DEFERRED, 0, 0);
}

void TWinControl::CMDeferred(TMessage& Message) {
    Message.Result = 0;
    if (!deferred_) return;
    deferred_ = false;
    DeferredWork();
}

// ---------------------------------------------------------------------------------------------------------
// TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TCustomControl::PaintWindow(HDC DC) {
    TControlCanvas::TPaintScope scope(canvas_, DC);
    Paint();
}

}  // namespace vcl
