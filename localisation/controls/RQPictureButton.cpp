#include "localisation/controls/RQPictureButton.h"

#include <cmath>

#include "platform/rtl/ScopeExit.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

TRQPictureButton::TRQPictureButton(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {
    // Presses are the button's own (mouse and Space, through the platform's press state): no capture, no
    // double clicks and no click on release from the platform.
    ControlStyle = (ControlStyle | vcl::csReplicatable) & ~(vcl::csCaptureMouse | vcl::csDoubleClicks | vcl::csClickEvents);
    SetBounds(Left(), Top(), 105, 105);
    for (auto& picture : FPictures) {
        picture = std::make_unique<vcl::TPicture>();
        picture->OnChange = rtl::MakeMethod<&TRQPictureButton::PictureChanged>(this);
    }
    FPicture = FPictures[TRQPictureState{}.Index()].get();
}

TRQPictureButton::~TRQPictureButton() { FPicture = nullptr; }

void TRQPictureButton::Dispatch(vcl::TMessage& Message) {
    static constexpr vcl::TMessageEntry<TRQPictureButton> map[] = {
        {vcl::CM_ENABLEDCHANGED, &TRQPictureButton::CMEnabledChanged},
        {vcl::CM_DIALOGCHAR, &TRQPictureButton::CMDialogChar},
        {vcl::CM_DIALOGKEY, &TRQPictureButton::CMDialogKey},
        {vcl::CM_FOCUSCHANGED, &TRQPictureButton::CMFocusChanged},
        {WM_SETFOCUS, &TRQPictureButton::InheritedThenRefresh},
        {WM_KILLFOCUS, &TRQPictureButton::WMKillFocus},
        {WM_SIZE, &TRQPictureButton::InheritedThenRefresh},
        {WM_MOUSELEAVE, &TRQPictureButton::WMMouseLeave},
        {WM_ERASEBKGND, &TRQPictureButton::WMEraseBkgnd},
        {WM_CAPTURECHANGED, &TRQPictureButton::WMCaptureChanged},
    };
    if (!vcl::DispatchMap(map, this, Message)) vcl::TCustomControl::Dispatch(Message);
}

// Pictures ------------------------------------------------------------------------------------------------

void TRQPictureButton::ClearAllPictures() {
    for (auto& picture : FPictures) picture->Assign(nullptr);
}

vcl::TPicture* TRQPictureButton::Pictures(bool aDown, bool aPressed, bool aHover, bool aFocus, bool aActive,
                                          bool aEnable) const {
    return FPictures[TRQPictureState{aDown, aPressed, aHover, aFocus, aActive, aEnable}.Index()].get();
}

void TRQPictureButton::SetPictures(bool aDown, bool aPressed, bool aHover, bool aFocus, bool aActive, bool aEnable,
                                   const vcl::TPicture* aValue) {
    Pictures(aDown, aPressed, aHover, aFocus, aActive, aEnable)->Assign(aValue);
}

TRQPictureState TRQPictureButton::GetPictureState() {
    TRQPictureState s;
    s.aDown = FDown || (Press().ByMouse() && FMouseIn) || Press().ByKey();
    s.aPressed = Press().Active();
    s.aHovered = FMouseIn;
    s.aFocused = Focused();
    s.aActive = fActive;
    s.aEnabled = Enabled();
    return s;
}

HRGN TRQPictureButton::GetPictureRegion(const TRQPictureState&) { return nullptr; }

void TRQPictureButton::NeedPicture() {
    if (FPicture->Graphic() && !FPicture->Graphic()->Empty()) return;
    if (!OnNeedPicture) return;
    const TRQPictureState s = GetPictureState();
    vcl::TLiveGuard alive(this);
    FPictureLocked = true;
    rtl::ScopeExit unlock([&] {
        if (alive) FPictureLocked = false;
    });
    OnNeedPicture(this, FPicture, s.aDown, s.aPressed, s.aHovered, s.aFocused, s.aActive, s.aEnabled);
}

void TRQPictureButton::UpdatePicture() {
    const TRQPictureState s = GetPictureState();
    FPicture = FPictures[s.Index()].get();
    if (theAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    if (theUseWindowRegion && HandleAllocated()) {
        theCurrentRegion = GetPictureRegion(s);
        SetWindowRgn(Handle(), theCurrentRegion, TRUE);
    }
}

void TRQPictureButton::Refresh() {
    UpdatePicture();
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TRQPictureButton::PictureChanged(rtl::TPersistent* Sender) {
    if (IsDestroying() || Sender != FPicture || FPictureLocked) return;
    if (theAutoSize) AdjustSize();
    Invalidate();
}

void TRQPictureButton::AdjustSize() {
    if (IsLoading() || FPicture->Width() <= 0 || FPicture->Height() <= 0) return;
    SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
}

void TRQPictureButton::SetAutoSize(bool Value) {
    if (Value == theAutoSize) return;
    theAutoSize = Value;
    if (Value) AdjustSize();
}

void TRQPictureButton::SetUseWindowRegion(bool Value) {
    if (Value == theUseWindowRegion) return;
    theUseWindowRegion = Value;
    if (!Value && theCurrentRegion) {
        // The window owns the region it was handed; taking it away frees it.
        theCurrentRegion = nullptr;
        if (HandleAllocated()) SetWindowRgn(Handle(), nullptr, TRUE);
        return;
    }
    Refresh();
}

// Painting ------------------------------------------------------------------------------------------------

RECT TRQPictureButton::GetPictureRect() {
    const int pw = FPicture->Width(), ph = FPicture->Height();
    RECT client = ClientRect();
    const int cw = client.right, ch = client.bottom;
    int w = pw, h = ph;
    if (FStretch) {
        if (!FProportional || cw == 0 || ch == 0 || pw == 0 || ph == 0) return client;
        if (static_cast<double>(ch) / cw < static_cast<double>(ph) / pw) {
            h = ch;
            w = static_cast<int>(std::nearbyint(static_cast<double>(ch) * pw / ph));
        } else {
            w = cw;
            h = static_cast<int>(std::nearbyint(static_cast<double>(cw) * ph / pw));
        }
    }
    const int x = FCenter ? (Width() - w) / 2 : 0;
    const int y = FCenter ? (Height() - h) / 2 : 0;
    return {x, y, x + w, y + h};
}

void TRQPictureButton::Paint() {
    if (IsLoading() || IsDestroying() || !HandleAllocated()) return;
    NeedPicture();
    vcl::TCanvas& c = Canvas();
    if (vcl::TGraphic* g = FPicture->Graphic()) c.StretchDraw(GetPictureRect(), *g);
    // Bands beside and below the picture, measured from its own size.
    c.Brush().Style = vcl::bsSolid;
    c.Brush().Color = Color();
    const int pw = FPicture->Width(), ph = FPicture->Height();
    c.FillRect({pw, 0, Width(), Height()});
    c.FillRect({0, ph, pw, Height()});
}

void TRQPictureButton::WMEraseBkgnd(vcl::TMessage& Message) { Message.Result = 1; }

void TRQPictureButton::SetCenter(bool Value) {
    if (Value == FCenter) return;
    FCenter = Value;
    Invalidate();
}

void TRQPictureButton::SetStretch(bool Value) {
    if (Value == FStretch) return;
    FStretch = Value;
    Invalidate();
}

void TRQPictureButton::SetProportional(bool Value) {
    if (Value == FProportional) return;
    FProportional = Value;
    Invalidate();
}

void TRQPictureButton::SetHovered(bool Value) {
    if (Value == FMouseIn) return;
    FMouseIn = Value;
    Refresh();
}

// Life ----------------------------------------------------------------------------------------------------

void TRQPictureButton::CreateWnd() {
    vcl::TCustomControl::CreateWnd();
    TrackLeave(TME_HOVER | TME_LEAVE);
    fActive = fDefault;
    theCanClick = true;
}

void TRQPictureButton::Loaded() {
    vcl::TCustomControl::Loaded();
    if (FGroupIndex != 0) {
        // The rules run for the loaded value: the field holds the opposite, so the setter acts.
        const bool stored = FDown;
        FDown = !stored;
        SetDown(stored);
    }
    UpdatePicture();
}

void TRQPictureButton::Click() {
    if (!CanClickNow()) return;
    vcl::TCustomControl::Click();
}

// Groups --------------------------------------------------------------------------------------------------

TRQPictureButton* TRQPictureButton::FindDownButton(const TRQPictureButton* aExcept) {
    if (FGroupIndex == 0) return nullptr;
    // Without an owner the button has no partners.
    if (!Owner()) return FDown && this != aExcept ? this : nullptr;
    for (int i = 0; i < Owner()->ComponentCount(); ++i) {
        auto* b = dynamic_cast<TRQPictureButton*>(Owner()->Components(i));
        if (b && b != aExcept && b->FGroupIndex == FGroupIndex && b->FDown) return b;
    }
    return nullptr;
}

void TRQPictureButton::SetDown(bool Value) {
    if (IsLoading()) {
        FDown = Value;
        return;
    }
    if (FGroupIndex == 0 || Value == FDown) return;
    ChangeDown(Value);
}

void TRQPictureButton::ChangeDown(bool aValue) {
    if (aValue) {
        TRQPictureButton* other = FindDownButton();
        FDown = true;
        if (other && other != this) other->SetDown(false);
    } else {
        FDown = false;
        if (!FAllowAllUp && !FindDownButton()) FDown = true;
    }
    DoDownChanging(FDown);
    // A handler may keep its button down, but never beside another one of its group: the button that
    // went down last keeps the place.
    if (FDown && FindDownButton(this)) FDown = false;
    Refresh();
}

void TRQPictureButton::DoDownChanging(bool& aDown) {
    if (OnDownChanging) OnDownChanging(this, aDown);
}

void TRQPictureButton::SetGroupIndex(int Value) {
    if (IsLoading()) {
        FGroupIndex = Value;
        return;
    }
    if (Value == FGroupIndex) return;
    FGroupIndex = Value;
    if (Value == 0) {
        FDown = false;
        Refresh();
    } else if (FDown && FindDownButton(this)) {
        // A down button joining a group that has one already goes up.
        ChangeDown(false);
    } else if (!FAllowAllUp && !FindDownButton()) {
        ChangeDown(true);
    }
}

void TRQPictureButton::SetAllowAllUp(bool Value) {
    if (IsLoading()) {
        FAllowAllUp = Value;
        return;
    }
    if (Value == FAllowAllUp) return;
    FAllowAllUp = Value;
    if (!Value && FGroupIndex != 0 && !FindDownButton()) ChangeDown(true);
}

void TRQPictureButton::SetDefault(bool Value) {
    fDefault = Value;
    if (!HandleAllocated()) return;
    if (vcl::TForm* form = vcl::GetParentForm(this))
        form->Perform(vcl::CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
}

// Mouse ---------------------------------------------------------------------------------------------------

void TRQPictureButton::TrackLeave(DWORD aFlags) {
    if (!HandleAllocated()) return;
    TRACKMOUSEEVENT tme{sizeof tme, aFlags, Handle(), HOVER_DEFAULT};
    TrackMouseEvent(&tme);
}

void TRQPictureButton::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    vcl::TLiveGuard alive(this);
    vcl::TCustomControl::MouseDown(Button, Shift, X, Y);
    if (!alive || Button != vcl::mbLeft || Shift != vcl::ssLeft || !Press().Begin(vcl::TPress::pkMouse)) return;
    SetMouseCapture(true);
    if (TabStop() && !Focused()) SetFocus();
    Refresh();
}

void TRQPictureButton::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    vcl::TLiveGuard alive(this);
    vcl::TCustomControl::MouseMove(Shift, X, Y);
    if (!alive || Press().ByKey()) return;
    const bool inside = PointInside(X, Y);
    if (inside != FMouseIn) {
        FMouseIn = inside;
        Refresh();
        if (OnMouseHover) OnMouseHover(this, Shift, X, Y);
        if (!alive) return;
    }
    if (!FMouseTracking) {
        TrackLeave(TME_LEAVE);
        FMouseTracking = true;
    }
}

void TRQPictureButton::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    vcl::TLiveGuard alive(this);
    vcl::TCustomControl::MouseUp(Button, Shift, X, Y);
    // The press ends before the capture goes, so losing the capture here cancels nothing.
    if (!alive || Button != vcl::mbLeft || !Press().Release(vcl::TPress::pkMouse)) return;
    SetMouseCapture(false);
    if (!PointInside(X, Y)) {
        Refresh();
        return;
    }
    const bool wasDown = FDown;
    SetDown(!(FDown && theAllowUp));
    if (!alive) return;
    if (FDown == wasDown) Refresh();
    Click();
}

void TRQPictureButton::WMMouseLeave(vcl::TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    vcl::TLiveGuard alive(this);
    if (FMouseIn) {
        FMouseIn = false;
        Refresh();
        if (OnMouseLeave) OnMouseLeave(this);
    }
    if (alive) FMouseTracking = false;
    Message.Result = 1;
}

void TRQPictureButton::WMCaptureChanged(vcl::TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    if (HandleAllocated() && reinterpret_cast<HWND>(Message.LParam) != Handle()) CancelPress();
}

void TRQPictureButton::CancelPress() {
    if (!Press().Cancel()) return;
    SetMouseCapture(false);
    Refresh();
}

void TRQPictureButton::CMEnabledChanged(vcl::TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    if (Enabled() && HandleAllocated()) {
        POINT p;
        GetCursorPos(&p);
        ::ScreenToClient(Handle(), &p);
        if (PointInside(p.x, p.y)) {
            // Hover and leave tracking start again from the pointer's place.
            MSG stale;
            while (PeekMessageW(&stale, Handle(), WM_MOUSELEAVE, WM_MOUSELEAVE, PM_REMOVE)) {
            }
            FMouseIn = false;
            FMouseTracking = false;
            Perform(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        }
    }
    Refresh();
}

// Keyboard ------------------------------------------------------------------------------------------------

void TRQPictureButton::KeyToggle(bool aEnter) {
    // The group rules run OnDownChanging, which may free the button.
    vcl::TLiveGuard alive(this);
    if (theAllowUp && (FDown || FGroupIndex == 0)) {
        if (aEnter) {
            // Enter releases a down button past the group rules.
            FDown = false;
        } else {
            SetDown(false);
        }
        if (alive) Refresh();
    } else {
        FDown = false;
        SetDown(true);
    }
    if (alive) Click();
}

void TRQPictureButton::KeyDown(WORD& Key, vcl::TShiftState Shift) {
    vcl::TLiveGuard alive(this);
    vcl::TCustomControl::KeyDown(Key, Shift);
    if (!alive || Press().ByMouse()) return;
    if (Key == VK_RETURN) {
        Press().Cancel();
        SetMouseCapture(false);
        if (FDown && FGroupIndex == 0) {
            Click();
            return;
        }
        KeyToggle(true);
    } else if (Key == VK_SPACE) {
        if (Press().ByKey()) return;
        if (FDown && !FAllowAllUp) {
            Click();
            return;
        }
        SetMouseCapture(true);
        Press().Begin(vcl::TPress::pkKey);
        Refresh();
    } else if (Press().Cancel()) {
        SetMouseCapture(false);
        Refresh();
    }
}

void TRQPictureButton::KeyUp(WORD& Key, vcl::TShiftState Shift) {
    vcl::TLiveGuard alive(this);
    vcl::TCustomControl::KeyUp(Key, Shift);
    if (!alive || !Press().Release(vcl::TPress::pkKey)) return;
    SetMouseCapture(false);
    if (Key == VK_SPACE)
        KeyToggle(false);
    else
        Refresh();
}

// Dialog keys and focus -----------------------------------------------------------------------------------

void TRQPictureButton::CMDialogChar(vcl::TMessage& Message) {
    if (vcl::IsAccel(Message.WParam, Caption()) && CanFocus()) {
        Message.Result = 1;
        vcl::TLiveGuard alive(this);
        if (FGroupIndex != 0) {
            if (!FDown)
                SetDown(true);
            else if (FAllowAllUp && theAllowUp)
                SetDown(false);
        }
        if (alive) Click();
        return;
    }
    vcl::TCustomControl::Dispatch(Message);
}

void TRQPictureButton::CMDialogKey(vcl::TMessage& Message) {
    const bool enter = Message.WParam == VK_RETURN && fActive;
    const bool escape = Message.WParam == VK_ESCAPE && fCancel;
    if ((enter || escape) && vcl::KeyDataToShiftState(Message.LParam) == 0 && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    vcl::TCustomControl::Dispatch(Message);
}

void TRQPictureButton::CMFocusChanged(vcl::TMessage& Message) {
    auto* focused = reinterpret_cast<vcl::TWinControl*>(Message.LParam);
    const bool isButton = dynamic_cast<TRQPictureButton*>(focused) || dynamic_cast<vcl::TButton*>(focused);
    const bool active = isButton ? focused == this : fDefault;
    const bool changed = active != fActive;
    fActive = active;
    if (!IsLoading() && changed) Refresh();
    vcl::TCustomControl::Dispatch(Message);
}

void TRQPictureButton::InheritedThenRefresh(vcl::TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    Refresh();
}

void TRQPictureButton::WMKillFocus(vcl::TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    CancelPress();
    Refresh();
}
