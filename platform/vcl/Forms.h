#pragma once
// Forms, data modules, the screen and the application object.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/Method.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Controls.h"

// The application's MessageBox is a member, not the Win32 macro.
#undef MessageBox

namespace vcl {

using rtl::TNotifyEvent;
using TExceptionEvent = rtl::TMethod<void(rtl::TPersistent* Sender, const std::exception& E)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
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

    void AddForm(TForm* AForm);
    void RemoveForm(TForm* AForm) noexcept;
    void AddDataModule(TDataModule* AModule);
    void RemoveDataModule(TDataModule* AModule) noexcept;
    // A control going away must not stay the active control.
    void ControlFreed(TWinControl* AControl) noexcept;

private:
    std::vector<TForm*> forms_;
    std::vector<TDataModule*> dataModules_;
    TForm* activeForm_ = nullptr;
    TWinControl* activeControl_ = nullptr;
};

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);

    // The window the application's boxes and forms belong to; none until the host gives one.
    HWND Handle() const noexcept { return handle_; }
    void SetHandle(HWND Value) noexcept { handle_ = Value; }

    std::wstring Title;
    TExceptionEvent OnException;

    // The Windows message box, owned by the active form's window or else the application's; gives the button id.
    int MessageBox(const std::wstring& Text, const std::wstring& Caption, UINT Flags);

    // Call from inside a catch block: the exception goes to OnException, or is shown when nobody takes it.
    void HandleException(rtl::TPersistent* Sender) noexcept;
    void ShowException(const std::exception& E);

private:
    HWND handle_ = nullptr;
};

// Created by InitializeVcl, freed by FinalizeVcl; none outside that span.
extern TApplication* Application;
extern TScreen* Screen;

void InitializeVcl();
// Frees the application (and so every form and module it owns), then the screen.
void FinalizeVcl() noexcept;

// The form a control sits on, or none.
TForm* GetParentForm(TControl* AControl) noexcept;

}  // namespace vcl
