#include "images/png/uVsPngGammaStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "images/png/uVsPngChunks.h"
#include "platform/rtl/Palette.h"

namespace {

// The tables of one gamma value: entry i of the first is v = 255 x (i / 255) ^ (1 / (G / 100000 x
// 2.2)) rounded to the nearest (halves to even), and the second maps each v back to the last i
// that gives it (the identity where no i does).
struct GammaTables {
    uint32_t gamma = 0;
    uint8_t forward[256];
    uint8_t inverse[256];

    explicit GammaTables(uint32_t G) : gamma(G) {
        std::memcpy(inverse, PngIdentityTable.data(), sizeof inverse);
        const double exponent = 1.0 / (G / 100000.0 * 2.2);
        for (int i = 0; i < 256; ++i) {
            // nearbyint rounds halves to even in the default rounding mode.
            const double v = std::nearbyint(255.0 * std::pow(i / 255.0, exponent));
            const int iv = static_cast<int>(std::clamp(v, 0.0, 255.0));
            forward[i] = static_cast<uint8_t>(iv);
            inverse[iv] = static_cast<uint8_t>(i);
        }
    }
};

// The entries of the halftone palette of a memory context compatible with the screen; none when
// it cannot be made.
std::vector<PALETTEENTRY> HalftoneEntries() {
    rtl::UniqueDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return {};
    return rtl::PaletteEntries(rtl::UniquePalette(CreateHalftonePalette(dc.Get())).Get());
}

rtl::UniquePalette FirstEntries(std::span<const PALETTEENTRY> entries, UINT count) {
    return rtl::MakePalette(entries.first(std::min<size_t>(count, entries.size())));
}

// What every picture would otherwise build for itself: the tables of the gamma values met so far
// (building them takes 256 powers, far more than the rest of loading a small file; files carry
// few distinct values, so a small store replaced in turn keeps them all) and the entries of the
// halftone palette (which asks for a device context).
class SharedTables {
public:
    // A palette of the halftone palette's first entries, which are made on first use.
    rtl::UniquePalette Halftone(UINT entries) {
        std::lock_guard<std::mutex> guard(lock_);
        if (halftone_.empty()) halftone_ = HalftoneEntries();
        return FirstEntries(halftone_, entries);
    }

    // The tables of gamma value G, built on first use.
    void CopyInto(uint32_t G, uint8_t* forward, uint8_t* inverse) {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = std::find_if(tables_.begin(), tables_.end(), [G](const GammaTables& t) { return t.gamma == G; });
        if (found == tables_.end()) {
            if (tables_.size() < kCapacity) {
                found = tables_.insert(tables_.end(), GammaTables(G));
            } else {
                found = tables_.begin() + std::ptrdiff_t(next_);
                *found = GammaTables(G);
                next_ = (next_ + 1) % kCapacity;
            }
        }
        std::memcpy(forward, found->forward, 256);
        std::memcpy(inverse, found->inverse, 256);
    }

private:
    static constexpr size_t kCapacity = 32;
    std::mutex lock_;
    std::vector<GammaTables> tables_;
    size_t next_ = 0;
    std::vector<PALETTEENTRY> halftone_;
};

std::unique_ptr<SharedTables> sharedTables;

}  // namespace

void InitializePngSharedTables() { sharedTables = std::make_unique<SharedTables>(); }
void FinalizePngSharedTables() noexcept { sharedTables.reset(); }

void PngGammaTables(uint32_t G, uint8_t* Forward, uint8_t* Inverse) {
    if (sharedTables) return sharedTables->CopyInto(G, Forward, Inverse);
    const GammaTables tables(G);
    std::memcpy(Forward, tables.forward, 256);
    std::memcpy(Inverse, tables.inverse, 256);
}

rtl::UniquePalette PngHalftonePalette(UINT Entries) {
    return sharedTables ? sharedTables->Halftone(Entries) : FirstEntries(HalftoneEntries(), Entries);
}
