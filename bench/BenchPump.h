#pragma once
// Handles what the windows of a timed step left in the thread's queue, then returns.
#include <windows.h>

inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
