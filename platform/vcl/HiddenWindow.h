#pragma once
// Hidden windows of the layer (a timer's): message-only windows whose messages go to a target object.
#include <windows.h>

#include "platform/vcl/Messages.h"

namespace vcl {

// A hidden window whose messages go to Target (timers and other windowless helpers); WM_NCDESTROY
// tells the target that the window is gone, also when the layer's release destroys it.
class IWindowTarget {
public:
    // False leaves the message to the system's default handling.
    virtual bool WindowMessage(TMessage& Message) = 0;
protected:
    ~IWindowTarget() = default;
};
HWND AllocateHWnd(IWindowTarget* Target);
void DeallocateHWnd(HWND Window) noexcept;

}  // namespace vcl
