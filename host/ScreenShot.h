#pragma once
// A picture of a window as the screen shows it, saved as a PNG file (8-bit RGB).
#include <windows.h>

#include <string>

namespace kvhost {

// Copies the window's rectangle (frame included) from the screen; raises when it cannot be read or written.
void SaveWindowShot(HWND aWindow, const std::wstring& aPngFile);

}  // namespace kvhost
