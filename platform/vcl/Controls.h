#pragma once
// The control layer's controls: the control and the windowless control (Control.h), the windowed control
// (WinControl.h), their canvas (ControlCanvas.h), the registry of the layer's windows (WindowRegistry.h),
// the pointer's capture and hover (MouseService.h) and hidden windows (HiddenWindow.h).
#include "platform/vcl/Control.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/HiddenWindow.h"
#include "platform/vcl/MouseService.h"
#include "platform/vcl/WinControl.h"
#include "platform/vcl/WindowRegistry.h"
