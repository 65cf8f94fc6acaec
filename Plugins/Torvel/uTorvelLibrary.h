#pragma once
// Start-up and shut-down of every unit the plug-in library carries, in their one order.

// Raises when a unit cannot start; the units started before it are shut down again.
void InitializeTorvelLibrary();
// Shuts the units down in reverse order.
void FinalizeTorvelLibrary() noexcept;
