#pragma once
// Start-up and shut-down of every unit the plug-in library carries, in their one order.
#include <cstddef>

// Raises when a unit cannot start; the units started before it are shut down again.
void InitializeTorvelLibrary();
// Shuts the units down in reverse order.
void FinalizeTorvelLibrary() noexcept;

// A unit's start-up and shut-down.
struct TLibraryUnit {
    void (*Initialize)();
    void (*Finalize)();
};
// Starts aUnits in order; when one raises, the ones started before it are shut down in reverse and
// the exception goes on.
void StartUnits(const TLibraryUnit* aUnits, size_t aCount);
// Shuts aUnits down in reverse order; a unit that raises does not keep the others from shutting down.
void StopUnits(const TLibraryUnit* aUnits, size_t aCount) noexcept;
