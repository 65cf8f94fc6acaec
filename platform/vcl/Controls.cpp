#include "platform/vcl/Controls.h"

#include <algorithm>

#include "platform/vcl/Forms.h"

namespace vcl {

namespace {

const wchar_t kControlClass[] = L"TorvelVclControl";
bool classRegistered = false;

HINSTANCE CodeModule() noexcept {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&CodeModule), &self);
    return self;
}

}  // namespace

void UnregisterControlClass() noexcept {
    if (!classRegistered) return;
    UnregisterClassW(kControlClass, CodeModule());
    classRegistered = false;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_ = nullptr;
    }
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == parent_) return;
    if (AParent == this) throw rtl::EInvalidOperation(L"A control cannot have itself as its parent");
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = AParent;
    if (parent_) parent_->controls_.push_back(this);
    if (auto* self = dynamic_cast<TWinControl*>(this); self && self->HandleAllocated()) {
        if (parent_) ::SetParent(self->handle_, parent_->Handle());
        else self->DestroyHandle();
    }
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage message{Msg, WParam, LParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& Message) { DefaultHandler(Message); }

void TControl::DefaultHandler(TMessage& Message) { Message.Result = 0; }

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    while (!controls_.empty()) delete controls_.back();
    if (Screen) Screen->ControlFreed(this);
    DestroyHandle();
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw rtl::EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return controls_[static_cast<size_t>(Index)];
}

HWND TWinControl::Handle() {
    if (!handle_) CreateHandle();
    return handle_;
}

void TWinControl::CreateParams(TCreateParams& Params) {
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!Parent()) throw rtl::EInvalidOperation(L"Control '" + Name() + L"' has no parent window");
    Params.WndParent = Parent()->Handle();
}

void TWinControl::CreateHandle() {
    HINSTANCE module = CodeModule();
    if (!classRegistered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &TWinControl::WindowProcedure;
        wc.hInstance = module;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kControlClass;
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            rtl::RaiseLastOSError(L"RegisterClassEx");
        classRegistered = true;
    }
    TCreateParams params;
    params.Caption = Name();
    CreateParams(params);
    HWND wnd = CreateWindowExW(params.ExStyle, kControlClass, params.Caption.c_str(), params.Style, params.X, params.Y,
                               params.Width, params.Height, params.WndParent, nullptr, module, this);
    if (!wnd) rtl::RaiseLastOSError(L"CreateWindowEx");
    handle_ = wnd;
}

void TWinControl::DestroyHandle() noexcept {
    if (handle_) DestroyWindow(handle_);
    handle_ = nullptr;
}

void TWinControl::DefaultHandler(TMessage& Message) {
    if (handle_)
        Message.Result = DefWindowProcW(handle_, Message.Msg, Message.WParam, Message.LParam);
    else
        TControl::DefaultHandler(Message);
}

LRESULT CALLBACK TWinControl::WindowProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* created = static_cast<TWinControl*>(cs->lpCreateParams);
        created->handle_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!control) return DefWindowProcW(hwnd, msg, wp, lp);
    TMessage message{msg, wp, lp, 0};
    // No exception may cross the window manager.
    try {
        control->WndProc(message);
    } catch (...) {
        if (Application) Application->HandleException(control);
    }
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        control->handle_ = nullptr;
    }
    return message.Result;
}

}  // namespace vcl
