#pragma once
// The windows this layer made and the object behind each: the one way from a window to its object. It
// answers nothing for a window the layer did not make, whatever that window holds in its user data.
// Window classes are registered here, once per load under names no other load of the module takes, so a
// class an earlier load left registered never blocks this one.
#include <windows.h>

#include <cstddef>

namespace vcl {

class TWinControl;
class IWindowTarget;

// The module the layer's code is in; its windows and classes belong to it.
HINSTANCE CodeModule() noexcept;

// The layer's class of windows with that class style and procedure, registered on first use.
const wchar_t* LayerWindowClass(UINT Style, WNDPROC Procedure);

// Binds the window that our own CreateWindowEx makes while it lives to its object, at the window's first
// message: a window gets its object from the code that made it, never from a parameter of a message.
class TWindowCreation {
public:
    explicit TWindowCreation(TWinControl* Control) noexcept;
    explicit TWindowCreation(IWindowTarget* Target) noexcept;
    ~TWindowCreation();
    TWindowCreation(const TWindowCreation&) = delete;
    TWindowCreation& operator=(const TWindowCreation&) = delete;

private:
    TWinControl* previousControl_;
    IWindowTarget* previousTarget_;
};

// What a window of the layer stands for: a control, or a hidden window's target. Bound is true for the
// message that bound a window in creation.
struct TWindowObject {
    TWinControl* Control = nullptr;
    IWindowTarget* Target = nullptr;
    bool Bound = false;
};

// The window procedures' lookup: binds a window in creation, else finds a bound one.
TWindowObject WindowObject(HWND Window) noexcept;
// The control of a window the layer made; none for any other window.
TWinControl* FindControl(HWND Window) noexcept;
// The window no longer reaches its object (WM_NCDESTROY).
void ForgetWindow(HWND Window) noexcept;
std::size_t LayerWindowCount() noexcept;

// Leaves the window to the system: no longer bound, its procedure the default one. The window is not
// destroyed; nothing of this module runs for it again.
void OrphanWindow(HWND Window) noexcept;
// From now on a window the layer would destroy is orphaned instead: only at an unload without Finalize,
// where no window may be destroyed. InitializeVcl ends it.
void OrphanWindows() noexcept;
bool WindowsOrphaned() noexcept;
void EndOrphaning() noexcept;

// Destroys every window of this layer still alive (windows of freed forms are already gone).
void DestroyRemainingWindows() noexcept;
// Every window still alive orphaned, and every class without windows unregistered.
void OrphanRemainingWindows() noexcept;
// Unregisters every class of this layer (after all its windows are gone).
void UnregisterControlClasses() noexcept;

}  // namespace vcl
