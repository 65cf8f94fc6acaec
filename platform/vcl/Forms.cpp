#include "platform/vcl/Forms.h"

#include <algorithm>
#include <utility>

#include "platform/crash/CrashReporter.h"
#include "platform/rtl/DelayedLibrary.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// The monitors' densities; loaded on first use from the host's thread, never from the library's start-up.
constinit rtl::TDelayedLibrary shcore(L"shcore.dll");

template <typename T>
void Erase(std::vector<T*>& list, T* item) noexcept {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

RECT CentredIn(const RECT& area, int width, int height) {
    int left = area.left + (area.right - area.left - width) / 2;
    int top = area.top + (area.bottom - area.top - height) / 2;
    return {left, top, left + width, top + height};
}

}  // namespace

void InitializeVcl() {
    EndOrphaning();
    if (!Screen) Screen = new TScreen(nullptr);
    if (!Application) Application = new TApplication(nullptr);
}

void ReleaseWindows() noexcept {
    // Freeing a form under its modal loop ends the loop (the form ends its scope first).
    while (Screen && Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
    DestroyRemainingWindows();
    UnregisterControlClasses();
    // The libraries loaded on first use are freed with the others by the plug-in's Finalize.
    FreeSharedDCs();
}

void FinalizeVcl() noexcept {
    // The unit's end runs at the unload, under the loader lock: the objects go, but no window is destroyed
    // (what is left is orphaned, and a class without windows unregistered) and no library is freed; the
    // plug-in's Finalize did both while the host still called it (ReleaseWindows, rtl::TDelayedLibrary::FreeAll).
    OrphanWindows();
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
    OrphanRemainingWindows();
    FreeSharedDCs();
}

TForm* GetParentForm(TControl* AControl) noexcept {
    if (!AControl) return nullptr;
    while (AControl->Parent()) AControl = AControl->Parent();
    return dynamic_cast<TForm*>(AControl);
}

// ---------------------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetVisibleQuietly(false);
    SetParentFont(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    if (Screen) Screen->AddForm(this);
}

TForm::~TForm() {
    EndModal();
    if (Screen) Screen->RemoveForm(this);
}

void TForm::BeforeDestruction() noexcept {
    // A form freed under its own modal loop gives the other windows back before its window goes, so the
    // activation returns to the owner; the loop ends as soon as the handler that freed it returns.
    EndModal();
    TWinControl::BeforeDestruction();
}

void TForm::EndModal() noexcept {
    if (modalScope_) modalScope_->End();
}

void TForm::Dispatch(TMessage& Message) {
    static constexpr TMessageEntry<TForm> map[] = {
        {WM_CLOSE, &TForm::WMClose},
        {WM_ACTIVATE, &TForm::WMActivate},
        {WM_SETFOCUS, &TForm::WMSetFocus},
        {CM_DIALOGKEY, &TForm::CMDialogKey},
        {CM_VISIBLECHANGED, &TForm::CMVisibleChanged},
        {WM_DPICHANGED_MESSAGE, &TForm::WMDpiChanged},
    };
    if (!DispatchMap(map, this, Message)) TWinControl::Dispatch(Message);
}

void TForm::CreateParams(TCreateParams& Params) {
    Params.Caption = Text();
    Params.ExStyle = 0;
    switch (borderStyle_) {
        case bsNone: Params.Style = WS_POPUP; break;
        case bsSingle: Params.Style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_BORDER; break;
        case bsSizeable: Params.Style = WS_OVERLAPPEDWINDOW; break;
        case bsDialog:
            Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
            Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
        case bsToolWindow:
            Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
            Params.ExStyle = WS_EX_TOOLWINDOW;
            break;
        case bsSizeToolWin:
            Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
            Params.ExStyle = WS_EX_TOOLWINDOW;
            break;
    }
    Params.Style |= WS_CLIPCHILDREN;
    if (!Enabled()) Params.Style |= WS_DISABLED;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    // The host's window owns the plug-in's forms, so they stay above it and go with it.
    Params.WndParent = Application ? Application->Handle() : nullptr;
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == borderStyle_) return;
    borderStyle_ = Value;
    RecreateWnd();
}

TWindowState TForm::WindowState() const {
    if (Showing()) {
        HWND wnd = const_cast<TForm*>(this)->Handle();
        if (IsIconic(wnd)) return wsMinimized;
        if (IsZoomed(wnd)) return wsMaximized;
        return wsNormal;
    }
    return windowState_;
}

void TForm::SetWindowState(TWindowState Value) {
    windowState_ = Value;
    if (!Showing()) return;
    static constexpr int commands[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
    ShowWindow(Handle(), commands[Value]);
}

void TForm::ScaleForPPI(int NewPPI) {
    if (NewPPI <= 0 || NewPPI == pixelsPerInch_) return;
    ChangeScale(NewPPI, pixelsPerInch_);
    pixelsPerInch_ = NewPPI;
}

void TForm::ChangeScale(int M, int D) {
    if (M == D || D == 0) return;
    // The form keeps its place; its client area, controls and font follow the density.
    RECT client = ClientRect();
    DisableAlign();
    {
        rtl::ScopeExit resume([this] { ResumeAlign(); });
        ScaleContents(M, D);
        SetClientSize(MulDiv(client.right, M, D), MulDiv(client.bottom, M, D));
    }
    Realign();
}

void TForm::ScaleContents(int M, int D) {
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ChangeScale(M, D);
    if (!ParentFont()) {
        TFont f = Font();
        f.Height = MulDiv(f.Height, M, D);
        SetFont(f);
    }
}

void TForm::WMDpiChanged(TMessage& Message) {
    Message.Result = 0;
    if (Message.Source != msWindow) {
        // Another thread's message may be anyone's, and nothing copied its rectangle: the form takes the
        // density of its monitor, which is what the message is there to tell.
        const int ppi = MonitorPixelsPerInch();
        if (ppi > 0 && ppi != pixelsPerInch_) ApplyDensity(ppi, ScaledInPlace(ppi));
        return;
    }
    const int ppi = HIWORD(Message.WParam);
    ApplyDensity(ppi, SuggestedBounds(Message, ppi));
}

int TForm::MonitorPixelsPerInch() const { return Screen ? Screen->MonitorFromRect(BoundsRect()).PixelsPerInch : 0; }

RECT TForm::SuggestedBounds(const TMessage& Message, int NewPPI) const {
    // On the window's own thread the rectangle is the system's (or our own code's); without one the form
    // keeps its top left and scales its size.
    if (Message.Source == msWindow && Message.LParam) return *reinterpret_cast<const RECT*>(Message.LParam);
    return ScaledInPlace(NewPPI);
}

RECT TForm::ScaledInPlace(int NewPPI) const {
    RECT r = BoundsRect();
    if (NewPPI <= 0 || pixelsPerInch_ <= 0) return r;
    return {r.left, r.top, r.left + MulDiv(Width(), NewPPI, pixelsPerInch_),
            r.top + MulDiv(Height(), NewPPI, pixelsPerInch_)};
}

void TForm::ApplyDensity(int NewPPI, const RECT& Bounds) {
    // One move to the rectangle: the controls and fonts are scaled first, with alignment and anchors held
    // back (the children are at their places already), then the window takes its bounds at once.
    DisableAlign();
    {
        rtl::ScopeExit resume([this] { ResumeAlign(); });
        if (NewPPI > 0 && NewPPI != pixelsPerInch_) {
            ScaleContents(NewPPI, pixelsPerInch_);
            pixelsPerInch_ = NewPPI;
        }
        SetBounds(Bounds.left, Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top);
    }
    Realign();
}

bool TForm::Showing() const { return HandleAllocated() && IsWindowVisible(const_cast<TForm*>(this)->Handle()); }

void TForm::FocusControl(TWinControl* Control) {
    activeControl_ = Control;
    if (Control && Control->CanFocus()) ::SetFocus(Control->Handle());
}

void TForm::SetFocusedControl(TWinControl* Control) {
    if (Control == this) return;
    activeControl_ = Control;
    TLiveGuard alive(this), controlAlive(Control);
    if (Screen) Screen->SetActiveControl(Control);
    if (alive && controlAlive) Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
}

void TForm::WMSetFocus(TMessage& Message) {
    // The form passes the focus on to its active control, or else to the first one in tab order.
    DefaultHandler(Message);
    TWinControl* target = activeControl_ && activeControl_->CanFocus() ? activeControl_ : nullptr;
    if (!target) target = FindNextControl(nullptr, true, true, false);
    if (target) ::SetFocus(target->Handle());
}

void TForm::WMActivate(TMessage& Message) {
    TLiveGuard alive(this);
    if (LOWORD(Message.WParam) != WA_INACTIVE && Screen) Screen->SetActiveForm(this);
    if (alive) DefaultHandler(Message);
}

void TForm::CMDialogKey(TMessage& Message) {
    if (Message.WParam == VK_TAB && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
        SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
        Message.Result = 1;
        return;
    }
    TWinControl::Dispatch(Message);
}

void TForm::WMClose(TMessage& Message) {
    Close();
    Message.Result = 0;
}

void TForm::PlaceForShow() {
    if (!Screen) return;
    HWND owner = Application ? Application->Handle() : nullptr;
    RECT area{};
    switch (Position) {
        case poScreenCenter:
        case poDesktopCenter:
            area = (owner ? Screen->MonitorFromWindow(owner) : Screen->MonitorFromRect(BoundsRect())).WorkareaRect;
            break;
        case poMainFormCenter:
        case poOwnerFormCenter:
            if (owner && GetWindowRect(owner, &area)) break;
            area = Screen->MonitorFromRect(BoundsRect()).WorkareaRect;
            break;
        default: return;
    }
    RECT r = CentredIn(area, Width(), Height());
    SetBounds(r.left, r.top, Width(), Height());
}

void TForm::Show() {
    TLiveGuard alive(this);
    SetVisible(true);
    if (alive && HandleAllocated()) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TForm::CMVisibleChanged(TMessage& Message) {
    Message.Result = 0;
    if (Visible()) {
        if (showingNow_) return;
        showingNow_ = true;
        TLiveGuard alive(this);
        rtl::ScopeExit shown([&] {
            if (alive) showingNow_ = false;
        });
        // A show that raises leaves the form hidden.
        rtl::ScopeExit failed([&] {
            if (alive) SetVisibleQuietly(false);
        });
        HWND wnd = Handle();
        PlaceForShow();
        DoShow();
        if (!alive) return;
        static constexpr int commands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        ShowWindow(wnd, commands[windowState_]);
        failed.Release();
    } else if (HandleAllocated()) {
        TLiveGuard alive(this);
        DoHide();
        if (alive && HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
    }
}

void TForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close() {
    if (modal_) {
        // The loop runs the close rules when it sees the result.
        modalResult_ = mrCancel;
        return;
    }
    TLiveGuard alive(this);
    if (!CloseQuery() || !alive) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (!alive) return;
    switch (action) {
        case caHide: Hide(); break;
        case caMinimize: SetWindowState(wsMinimized); break;
        case caFree: Release(); break;
        case caNone: break;
    }
}

void TForm::CloseModal() {
    TCloseAction action = caNone;
    TLiveGuard alive(this);
    try {
        if (CloseQuery() && alive) {
            action = caHide;
            DoClose(action);
        }
    } catch (...) {
        // Close rules that raise are reported, and the form closes all the same: a modal form that
        // raised again on every close would keep its user in it for good.
        HandleWindowException(alive ? this : nullptr);
        action = caHide;
    }
    if (alive && action == caNone) modalResult_ = mrNone;
}

void TForm::Release() {
    if (!HandleAllocated()) return;
    releasing_ = true;
    RequestDeferred();
}

void TForm::DeferredWork() {
    TWinControl::DeferredWork();
    if (releasing_) delete this;
}

TModalResult TForm::ShowModal() {
    if (Visible() || modal_ || !Enabled())
        throw rtl::EInvalidOperation(L"Cannot make a visible window modal");
    CancelCapture();
    // Any handler the loop runs may free the form (or release every window): then the loop ends at
    // once, and nothing of the form is used again.
    TLiveGuard alive(this);
    TModalScope scope(*this);
    modalResult_ = mrNone;
    Show();
    while (alive && modalResult_ == mrNone) {
        if (!HandleAllocated()) {
            // The window went without the form: nothing is left to end the loop but this.
            modalResult_ = mrCancel;
            break;
        }
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The thread is ending: the quit goes on to the loop outside, the form ends cancelled.
            PostQuitMessage(static_cast<int>(msg.wParam));
            modalResult_ = mrCancel;
            break;
        }
        if (got < 0) {
            // No message can be had (msg holds nothing): the loop cannot go on.
            modalResult_ = mrCancel;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (alive && modalResult_ != mrNone) CloseModal();
    }
    return alive ? modalResult_ : mrCancel;
}

void TForm::CancelCapture() {
    if (Screen) Screen->Mouse().SetCaptureControl(nullptr);
    // A press held in another window (the host's) ends now: its release would come to a disabled window.
    if (HWND capture = GetCapture(); capture && !FindControl(capture)) SendMessageW(capture, WM_CANCELMODE, 0, 0);
    if (GetCapture()) ReleaseCapture();
}

// ---------------------------------------------------------------------------------------------------------
// TModalScope

TModalScope::TModalScope(TForm& Form) : form_(&Form), activeWindow_(GetActiveWindow()) {
    HWND self = Form.HandleAllocated() ? Form.Handle() : nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND wnd, LPARAM param) WINAPI -> BOOL {
            auto* scope = reinterpret_cast<TModalScope*>(param);
            if (IsWindowVisible(wnd) && IsWindowEnabled(wnd)) scope->disabled_.push_back(wnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    Erase(disabled_, self);
    for (HWND wnd : disabled_) EnableWindow(wnd, FALSE);
    Form.modal_ = true;
    Form.modalScope_ = this;
}

TModalScope::~TModalScope() { End(); }

void TModalScope::End() noexcept {
    TForm* form = std::exchange(form_, nullptr);
    if (!form) return;
    // Enable first, so that hiding the form hands the activation back to the owner, not elsewhere.
    for (HWND wnd : disabled_)
        if (IsWindow(wnd)) EnableWindow(wnd, TRUE);
    if (form->HandleAllocated())
        SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    form->SetVisibleQuietly(false);
    form->modal_ = false;
    form->modalScope_ = nullptr;
    if (activeWindow_ && IsWindow(activeWindow_)) SetActiveWindow(activeWindow_);
}

// ---------------------------------------------------------------------------------------------------------
// TDataModule

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {
    if (Screen) Screen->AddDataModule(this);
}

TDataModule::~TDataModule() {
    if (Screen) Screen->RemoveDataModule(this);
}

// ---------------------------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

TForm* TScreen::Forms(int Index) const {
    rtl::CheckListIndex(Index, FormCount());
    return forms_[static_cast<size_t>(Index)];
}

TDataModule* TScreen::DataModules(int Index) const {
    rtl::CheckListIndex(Index, DataModuleCount());
    return dataModules_[static_cast<size_t>(Index)];
}

void TScreen::SetActiveForm(TForm* AForm) {
    if (AForm == activeForm_) return;
    activeForm_ = AForm;
    if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* AControl) {
    TLiveGuard alive(AControl);
    if (TForm* form = GetParentForm(AControl)) SetActiveForm(form);
    // The form's change handler may have freed the control.
    if (AControl && !alive) return;
    if (AControl == activeControl_) return;
    activeControl_ = AControl;
    if (OnActiveControlChange) OnActiveControlChange(this);
}

void TScreen::AddForm(TForm* AForm) { forms_.push_back(AForm); }

void TScreen::RemoveForm(TForm* AForm) noexcept {
    Erase(forms_, AForm);
    if (activeForm_ == AForm) activeForm_ = nullptr;
}

void TScreen::AddDataModule(TDataModule* AModule) { dataModules_.push_back(AModule); }

void TScreen::RemoveDataModule(TDataModule* AModule) noexcept { Erase(dataModules_, AModule); }

void TScreen::ControlFreed(TControl* AControl) noexcept {
    if (activeControl_ == AControl) activeControl_ = nullptr;
    if (activeForm_ == AControl) activeForm_ = nullptr;
    mouse_.ControlFreed(AControl);
    for (TForm* form : forms_)
        form->ForgetControl(AControl);
}

TMonitor TScreen::Describe(HMONITOR Monitor) const {
    TMonitor m;
    if (!Monitor) return m;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(Monitor, &info)) return m;
    m.Handle = Monitor;
    m.BoundsRect = info.rcMonitor;
    m.WorkareaRect = info.rcWork;
    m.Primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    auto getDpiForMonitor = shcore.Proc<HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*)>("GetDpiForMonitor");
    UINT dx = 0, dy = 0;
    if (getDpiForMonitor && SUCCEEDED(getDpiForMonitor(Monitor, 0, &dx, &dy)) && dy > 0)
        m.PixelsPerInch = static_cast<int>(dy);
    else
        m.PixelsPerInch = PixelsPerInch();
    return m;
}

int TScreen::PixelsPerInch() const {
    TScreenDC dc;
    return GetDeviceCaps(dc.Get(), LOGPIXELSY);
}

namespace {
DWORD MonitorFlag(TMonitorDefaultTo Default) {
    return Default == mdNull ? MONITOR_DEFAULTTONULL
                             : Default == mdPrimary ? MONITOR_DEFAULTTOPRIMARY : MONITOR_DEFAULTTONEAREST;
}
}  // namespace

TMonitor TScreen::MonitorFromPoint(POINT P, TMonitorDefaultTo Default) const {
    return Describe(::MonitorFromPoint(P, MonitorFlag(Default)));
}

TMonitor TScreen::MonitorFromRect(const RECT& R, TMonitorDefaultTo Default) const {
    return Describe(::MonitorFromRect(&R, MonitorFlag(Default)));
}

TMonitor TScreen::MonitorFromWindow(HWND Window, TMonitorDefaultTo Default) const {
    return Describe(::MonitorFromWindow(Window, MonitorFlag(Default)));
}

// ---------------------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

HWND TApplication::DialogOwner() const noexcept {
    auto usable = [](HWND wnd) { return wnd && IsWindowVisible(wnd) && IsWindowEnabled(wnd); };
    if (Screen) {
        if (TForm* active = Screen->ActiveForm(); active && active->HandleAllocated() && usable(active->Handle()))
            return active->Handle();
        // The innermost modal form: every window outside it is disabled.
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            if (TForm* f = Screen->Forms(i); f->IsModal() && f->HandleAllocated() && usable(f->Handle()))
                return f->Handle();
    }
    return handle_ && IsWindowEnabled(handle_) ? handle_ : nullptr;
}

int TApplication::MessageBox(const std::wstring& Text, const std::wstring& Caption, UINT Flags) {
    return ::MessageBoxW(DialogOwner(), Text.c_str(), Caption.c_str(), Flags);
}

void TApplication::ShowException(const std::exception& E) {
    std::wstring text = rtl::ExceptionMessage(E);
    if (!text.empty() && text.back() > L'.') text += L'.';
    ::MessageBoxW(DialogOwner(), text.c_str(), Title.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(rtl::TPersistent* Sender) noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& e) {
            if (OnException)
                OnException(Sender, e);
            else
                ShowException(e);
        }
    } catch (...) {
        // Whatever the handler raises, or an exception of no known kind, ends at the crash reporter.
        crash::HandleException();
    }
}

}  // namespace vcl
