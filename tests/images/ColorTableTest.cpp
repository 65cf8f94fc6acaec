// The index-to-colour table: a palette's entries as straight 32-bit colours, every index readable.
#include <gtest/gtest.h>

#include "images/uVsColorTable.h"
#include "platform/rtl/Palette.h"

namespace {

// Builds tables from a palette, from no palette and by hand, and reads them past their count as
// well. Palette flags do not reach the colour: (10, 20, 30) becomes 0xFF0A141E, with the alpha
// always full.
TEST(ColorTable, TakesAPalettesEntriesOpaqueAndFillsTheRest) {
    const PALETTEENTRY entries[] = {{10, 20, 30, 0}, {255, 0, 0, PC_NOCOLLAPSE}, {0, 0, 255, 0}};
    const rtl::UniquePalette palette = rtl::MakePalette(entries);
    const TVsColorTable table = TVsColorTable::FromPalette(palette.Get(), 0xFF000000u);
    EXPECT_EQ(table.Count(), 3u);
    EXPECT_EQ(table[0], 0xFF0A141Eu);
    EXPECT_EQ(table[1], 0xFFFF0000u);
    EXPECT_EQ(table[2], 0xFF0000FFu);
    EXPECT_EQ(table[3], 0xFF000000u);
    EXPECT_EQ(table[255], 0xFF000000u);

    const TVsColorTable none = TVsColorTable::FromPalette(nullptr);
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_EQ(none[7], 0u);
}

TEST(ColorTable, HoldsAtMost256EntriesAndSetLeavesTheCount) {
    TVsColorTable table;
    // The last 44 additions are dropped: index 255 still holds 255 and nothing wraps round to the
    // start.
    for (uint32_t i = 0; i < 300; ++i) table.Add(i);
    EXPECT_EQ(table.Count(), 256u);
    EXPECT_EQ(table[255], 255u);
    table.Set(9, 0x80FFFFFFu);
    EXPECT_EQ(table[9], 0x80FFFFFFu);
    EXPECT_EQ(table.Count(), 256u);
}

}  // namespace
