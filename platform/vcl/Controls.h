#pragma once
// Controls: message dispatch with or without a window, and windowed controls over real Win32 windows.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/vcl/Components.h"

namespace vcl {

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const noexcept { return parent_; }
    virtual void SetParent(TWinControl* AParent);

    // Runs the message through the control's own handling at once, whether it has a window or not.
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);

    // Every message arrives here, from Perform and from the window procedure; overrides handle theirs
    // and chain to the parent class for the rest.
    virtual void WndProc(TMessage& Message);

protected:
    // Messages nobody handled: answers 0 (a windowed control passes them to Windows).
    virtual void DefaultHandler(TMessage& Message);

private:
    TWinControl* parent_ = nullptr;
};

struct TCreateParams {
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    // Frees the controls placed on it, then its window.
    ~TWinControl() override;

    // The window, created on first use.
    HWND Handle();
    bool HandleAllocated() const noexcept { return handle_ != nullptr; }

    int ControlCount() const noexcept { return static_cast<int>(controls_.size()); }
    TControl* Controls(int Index) const;

protected:
    virtual void CreateParams(TCreateParams& Params);
    void DefaultHandler(TMessage& Message) override;
    void DestroyHandle() noexcept;

private:
    friend class TControl;
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void CreateHandle();

    HWND handle_ = nullptr;
    std::vector<TControl*> controls_;
};

// The window class of every windowed control; registered on first use, unregistered at finalisation.
void UnregisterControlClass() noexcept;

}  // namespace vcl
