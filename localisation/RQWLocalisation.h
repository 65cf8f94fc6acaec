#pragma once
// Start-up and shut-down of the localisation library's process-wide state, in the library's one order.

// Registers the crash reporter's default texts and sets the time stamps' tick period.
void InitializeLocalisationLibrary();
// Undoes InitializeLocalisationLibrary, the last step first.
void FinalizeLocalisationLibrary() noexcept;
