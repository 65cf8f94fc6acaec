#include "platform/rtl/Units.h"

namespace rtl {

void StartUnits(std::span<const TUnit> aUnits) {
    size_t started = 0;
    try {
        for (; started < aUnits.size(); ++started) aUnits[started].Initialize();
    } catch (...) {
        StopUnits(aUnits.first(started));
        throw;
    }
}

void StopUnits(std::span<const TUnit> aUnits) noexcept {
    for (size_t i = aUnits.size(); i > 0; --i) {
        try {
            aUnits[i - 1].Finalize();
        } catch (...) {
            // Unloading goes on: a unit that cannot shut down cleanly must not keep the others alive.
        }
    }
}

}  // namespace rtl
