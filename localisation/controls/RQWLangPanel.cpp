#include "localisation/controls/RQWLangPanel.h"

#include <utility>
#include <vector>

#include "localisation/language/RQWMessages.h"
#include "localisation/drawing/uRQUxTheme.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// Every language-aware component owned by aOwner, in index order; the count is read again at each step,
// and the walk ends when a control's handling freed the owner.
template <typename F>
void ForEachAware(vcl::TComponent* aOwner, F&& aDo) {
    vcl::TLiveGuard alive(aOwner);
    for (int i = 0; alive && i < aOwner->ComponentCount(); ++i) {
        vcl::TComponent* c = aOwner->Components(i);
        if (IsLanguageAware(c)) aDo(static_cast<vcl::TControl*>(c));
    }
}

int BevelSize(TBevelCut aBevel, int aWidth) noexcept { return aBevel == bvNone ? 0 : aWidth; }

// The three-dimensional frame of aWidth lines: top and left in aTop, bottom and right in aBottom; aRect
// shrinks by aWidth on every side.
void Frame3D(vcl::TCanvas& aCanvas, RECT& aRect, vcl::TColor aTop, vcl::TColor aBottom, int aWidth) {
    aCanvas.Pen().Width = 1;
    aCanvas.Pen().Style = vcl::psSolid;
    --aRect.bottom;
    --aRect.right;
    for (; aWidth > 0; --aWidth) {
        aCanvas.Pen().Color = aTop;
        aCanvas.MoveTo(aRect.left, aRect.bottom);
        aCanvas.LineTo(aRect.left, aRect.top);
        aCanvas.LineTo(aRect.right, aRect.top);
        aCanvas.Pen().Color = aBottom;
        aCanvas.LineTo(aRect.right, aRect.bottom);
        aCanvas.LineTo(aRect.left - 1, aRect.bottom);
        InflateRect(&aRect, -1, -1);
    }
    ++aRect.bottom;
    ++aRect.right;
}

void DrawBevel(vcl::TCanvas& aCanvas, RECT& aRect, TBevelCut aBevel, int aWidth) {
    if (aBevel == bvNone) return;
    vcl::TColor top = vcl::clBtnHighlight, bottom = vcl::clBtnShadow;
    if (aBevel == bvLowered) std::swap(top, bottom);
    Frame3D(aCanvas, aRect, top, bottom, aWidth);
}

}  // namespace

TRQWCustomLangPanel::TRQWCustomLangPanel(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {
    // In this system a panel is never in design mode, so no manager is looked for among the owner's components.
    ControlStyle = vcl::csAcceptsControls | vcl::csCaptureMouse | vcl::csClickEvents | vcl::csOpaque |
                   vcl::csDoubleClicks | vcl::csReplicatable;
    if (uRQUxTheme::ThemesInUse()) ControlStyle &= ~vcl::csOpaque;
    SetBounds(Left(), Top(), 185, 41);
    SetCaption(L"");
    SetAlign(vcl::alNone);
    SetColor(vcl::clBtnFace);
}

TRQWCustomLangPanel::~TRQWCustomLangPanel() {
    if (!theHookedForm) return;
    // Only the handler this panel put there goes back, and only once; a dying form needs none.
    if (!theHookedForm->IsDestroying() && theHookedForm->OnKeyDown == KeyHook())
        theHookedForm->OnKeyDown = fOldKeyEvent;
    theHookedForm->RemoveFreeNotification(this);
    theHookedForm = nullptr;
}

vcl::TKeyEvent TRQWCustomLangPanel::KeyHook() noexcept {
    return rtl::MakeMethod<&TRQWCustomLangPanel::FormKeyDown>(this);
}

void TRQWCustomLangPanel::Loaded() {
    vcl::TCustomControl::Loaded();
    // The hook is a form's key preview and key-down event; any other owner has neither.
    auto* form = dynamic_cast<vcl::TForm*>(Owner());
    if (!form)
        throw ERQWError(L"Component \"" + Name() + L"\" is not owned by a form!");
    form->KeyPreview = true;
    // By code only: a second panel on the form finds the first one's hook in place.
    if (form->OnKeyDown.GetCode() != KeyHook().GetCode() && form != theHookedForm) {
        fOldKeyEvent = form->OnKeyDown;
        form->OnKeyDown = KeyHook();
        theHookedForm = form;
        form->FreeNotification(this);
    }
    if (!fRQWMain)
        throw ERQWError(L"Property RQWMain in \"" + Name() + L"\" component of the \"" + form->Name() +
                        L"\" window is not assigned!");
    UpdateLanguage();
}

void TRQWCustomLangPanel::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TCustomControl::Notification(AComponent, Operation);
    if (Operation == vcl::TOperation::opRemove && AComponent == theHookedForm) theHookedForm = nullptr;
}

void TRQWCustomLangPanel::SetRQWMain(TRQWLangManager* Value) {
    if (Value == fRQWMain) return;
    fRQWMain = Value;
    if (Value) Value->SetUserProfile(Value->UserProfile());
}

void TRQWCustomLangPanel::SetState(TRQWState Value) {
    if (Value == fState) return;
    if (fStateChanging) throw ERQWError(L"State is already changing!");
    // A control's handling may free the panel (with its form): nothing of it is used then.
    vcl::TLiveGuard alive(this);
    {
        // A control that raises ends the broadcast, but never leaves the panel changing for good.
        rtl::ScopeExit changing([&] {
            if (alive) fStateChanging = false;
        });
        fStateChanging = true;
        fState = Value;
        ForEachAware(Owner(), [](vcl::TControl* c) { c->Perform(WM_RQW_UPDATESTATE, 0, 0); });
    }
    if (alive) RebuildKeyText();
    if (alive) DoStateChange();
}

void TRQWCustomLangPanel::FormKeyDown(rtl::TPersistent* Sender, WORD& Key, vcl::TShiftState Shift) {
    // Complete before the first key goes out: a control's hot key may change who is enabled or visible.
    std::vector<vcl::TControl*> receivers;
    ForEachAware(Owner(), [&](vcl::TControl* c) {
        if (c->Enabled() && c->Visible()) receivers.push_back(c);
    });
    // A hot key may free other receivers, or the panel and its form with all of them.
    vcl::TLiveGuard alive(this);
    vcl::TLiveList live(receivers);
    for (size_t i = 0; i < receivers.size(); ++i)
        if (live.Alive(i)) receivers[i]->Perform(WM_RQW_HOTKEY, Key, static_cast<LPARAM>(static_cast<uint16_t>(Shift)));
    if (alive && fOldKeyEvent) fOldKeyEvent(Sender, Key, Shift);
}

void TRQWCustomLangPanel::RebuildKeyText() {
    std::wstring text;
    vcl::TForm* form = dynamic_cast<vcl::TForm*>(Owner());
    if (!form)
        if (auto* control = dynamic_cast<vcl::TControl*>(Owner())) form = vcl::GetParentForm(control);
    // The text's address only ever goes through the controls' own dispatch, inside this process.
    vcl::TLiveGuard alive(this);
    if (form)
        ForEachAware(form, [&](vcl::TControl* c) {
            c->Perform(WM_RQW_GETKEYTEXT, 0, reinterpret_cast<LPARAM>(&text));
        });
    if (alive) KeyTextChange(text);
}

void TRQWCustomLangPanel::RequestKeyTextRebuild() {
    theRebuildRequested = true;
    RequestDeferred();
}

void TRQWCustomLangPanel::DeferredWork() {
    vcl::TCustomControl::DeferredWork();
    if (!std::exchange(theRebuildRequested, false)) return;
    if (!fStateChanging) RebuildKeyText();
}

void TRQWCustomLangPanel::UpdateLanguage() {
    if (!IsLoading() && OnUpdateLanguage) OnUpdateLanguage(this);
}

void TRQWCustomLangPanel::DoStateChange() {
    if (OnStateChange) OnStateChange(this);
}

void TRQWCustomLangPanel::KeyTextChange(const std::wstring& Text) {
    if (OnKeyTextChange) OnKeyTextChange(this, Text);
}

// Layout and painting -------------------------------------------------------------------------------------

int TRQWCustomLangPanel::Inset() const noexcept {
    return FBorderWidth + BevelSize(FBevelOuter, FBevelWidth) + BevelSize(FBevelInner, FBevelWidth);
}

void TRQWCustomLangPanel::SetBorderStyle(TPanelBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TRQWCustomLangPanel::SetCtl3D(bool Value) {
    if (Value == theCtl3D) return;
    theCtl3D = Value;
    Perform(vcl::CM_CTL3DCHANGED);
}

void TRQWCustomLangPanel::AlignControls(vcl::TControl* AControl, RECT& Rect) {
    const int inset = Inset();
    InflateRect(&Rect, -inset, -inset);
    vcl::TCustomControl::AlignControls(AControl, Rect);
}

void TRQWCustomLangPanel::CreateParams(vcl::TCreateParams& Params) {
    vcl::TCustomControl::CreateParams(Params);
    if (FBorderStyle == vcl::bsSingle) {
        Params.Style |= WS_BORDER;
        // A 3-D single border is the client edge the system's controls of the new style know.
        if (theCtl3D) {
            Params.Style &= ~WS_BORDER;
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        }
    }
    // A resize repaints only the strips that the bevels move over (see WMWindowPosChanged).
    Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TRQWCustomLangPanel::Paint() {
    vcl::TCanvas& canvas = Canvas();
    RECT r = ClientRect();
    DrawBevel(canvas, r, FBevelOuter, FBevelWidth);
    DrawBevel(canvas, r, FBevelInner, FBevelWidth);
    // With themes the parent's background, drawn while erasing, shows inside the bevels.
    if (!uRQUxTheme::ThemesInUse()) {
        canvas.Brush().Color = Color();
        canvas.Brush().Style = vcl::bsSolid;
        canvas.FillRect(r);
    }
}

void TRQWCustomLangPanel::Dispatch(vcl::TMessage& Message) {
    static constexpr vcl::TMessageEntry<TRQWCustomLangPanel> map[] = {
        {vcl::CM_CTL3DCHANGED, &TRQWCustomLangPanel::CMCtl3DChanged},
        {vcl::CM_ISTOOLCONTROL, &TRQWCustomLangPanel::CMIsToolControl},
        {WM_WINDOWPOSCHANGED, &TRQWCustomLangPanel::WMWindowPosChanged},
        {WM_ERASEBKGND, &TRQWCustomLangPanel::WMEraseBkgnd},
        {WM_PRINTCLIENT, &TRQWCustomLangPanel::WMPrintClient},
        {WM_RQW_CONTROLCHANGED, &TRQWCustomLangPanel::WMRQWControlChanged},
        {WM_RQW_ACTIVECONTROLCHANGED, &TRQWCustomLangPanel::WMRQWActiveControlChanged},
        {WM_RQW_UPDATELANGUAGE, &TRQWCustomLangPanel::WMRQWUpdateLanguage},
    };
    if (!vcl::DispatchMap(map, this, Message)) vcl::TCustomControl::Dispatch(Message);
}

void TRQWCustomLangPanel::CMCtl3DChanged(vcl::TMessage& Message) {
    if (FBorderStyle == vcl::bsSingle) RecreateWnd();
    vcl::TCustomControl::Dispatch(Message);
}

void TRQWCustomLangPanel::CMIsToolControl(vcl::TMessage& Message) {
    if (!FLocked) Message.Result = 1;
}

void TRQWCustomLangPanel::WMWindowPosChanged(vcl::TMessage& Message) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
    if (FFullRepaint) {
        Invalidate();
    } else if (const int b = Inset(); b > 0 && pos && !(pos->flags & SWP_NOSIZE) && HandleAllocated()) {
        const int w = Width(), h = Height();
        if (pos->cx != w) {
            RECT strip{w - b - 1, 0, w, h};
            InvalidateRect(Handle(), &strip, TRUE);
        }
        if (pos->cy != h) {
            RECT strip{0, h - b - 1, w, h};
            InvalidateRect(Handle(), &strip, TRUE);
        }
    }
    vcl::TCustomControl::Dispatch(Message);
    if (!IsLoading() && OnResize) OnResize(this);
}

void TRQWCustomLangPanel::WMEraseBkgnd(vcl::TMessage& Message) {
    const HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (uRQUxTheme::ThemesInUse() && Parent()) {
        if (uRQUxTheme::DrawThemeParentBackground) uRQUxTheme::DrawThemeParentBackground(Handle(), dc, nullptr);
    } else if (!DoubleBuffered || Message.WParam == static_cast<WPARAM>(Message.LParam)) {
        RECT r = ClientRect();
        rtl::UniqueBrush brush(CreateSolidBrush(vcl::ColorToRGB(Color())));
        FillRect(dc, &r, brush.Get());
    }
    Message.Result = 1;
}

void TRQWCustomLangPanel::WMPrintClient(vcl::TMessage& Message) {
    if (Message.Result != 1 && (!(Message.LParam & PRF_CHECKVISIBLE) || Visible()))
        PaintHandler(Message);
    else
        vcl::TCustomControl::Dispatch(Message);
}

void TRQWCustomLangPanel::WMRQWControlChanged(vcl::TMessage&) {
    // During a state broadcast the key text is rebuilt once, after it.
    if (!fStateChanging) RebuildKeyText();
}

void TRQWCustomLangPanel::WMRQWActiveControlChanged(vcl::TMessage&) {
    vcl::TLiveGuard alive(this);
    if (OnControlChange) OnControlChange(this);
    if (alive) RebuildKeyText();
}

void TRQWCustomLangPanel::WMRQWUpdateLanguage(vcl::TMessage&) { UpdateLanguage(); }
