#pragma once
// Start-up and shut-down of the localisation library's process-wide state, in the library's one order.

// Registers the crash reporter's default texts, sets the time stamps' tick period and makes the theme
// library's lock (the library itself is loaded on first use).
void InitializeLocalisationLibrary();
// Undoes InitializeLocalisationLibrary, the last step first.
void FinalizeLocalisationLibrary() noexcept;
