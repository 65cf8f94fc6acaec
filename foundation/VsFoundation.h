#pragma once
// Start-up and shut-down of the foundation library's process-wide objects.

// Resolves the Windows helpers' run-time functions, then creates the system information and the
// application information (with its logger and code page).
// Raises rtl::Exception on failure and leaves nothing created behind.
void InitializeFoundationLibrary();
// Frees them in reverse order; safe to call when nothing was created.
void FinalizeFoundationLibrary() noexcept;
