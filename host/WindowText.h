#pragma once
// A window's text, as the watchers read titles and controls.
#include <windows.h>

#include <algorithm>
#include <string>

namespace kvhost {

inline std::wstring WindowText(HWND aWindow) {
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(aWindow)) + 1, L'\0');
    s.resize(static_cast<size_t>(std::max(GetWindowTextW(aWindow, s.data(), static_cast<int>(s.size())), 0)));
    return s;
}

}  // namespace kvhost
