#pragma once
// Forms (with their modal loop), data modules, the screen with its monitors, and the application object.
#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/Handles.h"
#include "platform/rtl/Method.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/MouseService.h"

// The application's MessageBox is a member, not the Win32 macro.
#undef MessageBox

namespace vcl {

using rtl::TNotifyEvent;
using TExceptionEvent = rtl::TMethod<void(rtl::TPersistent* Sender, const std::exception& E)>;

enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition : uint8_t {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                       mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO, mrClose = 8;

using TCloseEvent = rtl::TMethod<void(rtl::TPersistent* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = rtl::TMethod<void(rtl::TPersistent* Sender, bool& CanClose)>;
using TMonitorDpiChangedEvent = rtl::TMethod<void(rtl::TPersistent* Sender, int OldDPI, int NewDPI)>;

struct TMonitor {
    HMONITOR Handle = nullptr;
    RECT BoundsRect{};
    RECT WorkareaRect{};
    bool Primary = false;
    int PixelsPerInch = 96;
};
enum TMonitorDefaultTo : uint8_t { mdNearest, mdNull, mdPrimary };

class TModalScope;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    TFormBorderStyle BorderStyle() const noexcept { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle Value);
    bool IsSizeable() const noexcept { return borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin; }
    TPosition Position = poDesigned;
    TWindowState WindowState() const;
    void SetWindowState(TWindowState Value);
    // The density the form's sizes and fonts are at now.
    int PixelsPerInch() const noexcept { return pixelsPerInch_; }
    void SetPixelsPerInch(int Value) noexcept { pixelsPerInch_ = Value; }
    // Scales the client size, the controls and the fonts from the current density to NewPPI.
    void ScaleForPPI(int NewPPI);

    bool KeyPreview = false;
    TWinControl* ActiveControl() const noexcept { return activeControl_; }
    // Gives Control the focus now when the form is active, else when it next is.
    void FocusControl(TWinControl* Control);
    // Called as a control of this form receives the focus.
    void SetFocusedControl(TWinControl* Control);
    void ForgetControl(TControl* Control) noexcept {
        if (activeControl_ == Control) activeControl_ = nullptr;
    }

    bool Showing() const override;
    void Show();
    // Closes by the rules of OnCloseQuery and OnClose; a modal form ends its loop with mrCancel.
    void Close();
    virtual bool CloseQuery();
    // Shows the form with every other window of the thread disabled until ModalResult or Close ends it.
    TModalResult ShowModal();
    TModalResult ModalResult() const noexcept { return modalResult_; }
    void SetModalResult(TModalResult Value) noexcept { modalResult_ = Value; }
    bool IsModal() const noexcept { return modal_; }
    // Frees the form once the messages already posted to it are handled.
    void Release();

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TMonitorDpiChangedEvent OnBeforeMonitorDpiChanged;
    TMonitorDpiChangedEvent OnAfterMonitorDpiChanged;

protected:
    void Dispatch(TMessage& Message) override;
    void BeforeDestruction() noexcept override;
    void CreateParams(TCreateParams& Params) override;
    void ChangeScale(int M, int D) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    // The window moved to a density: WParam's words are the new horizontal and vertical density,
    // LParam the suggested window rectangle, which the form takes. From another thread neither is read:
    // the form takes its monitor's density.
    void WMDpiChanged(TMessage& Message);
    // Scales the controls and fonts to NewPPI and moves the window to Bounds with one SetWindowPos.
    void ApplyDensity(int NewPPI, const RECT& Bounds);
    // The window rectangle a density change suggests: the message's, else the form's scaled in place.
    RECT SuggestedBounds(const TMessage& Message, int NewPPI) const;
    RECT ScaledInPlace(int NewPPI) const;
    // The density of the monitor nearest to the form (0 without a screen).
    int MonitorPixelsPerInch() const;
    void DeferredWork() override;

private:
    friend class TModalScope;
    void WMClose(TMessage& Message);
    void WMActivate(TMessage& Message);
    void WMSetFocus(TMessage& Message);
    void CMDialogKey(TMessage& Message);
    void CMVisibleChanged(TMessage& Message);
    void CloseModal();
    void PlaceForShow();
    // The controls and the form's own font scaled by M / D; the window keeps its size.
    void ScaleContents(int M, int D);
    // The modal loop's scope ends now: the other windows are enabled again.
    void EndModal() noexcept;
    void CancelCapture();

    TFormBorderStyle borderStyle_ = bsSizeable;
    TWindowState windowState_ = wsNormal;
    int pixelsPerInch_ = 96;
    TWinControl* activeControl_ = nullptr;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    TModalScope* modalScope_ = nullptr;
    bool showingNow_ = false;
    bool releasing_ = false;
};

// A modal loop's scope: disables the other windows of the thread (the host's among them) while it lives,
// then enables them again, hides the form and gives the activation back, whatever ended the loop. A form
// freed under its loop ends the scope first.
class TModalScope {
public:
    explicit TModalScope(TForm& Form);
    ~TModalScope();
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;
    // Once: what the scope did is undone; later calls do nothing.
    void End() noexcept;

private:
    TForm* form_;
    HWND activeWindow_;
    std::vector<HWND> disabled_;
};

// A non-visual container for components; the screen knows every live one.
class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* AOwner);
    ~TDataModule() override;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    int FormCount() const noexcept { return static_cast<int>(forms_.size()); }
    TForm* Forms(int Index) const;
    int DataModuleCount() const noexcept { return static_cast<int>(dataModules_.size()); }
    TDataModule* DataModules(int Index) const;

    TForm* ActiveForm() const noexcept { return activeForm_; }
    TWinControl* ActiveControl() const noexcept { return activeControl_; }

    TNotifyEvent OnActiveControlChange;
    TNotifyEvent OnActiveFormChange;

    // Called as activation and focus move: a change of either fires its event (the form's first).
    void SetActiveForm(TForm* AForm);
    void SetActiveControl(TWinControl* AControl);

    // The pointer's capture and hover.
    TMouseService& Mouse() noexcept { return mouse_; }

    // Monitors, asked of the system each time; the density is the monitor's where the system tells it,
    // else the desktop's.
    TMonitor MonitorFromPoint(POINT P, TMonitorDefaultTo Default = mdNearest) const;
    TMonitor MonitorFromRect(const RECT& R, TMonitorDefaultTo Default = mdNearest) const;
    TMonitor MonitorFromWindow(HWND Window, TMonitorDefaultTo Default = mdNearest) const;
    // The desktop's density (LOGPIXELSY).
    int PixelsPerInch() const;

    void AddForm(TForm* AForm);
    void RemoveForm(TForm* AForm) noexcept;
    void AddDataModule(TDataModule* AModule);
    void RemoveDataModule(TDataModule* AModule) noexcept;
    // A control going away must not stay the active, capturing or hovered control.
    void ControlFreed(TControl* AControl) noexcept;

private:
    TMonitor Describe(HMONITOR Monitor) const;

    std::vector<TForm*> forms_;
    std::vector<TDataModule*> dataModules_;
    TForm* activeForm_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TMouseService mouse_;
};

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);

    // The window the application's boxes and forms belong to; none until the host gives one.
    HWND Handle() const noexcept { return handle_; }
    void SetHandle(HWND Value) noexcept { handle_ = Value; }

    std::wstring Title;
    TExceptionEvent OnException;

    // The window the application's boxes belong to: the active form's, else the innermost modal form's,
    // else the application's, as long as it is enabled (a box owned by a window that a modal loop disabled
    // would enable it again when it closes); none when there is no such window.
    HWND DialogOwner() const noexcept;
    // The Windows message box, owned by DialogOwner; gives the button id.
    int MessageBox(const std::wstring& Text, const std::wstring& Caption, UINT Flags);

    // Call from inside a catch block: the exception goes to OnException, or is shown when nobody takes it.
    void HandleException(rtl::TPersistent* Sender) noexcept;
    void ShowException(const std::exception& E);

private:
    HWND handle_ = nullptr;
};

// The application's window for one call of the host's: the window it names while the scope lasts, the
// earlier one after it, so no later box or form belongs to a window the host handed over for that call.
class TApplicationHandleScope {
public:
    TApplicationHandleScope(TApplication& AApplication, HWND Window) noexcept
        : application_(AApplication), previous_(AApplication.Handle()) {
        application_.SetHandle(Window);
    }
    TApplicationHandleScope(const TApplicationHandleScope&) = delete;
    TApplicationHandleScope& operator=(const TApplicationHandleScope&) = delete;
    ~TApplicationHandleScope() { application_.SetHandle(previous_); }

private:
    TApplication& application_;
    HWND previous_;
};

// Created by InitializeVcl, freed by FinalizeVcl; none outside that span.
extern TApplication* Application;
extern TScreen* Screen;

void InitializeVcl();
// The unit's end at the unload: frees the application (and so every form and module it owns), then the
// screen, but destroys no window (each left is orphaned) and frees no library.
void FinalizeVcl() noexcept;
// Frees every form, destroys every window and timer of this layer and unregisters its window classes:
// run on the host's thread before the host may unload the library (the plug-in's Finalize). Safe from a
// handler running inside a form's modal loop: the loop ends, and its ShowModal returns without touching
// the freed form.
void ReleaseWindows() noexcept;

// The form a control sits on, or none.
TForm* GetParentForm(TControl* AControl) noexcept;

}  // namespace vcl
