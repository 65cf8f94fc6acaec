#include "platform/vcl/Forms.h"

#include <algorithm>

#include "platform/crash/CrashReporter.h"

namespace vcl {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
template <typename T>
void Erase(std::vector<T*>& list, T* item) noexcept {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

void InitializeVcl() {
    if (!Screen) Screen = new TScreen(nullptr);
    if (!Application) Application = new TApplication(nullptr);
}

void FinalizeVcl() noexcept {
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
    UnregisterControlClass();
}

TForm* GetParentForm(TControl* AControl) noexcept {
    if (!AControl) return nullptr;
    while (AControl->Parent()) AControl = AControl->Parent();
    return dynamic_cast<TForm*>(AControl);
}

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    if (Screen) Screen->AddForm(this);
}

TForm::~TForm() {
    if (Screen) Screen->RemoveForm(this);
}

void TForm::CreateParams(TCreateParams& Params) {
    Params.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    Params.X = Params.Y = Params.Width = Params.Height = CW_USEDEFAULT;
    Params.WndParent = Application ? Application->Handle() : nullptr;
}

void TForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_ACTIVATE:
            if (LOWORD(Message.WParam) != WA_INACTIVE && Screen) Screen->SetActiveForm(this);
            break;
        case WM_SETFOCUS:
            // The form itself is never the screen's active control.
            DefaultHandler(Message);
            return;
    }
    TWinControl::WndProc(Message);
}

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {
    if (Screen) Screen->AddDataModule(this);
}

TDataModule::~TDataModule() {
    if (Screen) Screen->RemoveDataModule(this);
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

TForm* TScreen::Forms(int Index) const {
    if (Index < 0 || Index >= FormCount())
        throw rtl::EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return forms_[static_cast<size_t>(Index)];
}

TDataModule* TScreen::DataModules(int Index) const {
    if (Index < 0 || Index >= DataModuleCount())
        throw rtl::EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return dataModules_[static_cast<size_t>(Index)];
}

void TScreen::SetActiveForm(TForm* AForm) {
    if (AForm == activeForm_) return;
    activeForm_ = AForm;
    if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* AControl) {
    if (TForm* form = GetParentForm(AControl)) SetActiveForm(form);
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

void TScreen::ControlFreed(TWinControl* AControl) noexcept {
    if (activeControl_ == AControl) activeControl_ = nullptr;
    if (activeForm_ == AControl) activeForm_ = nullptr;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

int TApplication::MessageBox(const std::wstring& Text, const std::wstring& Caption, UINT Flags) {
    HWND owner = handle_;
    if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
        owner = Screen->ActiveForm()->Handle();
    return ::MessageBoxW(owner, Text.c_str(), Caption.c_str(), Flags);
}

void TApplication::ShowException(const std::exception& E) {
    std::wstring text = rtl::ExceptionMessage(E);
    if (!text.empty() && text.back() > L'.') text += L'.';
    ::MessageBoxW(handle_, text.c_str(), Title.c_str(), MB_OK | MB_ICONSTOP);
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
