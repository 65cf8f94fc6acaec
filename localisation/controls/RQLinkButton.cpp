#include "localisation/controls/RQLinkButton.h"

#include <shellapi.h>

#include "localisation/drawing/uRQUxTheme.h"
#include "platform/rtl/DelayedLibrary.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Loaded when a link is first opened: importing it would load the shell and what it loads at every
// start of the plug-in.
constinit rtl::TDelayedLibrary shell(L"shell32.dll");

class TSystemShell final : public IRQShellOpener {
public:
    void OpenDocument(HWND aOwner, const std::wstring& aTarget) override {
        if (const auto open = shell.Proc<decltype(&::ShellExecuteW)>("ShellExecuteW"))
            open(aOwner, nullptr, aTarget.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
};

// The scheme in front unless the link names one already, anywhere in it and in this case.
std::wstring WithScheme(const std::wstring& aLink, const wchar_t* aScheme, const wchar_t* aPrefix) {
    return aLink.find(aScheme) != std::wstring::npos ? aLink : aPrefix + aLink;
}

}  // namespace

IRQShellOpener& RQSystemShell() noexcept {
    static TSystemShell shell;
    return shell;
}

TRQLinkButton::TRQLinkButton(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner), theShell(&RQSystemShell()) {
    // Only this flag: no capture of its own, no click or double-click handling, not opaque.
    ControlStyle = vcl::csSetCaption;
    SetBounds(Left(), Top(), 100, 20);
    vcl::TFont font = Font();
    font.Style = vcl::fsUnderline;
    font.Color = vcl::clBlue;
    SetFont(font);
}

void TRQLinkButton::Dispatch(vcl::TMessage& Message) {
    static constexpr vcl::TMessageEntry<TRQLinkButton> map[] = {
        {WM_SETCURSOR, &TRQLinkButton::WMSetCursor},
        {vcl::CN_CTLCOLORSTATIC, &TRQLinkButton::CNCtlColorStatic},
        {WM_SETFOCUS, &TRQLinkButton::WMSetFocus},
        {WM_KILLFOCUS, &TRQLinkButton::WMKillFocus},
        {WM_CAPTURECHANGED, &TRQLinkButton::WMCaptureChanged},
        {vcl::CM_TEXTCHANGED, &TRQLinkButton::CMTextOrFontChanged},
        {vcl::CM_FONTCHANGED, &TRQLinkButton::CMTextOrFontChanged},
    };
    if (!vcl::DispatchMap(map, this, Message)) vcl::TCustomControl::Dispatch(Message);
}

void TRQLinkButton::Loaded() {
    vcl::TCustomControl::Loaded();
    if (theAutoSize) AdjustSize();
}

std::wstring TRQLinkButton::LinkTarget() const {
    switch (fLinkType) {
        case ltHTML:
            return fLink.find(L"http:") != std::wstring::npos || fLink.find(L"https:") != std::wstring::npos
                       ? fLink
                       : L"http:\\\\" + fLink;
        case ltEMAIL: return WithScheme(fLink, L"mailto:", L"mailto:");
        case ltFILE: return WithScheme(fLink, L"file:", L"file:\\\\");
        case ltOTHER: return fLink;
        case ltStandard: return {};
    }
    throw rtl::Exception(L"Unknown link type!");
}

void TRQLinkButton::Click() {
    if (fLinkType == ltStandard) {
        vcl::TCustomControl::Click();
        return;
    }
    // The shell's messages belong to the link's own top-level window, which a modal loop keeps enabled.
    const std::wstring target = LinkTarget();
    theShell->OpenDocument(HandleAllocated() ? GetAncestor(Handle(), GA_ROOT) : nullptr, target);
}

// Setters -------------------------------------------------------------------------------------------------

void TRQLinkButton::SetAlignment(vcl::TAlignment Value) {
    if (Value == fAlignment) return;
    fAlignment = Value;
    Invalidate();
}

void TRQLinkButton::SetLayout(vcl::TTextLayout Value) {
    if (Value == fLayout) return;
    fLayout = Value;
    Invalidate();
}

void TRQLinkButton::SetPressedColor(vcl::TColor Value) {
    if (Value == fPressedColor) return;
    fPressedColor = Value;
    Invalidate();
}

void TRQLinkButton::SetMargin(int Value) {
    fMargin = Value;
    if (theAutoSize) AdjustSize();
}

void TRQLinkButton::SetAutoSize(bool Value) {
    if (Value == theAutoSize) return;
    theAutoSize = Value;
    if (Value) AdjustSize();
}

// Size ----------------------------------------------------------------------------------------------------

bool TRQLinkButton::GetContentExtents(int& aWidth, int& aHeight) {
    if (IsLoading() || !Parent()) return false;
    vcl::TControlCanvas::TMeasureScope measure(Canvas());
    Canvas().Font() = Font();
    const SIZE s = Canvas().TextExtent(Caption());
    aWidth = s.cx + 2 * fMargin;
    aHeight = s.cy + 2 * fMargin;
    return true;
}

void TRQLinkButton::AdjustSize() {
    int w = 0, h = 0;
    if (!theAutoSize || IsLoading() || !GetContentExtents(w, h)) return;
    // Right-aligned text keeps its right edge; left and centred text keep the left one.
    const int left = fAlignment == vcl::taRightJustify ? Left() + Width() - w : Left();
    SetBounds(left, Top(), w, h);
}

void TRQLinkButton::CMTextOrFontChanged(vcl::TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    AdjustSize();
    Invalidate();
}

// Painting ------------------------------------------------------------------------------------------------

void TRQLinkButton::Paint() {
    vcl::TCanvas& c = Canvas();
    c.Font() = Font();
    c.Brush().Style = vcl::bsSolid;
    c.Brush().Color = Color();
    if ((Press().ByMouse() && Press().Inside()) || Press().ByKey()) c.Font().Color = fPressedColor;
    const SIZE s = c.TextExtent(Caption());
    const int x = fAlignment == vcl::taLeftJustify    ? fMargin
                  : fAlignment == vcl::taRightJustify ? Width() - s.cx - fMargin
                                                      : (Width() - s.cx) / 2;
    const int y = fLayout == vcl::tlTop ? fMargin : fLayout == vcl::tlBottom ? Height() - s.cy - fMargin
                                                                               : (Height() - s.cy) / 2;
    c.TextOut(x, y, Caption());
    fTextRect = {x - fMargin, y - fMargin, x + s.cx + fMargin, y + s.cy + fMargin};
    if (Focused()) DrawFocusRect(c.Handle(), &fTextRect);
}

void TRQLinkButton::CNCtlColorStatic(vcl::TMessage& Message) {
    if (!uRQUxTheme::IsThemingActive() || !uRQUxTheme::DrawThemeParentBackground) {
        DefaultHandler(Message);
        return;
    }
    auto dc = reinterpret_cast<HDC>(Message.WParam);
    SetBkMode(dc, TRANSPARENT);
    uRQUxTheme::DrawThemeParentBackground(Handle(), dc, nullptr);
    Message.Result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

// Pointer -------------------------------------------------------------------------------------------------

void TRQLinkButton::WMSetCursor(vcl::TMessage& Message) {
    // Only for the pointer over this window's client area: over a border, or for a child, the cursor is
    // someone else's to set.
    POINT p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    const bool mine = HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == Handle() &&
                      LOWORD(Message.LParam) == HTCLIENT;
    if (mine && OnText(p.x, p.y)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        Message.Result = 1;
        return;
    }
    vcl::TCustomControl::Dispatch(Message);
}

// The control's own handling replaces the platform's, so the mouse events are not raised.
void TRQLinkButton::MouseDown(vcl::TMouseButton, vcl::TShiftState, int X, int Y) {
    if (Press().Active() || !OnText(X, Y)) return;
    Press().Begin(vcl::TPress::pkMouse);
    if (Focused())
        Invalidate();
    else
        SetFocus();
    SetMouseCapture(true);
}

void TRQLinkButton::MouseMove(vcl::TShiftState, int X, int Y) {
    if (Press().ByMouse() && Press().SetInside(OnText(X, Y))) Invalidate();
}

void TRQLinkButton::MouseUp(vcl::TMouseButton, vcl::TShiftState, int X, int Y) {
    // The press ends before the capture goes, so losing the capture here cancels nothing.
    if (!Press().Release(vcl::TPress::pkMouse)) return;
    SetMouseCapture(false);
    Invalidate();
    if (OnText(X, Y)) Click();
}

void TRQLinkButton::WMCaptureChanged(vcl::TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    // A press whose capture another window took ends without a click.
    if (Press().ByMouse() && HandleAllocated() && reinterpret_cast<HWND>(Message.LParam) != Handle()) {
        Press().Cancel();
        Invalidate();
    }
}

// Keys and focus ------------------------------------------------------------------------------------------

void TRQLinkButton::KeyDown(WORD& Key, vcl::TShiftState) {
    if (Press().ByMouse()) return;
    if (Key == VK_RETURN) {
        Press().Cancel();
        Invalidate();
        Click();
    } else if (Key == VK_SPACE) {
        if (Press().Begin(vcl::TPress::pkKey)) Invalidate();
    } else {
        // A pending Space press ends without a click.
        Press().Cancel();
        Invalidate();
    }
}

void TRQLinkButton::KeyUp(WORD& Key, vcl::TShiftState) {
    if (!Press().Release(vcl::TPress::pkKey)) return;
    Invalidate();
    if (Key == VK_SPACE) Click();
}

void TRQLinkButton::WMSetFocus(vcl::TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    Invalidate();
}

void TRQLinkButton::WMKillFocus(vcl::TMessage& Message) {
    vcl::TCustomControl::Dispatch(Message);
    Press().Cancel();
    SetMouseCapture(false);
    Invalidate();
}
