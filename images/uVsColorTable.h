#pragma once
// The index-to-colour table of the pictures of palette indices, PNG and GIF alike: the straight
// 32-bit colour of each of 256 indices (alpha << 24 | red << 16 | green << 8 | blue, that is
// blue, green, red, alpha in memory, the layout of a 32-bit bitmap row) and how many entries the
// palette it was made from holds.
// - Every index can be read: entries at and beyond Count hold the fill colour the table was made
//   with. An owner that must refuse such indices checks them against Count.
// - Set changes one entry and leaves Count as it is.
#include <windows.h>

#include <cstdint>

class TVsColorTable {
public:
    explicit TVsColorTable(uint32_t Fill = 0) noexcept;
    // The palette's entries (at most 256), each with alpha 255; no palette gives an empty table.
    static TVsColorTable FromPalette(HPALETTE Palette, uint32_t Fill = 0) noexcept;
    static constexpr uint32_t Color(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha = 255) noexcept {
        return uint32_t(Alpha) << 24 | uint32_t(Red) << 16 | uint32_t(Green) << 8 | Blue;
    }

    uint32_t Count() const noexcept { return fCount; }
    uint32_t operator[](uint8_t Index) const noexcept { return fColors[Index]; }
    // Appends an entry; a full table stays as it is.
    void Add(uint32_t Value) noexcept;
    void Set(uint8_t Index, uint32_t Value) noexcept { fColors[Index] = Value; }

private:
    uint32_t fColors[256];
    uint32_t fCount = 0;
};
