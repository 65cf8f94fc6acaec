#pragma once
// Start-up and shut-down of a library's units as one table, in their one order.
#include <cstddef>
#include <span>

namespace rtl {

// A unit's start-up and shut-down.
struct TUnit {
    void (*Initialize)();
    void (*Finalize)();
};

// Starts the units in order; when one raises, the ones started before it are shut down in reverse and the
// exception goes on.
void StartUnits(std::span<const TUnit> aUnits);
// Shuts the units down in reverse order; a unit that raises does not keep the others from shutting down.
void StopUnits(std::span<const TUnit> aUnits) noexcept;

}  // namespace rtl
