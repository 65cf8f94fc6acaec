#include "platform/rtl/Palette.h"

#include <algorithm>
#include <cstdint>

namespace rtl {

UniquePalette MakePalette(std::span<const PALETTEENTRY> aEntries) {
    const size_t count = std::min<size_t>(aEntries.size(), 256);
    if (count == 0) return {};
    // On the stack: loading a small picture makes several palettes.
    struct {
        WORD palVersion = 0x300;
        WORD palNumEntries = 0;
        PALETTEENTRY palPalEntry[256];
    } palette;
    palette.palNumEntries = static_cast<WORD>(count);
    std::copy_n(aEntries.begin(), count, palette.palPalEntry);
    return UniquePalette(CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette)));
}

std::vector<PALETTEENTRY> PaletteEntries(HPALETTE aPalette) {
    if (!aPalette) return {};
    PALETTEENTRY entries[256];
    const UINT n = GetPaletteEntries(aPalette, 0, 256, entries);
    return std::vector<PALETTEENTRY>(entries, entries + n);
}

UINT PaletteColourTable(HPALETTE aPalette, RGBQUAD* aTable) {
    if (!aPalette) return 0;
    PALETTEENTRY entries[256];
    const UINT n = GetPaletteEntries(aPalette, 0, 256, entries);
    for (UINT i = 0; i < n; ++i) aTable[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    return n;
}

UniquePalette CopyPalette(HPALETTE aPalette) { return MakePalette(PaletteEntries(aPalette)); }

}  // namespace rtl
