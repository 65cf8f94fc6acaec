#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Forms.h"

namespace vcl {

namespace {
wchar_t UpperChar(wchar_t c) noexcept {
    // CharUpperW takes a single character in the low word of its pointer argument.
    return static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}
}  // namespace

wchar_t AcceleratorOf(const std::wstring& Caption) noexcept {
    for (size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != L'&') continue;
        if (Caption[i + 1] != L'&') return UpperChar(Caption[i + 1]);
        ++i;
    }
    return 0;
}

bool IsAccel(WPARAM Typed, const std::wstring& Caption) noexcept {
    wchar_t a = AcceleratorOf(Caption);
    return a && a == UpperChar(static_cast<wchar_t>(Typed));
}

// ---------------------------------------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle = csReplicatable | csSetCaption | csClickEvents | csDoubleClicks | csOpaque;
    SetBounds(0, 0, 65, 17);
    SetParentColor(true);
}

void TCustomLabel::Dispatch(TMessage& Message) {
    static constexpr TMessageEntry<TCustomLabel> map[] = {
        {CM_TEXTCHANGED, &TCustomLabel::CMTextChanged},
        {CM_FONTCHANGED, &TCustomLabel::CMFontChanged},
        {CM_DIALOGCHAR, &TCustomLabel::CMDialogChar},
    };
    if (!DispatchMap(map, this, Message)) TGraphicControl::Dispatch(Message);
}

UINT TCustomLabel::TextFlags() const noexcept {
    static constexpr UINT horizontal[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    UINT flags = horizontal[alignment_] | DT_EXPANDTABS;
    flags |= wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE;
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    return flags;
}

void TCustomLabel::Paint() {
    RECT r = ClientRect();
    TCanvas& c = Canvas();
    c.Font() = Font();
    if (!Transparent()) {
        c.Brush().Style = bsSolid;
        c.Brush().Color = Color();
        c.FillRect(r);
    }
    // The text goes over the face without a background of its own: a disabled label's shadow would
    // otherwise wipe out its highlight.
    c.Brush().Style = bsClear;
    UINT flags = TextFlags();
    if (layout_ != tlTop) {
        RECT measured = r;
        c.DrawText(Caption(), measured, flags | DT_CALCRECT);
        int h = measured.bottom - measured.top;
        r.top = layout_ == tlCenter ? (r.bottom - h) / 2 : r.bottom - h;
    }
    if (!Enabled()) {
        OffsetRect(&r, 1, 1);
        c.Font().Color = clBtnHighlight;
        c.DrawText(Caption(), r, flags);
        OffsetRect(&r, -1, -1);
        c.Font().Color = clBtnShadow;
    }
    c.DrawText(Caption(), r, flags);
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
    if (!autoSize_ || IsLoading()) return;
    RECT r{0, 0, wordWrap_ ? Width() : 0, 0};
    {
        TControlCanvas::TMeasureScope measure(Canvas());
        Canvas().Font() = Font();
        Canvas().DrawText(Caption().empty() ? std::wstring(L" ") : Caption(), r, TextFlags() | DT_CALCRECT);
    }
    int left = Left();
    if (alignment_ == taRightJustify) left += Width() - r.right;
    else if (alignment_ == taCenter) left += (Width() - r.right) / 2;
    SetBounds(left, Top(), r.right, r.bottom);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (Value == alignment_) return;
    alignment_ = Value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    if (Value == layout_) return;
    layout_ = Value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
    if (Value == autoSize_) return;
    autoSize_ = Value;
    AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (Value == wordWrap_) return;
    wordWrap_ = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
    if (Value == Transparent()) return;
    if (Value) ControlStyle &= ~csOpaque;
    else ControlStyle |= csOpaque;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    if (Value == showAccelChar_) return;
    showAccelChar_ = Value;
    Invalidate();
}

void TCustomLabel::CMTextChanged(TMessage&) {
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
    TGraphicControl::Dispatch(Message);
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::CMDialogChar(TMessage& Message) {
    if (FocusControl && Enabled() && showAccelChar_ && IsAccel(Message.WParam, Caption()) && FocusControl->CanFocus()) {
        FocusControl->SetFocus();
        Message.Result = 1;
    }
}

// ---------------------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = csSetCaption | csDoubleClicks | csCaptureMouse | csClickEvents | csOpaque;
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
    SetColor(clBtnFace);
}

void TButton::Dispatch(TMessage& Message) {
    static constexpr TMessageEntry<TButton> map[] = {
        {CM_DIALOGKEY, &TButton::CMDialogKey},
        {CM_DIALOGCHAR, &TButton::CMDialogChar},
        {CM_FOCUSCHANGED, &TButton::CMFocusChanged},
        {WM_SETFOCUS, &TButton::WMFocus},
        {WM_KILLFOCUS, &TButton::WMFocus},
    };
    if (!DispatchMap(map, this, Message)) TCustomControl::Dispatch(Message);
}

void TButton::SetDefault(bool Value) {
    default_ = Value;
    if (TForm* form = GetParentForm(this); form && form->ActiveControl())
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
    else
        active_ = Value;
}

void TButton::Click() {
    if (TForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
    TCustomControl::Click();
}

void TButton::CMFocusChanged(TMessage& Message) {
    auto* focused = reinterpret_cast<TWinControl*>(Message.LParam);
    bool active = dynamic_cast<TButton*>(focused) ? focused == this : default_;
    if (active != active_) {
        active_ = active;
        Invalidate();
    }
}

void TButton::CMDialogKey(TMessage& Message) {
    bool plain = (Message.LParam & 0x20000000) == 0;
    if (plain && ((Message.WParam == VK_RETURN && active_) || (Message.WParam == VK_ESCAPE && Cancel)) && CanFocus()) {
        Click();
        Message.Result = 1;
    }
}

void TButton::CMDialogChar(TMessage& Message) {
    if (IsAccel(Message.WParam, Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
    }
}

void TButton::WMFocus(TMessage& Message) {
    if (Press().ByKey()) Press().Cancel();
    TCustomControl::Dispatch(Message);
    Invalidate();
}

void TButton::KeyDown(WORD& Key, TShiftState Shift) {
    TLiveGuard alive(this);
    TCustomControl::KeyDown(Key, Shift);
    if (alive && Key == VK_SPACE && Press().Begin(TPress::pkKey)) Invalidate();
}

void TButton::KeyUp(WORD& Key, TShiftState Shift) {
    TLiveGuard alive(this);
    TCustomControl::KeyUp(Key, Shift);
    if (alive && Key == VK_SPACE && Press().Release(TPress::pkKey)) Click();
}

void TButton::Paint() {
    RECT r = ClientRect();
    TCanvas& c = Canvas();
    UINT state = DFCS_BUTTONPUSH | (Press().Active() ? DFCS_PUSHED : 0);
    if (!Enabled()) state |= DFCS_INACTIVE;
    if (active_) {
        c.Brush().Color = clBlack;
        c.FrameRect(r);
        InflateRect(&r, -1, -1);
    }
    DrawFrameControl(c.Handle(), &r, DFC_BUTTON, state);
    c.Font() = Font();
    c.Font().Color = Enabled() ? clBtnText : clGrayText;
    c.Brush().Style = bsClear;
    c.DrawText(Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c.Brush().Style = bsSolid;
    if (Focused()) {
        InflateRect(&r, -3, -3);
        DrawFocusRect(c.Handle(), &r);
    }
}

}  // namespace vcl
