/*
 * Reduces a bitmap to 8-bit palette indices. MakeReducedBitmap obtains a palette, either a fixed
 * one or one built from the picture by the octree quantiser, picks a lookup that turns a colour
 * into an index of that palette, and sends the pixels through a dither engine that uses the
 * lookup. Palette and lookup have to agree: the grey, monochrome and Netscape lookups compute the
 * index by formula and rely on the entry order that MakeReductionPalette produces.
 */
#include "images/gif/uVsGIFColorReduction.h"

#include <algorithm>
#include <cstring>

#include "images/gif/uVsGIFTypes.h"
#include "platform/rtl/Palette.h"

// ---------------------------------------------------------------------------------------------------------
// Lookups

TVsNearestColor::TVsNearestColor(const std::vector<PALETTEENTRY>& Entries)
    : FEntries(Entries.begin(), Entries.begin() + std::min<size_t>(Entries.size(), 256)), FCells(4096) {}

// Lists the entries that can be nearest to some colour of one cell, so that a search there need
// not try the whole palette. The cell number holds the top four bits of red, green and blue: 0x1A3
// covers red 16 to 31, green 160 to 175 and blue 48 to 63.
void TVsNearestColor::MakeCell(size_t Cell) {
    // The cell holds red, green and blue from lo to lo + 15 each.
    const int lo[3] = {int(Cell >> 8) << 4, int((Cell >> 4) & 15) << 4, int(Cell & 15) << 4};
    auto channels = [](const PALETTEENTRY& e) { return std::array<int, 3>{e.peRed, e.peGreen, e.peBlue}; };
    // The farthest any point of the cell lies from the entry nearest to all of it.
    int bound = INT32_MAX;
    for (const PALETTEENTRY& e : FEntries) {
        const auto v = channels(e);
        int farthest = 0;
        for (int c = 0; c < 3; ++c) {
            // Along one channel the farthest point is one of the two ends: for a range from 16 and
            // a value of 20 the distances are 4 and 11, so 11 counts.
            const int d = std::max(std::abs(v[size_t(c)] - lo[c]), std::abs(v[size_t(c)] - (lo[c] + 15)));
            farthest += d * d;
        }
        bound = std::min(bound, farthest);
    }
    // The cell records where its run in FCandidates starts. The run has to stay contiguous, so it
    // is filled completely before another cell is begun.
    FCells[Cell] = {uint32_t(FCandidates.size()), 0};
    for (size_t i = 0; i < FEntries.size(); ++i) {
        const auto v = channels(FEntries[i]);
        int nearest = 0;
        for (int c = 0; c < 3; ++c) {
            // Zero when the value lies within the cell's range. For a range of 16 to 31, 10 gives
            // 6 and 40 gives 9.
            const int d = v[size_t(c)] < lo[c] ? lo[c] - v[size_t(c)] : v[size_t(c)] > lo[c] + 15 ? v[size_t(c)] - lo[c] - 15 : 0;
            nearest += d * d;
        }
        // Even at its closest this entry is farther away than the bounding entry is at its worst,
        // so it can't win anywhere in the cell. Ties are kept.
        if (nearest > bound) continue;
        FCandidates.push_back(uint8_t(i));
        ++FCells[Cell].Count;
    }
}

TVsPaletteLookup::TVsPaletteLookup(HPALETTE Palette)
    : TVsColorLookup(Palette), FNearest(Palette ? rtl::PaletteEntries(Palette) : std::vector<PALETTEENTRY>{}) {
    // A null palette leaves zero colours and FSearch unset. Otherwise FSearch points into this
    // object and is valid no longer than it.
    FColors = FNearest.Count();
    if (FColors > 0) FSearch = &FNearest;
}

std::unique_ptr<TVsColorLookup> TVsPaletteLookup::Create(HPALETTE Palette) {
    return std::make_unique<TVsPaletteLookup>(Palette);
}

// R, G and B receive the palette colour actually chosen, not the one asked for. Without entries
// the answer is index 0 and black.
uint8_t TVsPaletteLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    if (FColors == 0) {
        R = G = B = 0;
        return 0;
    }
    const uint8_t index = FNearest.Nearest(Red, Green, Blue);
    const PALETTEENTRY& e = FNearest.Entry(index);
    R = e.peRed;
    G = e.peGreen;
    B = e.peBlue;
    return index;
}

std::unique_ptr<TVsColorLookup> TVsNetscapeColorLookup::Create(HPALETTE Palette) {
    return std::make_unique<TVsNetscapeColorLookup>(Palette);
}

uint8_t TVsNetscapeColorLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G,
                                       uint8_t& B) {
    // Each channel becomes a step from 0 to 5; a value moves up to the next multiple of 51 only
    // from three below it, so 200 gives 153 and 201 gives 204. The colour 255, 102, 0 has steps 5,
    // 2, 0 and index 192. The weights 36, 6 and 1 match the loop order in MakeNetscapePalette.
    const int r = (Red + 3) / 51, g = (Green + 3) / 51, b = (Blue + 3) / 51;
    R = uint8_t(r * 51);
    G = uint8_t(g * 51);
    B = uint8_t(b * 51);
    return uint8_t(r * 36 + g * 6 + b);
}

std::unique_ptr<TVsColorLookup> TVsGrayScaleLookup::Create(HPALETTE Palette) {
    return std::make_unique<TVsGrayScaleLookup>(Palette);
}

uint8_t TVsGrayScaleLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    // The weights add up to 256, so white gives exactly 255. The grey level doubles as the index,
    // which needs a palette whose entry i is grey i.
    const uint8_t y = uint8_t((Blue * 29 + Green * 150 + Red * 77) >> 8);
    R = G = B = y;
    return y;
}

std::unique_ptr<TVsColorLookup> TVsMonochromeLookup::Create(HPALETTE Palette) {
    return std::make_unique<TVsMonochromeLookup>(Palette);
}

uint8_t TVsMonochromeLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
    // Compares the weighted sum before it is divided by 256: grey 127 gives 32512 and turns black,
    // grey 128 gives 32768 and turns white.
    const bool white = Blue * 29 + Green * 150 + Red * 77 >= 32513;
    R = G = B = white ? 255 : 0;
    return white ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Octree quantiser

TVsColorQuantizer::TVsColorQuantizer(int MaxColors, int ColorBits)
    : FMaxColors(std::max(MaxColors, 1)), FColorBits(std::clamp(ColorBits, 1, 8)) {}

TVsColorQuantizer::~TVsColorQuantizer() = default;

// Walks down from the root, making missing nodes, until it meets a leaf and adds the colour to its
// sums. The leaf may lie above the full depth if ReduceTree folded a node there. Inner nodes are
// linked into a list per level for ReduceTree to take from.
void TVsColorQuantizer::AddColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
    std::unique_ptr<TVsOctreeNode>* slot = &FTree;
    for (int level = 0;; ++level) {
        if (!*slot) {
            *slot = std::make_unique<TVsOctreeNode>();
            TVsOctreeNode& made = **slot;
            if (level == FColorBits) {
                made.IsLeaf = true;
                ++FLeafCount;
            } else {
                made.Next = FReducibleNodes[size_t(level)];
                FReducibleNodes[size_t(level)] = &made;
            }
        }
        TVsOctreeNode& node = **slot;
        if (node.IsLeaf) {
            ++node.PixelCount;
            node.RedSum += Red;
            node.GreenSum += Green;
            node.BlueSum += Blue;
            break;
        }
        // Level 0 uses the top bit of each channel, the next level the bit below. Red 255, green
        // 0, blue 255 takes child 5 (binary 101) at each level. With 6 colour bits, the lowest two
        // bits of a channel never separate colours.
        const int shift = 7 - level;
        const int child = ((Red >> shift) & 1) << 2 | ((Green >> shift) & 1) << 1 | ((Blue >> shift) & 1);
        slot = &node.Child[size_t(child)];
    }
    while (FLeafCount > FMaxColors) ReduceTree();
}

// Folds the most recently made inner node of the deepest level that has one into a leaf. No inner
// node is left below that level, so its children are all leaves and their sums are complete. A
// node with a single child frees no leaf, which is why AddColor calls this in a loop.
void TVsColorQuantizer::ReduceTree() {
    int level = FColorBits - 1;
    while (level > 0 && !FReducibleNodes[size_t(level)]) --level;
    TVsOctreeNode* node = FReducibleNodes[size_t(level)];
    if (!node) return;
    // The node leaves the list before it becomes a leaf, so the lists hold inner nodes only and
    // deleting leaf children leaves no dangling link.
    FReducibleNodes[size_t(level)] = node->Next;
    int children = 0;
    for (auto& child : node->Child) {
        if (!child) continue;
        node->PixelCount += child->PixelCount;
        node->RedSum += child->RedSum;
        node->GreenSum += child->GreenSum;
        node->BlueSum += child->BlueSum;
        child.reset();
        ++children;
    }
    node->IsLeaf = true;
    // The children vanish and one leaf appears: folding four lowers the count by three.
    FLeafCount -= children - 1;
}

std::vector<PALETTEENTRY> TVsColorQuantizer::GetColorTable() const {
    std::vector<PALETTEENTRY> table;
    // Depth first without recursion: a stack of nodes still to visit, children 0 to 7 in order.
    std::vector<const TVsOctreeNode*> pending;
    if (FTree) pending.push_back(FTree.get());
    while (!pending.empty()) {
        const TVsOctreeNode* node = pending.back();
        pending.pop_back();
        if (node->IsLeaf) {
            const uint64_t n = node->PixelCount;
            // The entry is the mean colour of the leaf's pixels, rounded down.
            table.push_back(n ? PALETTEENTRY{uint8_t(node->RedSum / n), uint8_t(node->GreenSum / n),
                                             uint8_t(node->BlueSum / n), 0}
                              : PALETTEENTRY{0, 0, 0, 0});
            continue;
        }
        // Pushed from 7 down so that child 0 is popped first.
        for (int i = 7; i >= 0; --i)
            if (node->Child[size_t(i)]) pending.push_back(node->Child[size_t(i)].get());
    }
    return table;
}

// Steps three bytes a pixel in blue, green, red order, so the DIB must be opened at 24 bits.
void TVsImageQuantizer::ProcessImage(TDIB& DIB) {
    vcl::TBitmap& bitmap = DIB.Bitmap();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* p = static_cast<const uint8_t*>(DIB.Scanline(y));
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) AddColor(p[2], p[1], p[0]);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Palettes

namespace {

// A new palette of the entries; none for none, and the out-of-resources error when the system refuses.
rtl::UniquePalette PaletteOf(const std::vector<PALETTEENTRY>& entries) {
    if (entries.empty()) return {};
    rtl::UniquePalette palette = rtl::MakePalette(entries);
    GIFCheck(palette.Get());
    return palette;
}

// The stock palette belongs to the system; its entries are only read and the handle isn't deleted.
std::vector<PALETTEENTRY> StockEntries() {
    return rtl::PaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
}

std::vector<PALETTEENTRY> Greys(std::initializer_list<int> levels) {
    std::vector<PALETTEENTRY> entries;
    for (int v : levels) entries.push_back({uint8_t(v), uint8_t(v), uint8_t(v), PC_NOCOLLAPSE});
    return entries;
}

}  // namespace

// Gives 216 entries with blue changing fastest. TVsNetscapeColorLookup computes indices from this
// order, so the two must change together.
rtl::UniquePalette MakeNetscapePalette() {
    std::vector<PALETTEENTRY> entries;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) entries.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0});
    return PaletteOf(entries);
}

rtl::UniquePalette MakeReductionPalette(TVsColorReduction ColorReduction, HPALETTE Palette) {
    switch (ColorReduction) {
        case rmWindows20:
            // A palette of the stock entries: the caller owns what it is given.
            return PaletteOf(StockEntries());
        case rmWindows256: {
            rtl::UniqueScreenDc screen(GIFCheck(GetDC(nullptr)));
            return rtl::UniquePalette(GIFCheck(CreateHalftonePalette(screen.Get())));
        }
        case rmWindowsGray: return PaletteOf(Greys({0, 128, 192, 255}));
        case rmMonochrome: return PaletteOf(Greys({0, 255}));
        case rmGrayScale: {
            std::vector<PALETTEENTRY> entries;
            for (int i = 0; i < 256; ++i) entries.push_back({uint8_t(i), uint8_t(i), uint8_t(i), PC_NOCOLLAPSE});
            return PaletteOf(entries);
        }
        case rmNetscape: return MakeNetscapePalette();
        // Copied because the result owns its handle, while the caller's palette stays the
        // caller's.
        case rmPalette: {
            rtl::UniquePalette copy = rtl::CopyPalette(Palette);
            if (!copy) RaiseGIFError(sInvalidPalette);
            return copy;
        }
        default: return {};
    }
}

// In Windows mode the 20 stock colours come first and the quantised ones follow; the limit of 236
// keeps the total within 256.
rtl::UniquePalette MakeQuantizedPalette(TDIB& DIB, int Colors, int ColorBits, bool Windows) {
    if (Windows) Colors = std::min(Colors, 236);
    TVsImageQuantizer quantizer(Colors, ColorBits);
    quantizer.ProcessImage(DIB);
    std::vector<PALETTEENTRY> entries;
    if (Windows) entries = StockEntries();
    for (PALETTEENTRY& e : entries) e.peFlags = 0;
    std::vector<PALETTEENTRY> table = quantizer.GetColorTable();
    // Pads with black when the picture has fewer colours than asked for, so the palette size
    // depends on the request and not on the picture.
    table.resize(size_t(std::max(Colors, 0)), PALETTEENTRY{0, 0, 0, 0});
    entries.insert(entries.end(), table.begin(), table.end());
    return PaletteOf(entries);
}

// The three formula lookups fit only the palettes made for their modes; the other modes go through
// GIFDefaultColorLookupClass.
std::unique_ptr<TVsColorLookup> MakeColorLookup(HPALETTE Palette, TVsColorReduction ColorReduction) {
    switch (ColorReduction) {
        case rmMonochrome: return TVsMonochromeLookup::Create(Palette);
        case rmGrayScale: return TVsGrayScaleLookup::Create(Palette);
        case rmNetscape: return TVsNetscapeColorLookup::Create(Palette);
        default: return GIFDefaultColorLookupClass(Palette);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Reduction

std::unique_ptr<vcl::TBitmap> MakeReducedBitmap(const vcl::TBitmap& Source, TVsColorReduction ColorReduction,
                                                TVsDitherMode DitherMode, HPALETTE Palette, int ReductionBits) {
    auto result = std::make_unique<vcl::TBitmap>();
    if (ColorReduction == rmNone) {
        result->Assign(&Source);
        result->SetPixelFormat(vcl::pf24bit);
        return result;
    }
    const int width = Source.Width(), height = Source.Height();
    // Multiplied in 64 bits: 50000 by 50000 pixels would overflow an int.
    if (int64_t(width) * height > GIFLargeBitmapThreshold) result->SetPixelFormat(vcl::pf1bit);
    // The rows are read at 24 bits; a source of another format is read from a copy, so that the
    // caller's bitmap keeps its own (a 32-bit source would lose its alpha).
    vcl::TBitmap copy;
    // The reader takes a non-const bitmap, hence the cast; a source already at 24 bits is read in
    // place without a copy.
    vcl::TBitmap* rows = &const_cast<vcl::TBitmap&>(Source);
    if (Source.PixelFormat() != vcl::pf24bit) {
        copy.Assign(&Source);
        rows = &copy;
    }
    TVsDIBReader reader(*rows, vcl::pf24bit);
    // ReductionBits is held to 1 to 8, giving 2 to 256 colours. Quantising reads the whole picture
    // through the same reader that later feeds the ditherer.
    const rtl::UniquePalette palette =
        ColorReduction == rmQuantize || ColorReduction == rmQuantizeWindows
            ? MakeQuantizedPalette(reader, 1 << std::clamp(ReductionBits, 1, 8), 6, ColorReduction == rmQuantizeWindows)
            : MakeReductionPalette(ColorReduction, Palette);
    const std::unique_ptr<TVsColorLookup> lookup = MakeColorLookup(palette.Get(), ColorReduction);
    // A mode that yields no palette has nothing to map to, so the bitmap is returned before any
    // pixels are written.
    if (lookup->Colors() == 0) return result;
    const std::unique_ptr<TVsDitherEngine> ditherer = MakeDitherEngine(DitherMode, width, *lookup);
    if (!ditherer) return result;

    TVsDIBWriter writer(*result, vcl::pf8bit, width, height, palette.Get());
    ditherer->Reset();
    for (int y = 0; y < height; ++y) {
        const auto* src = static_cast<const uint8_t*>(reader.Scanline(y));
        auto* dst = static_cast<uint8_t*>(writer.Scanline(y));
        uint8_t r, g, b;
        // The engine chooses the column order and ends the row by giving a column outside the
        // picture. The loop doesn't advance x itself, so it relies on Dither to move the column
        // on.
        for (int x = ditherer->Column(); x >= 0 && x < width; x = ditherer->Column()) {
            const uint8_t* p = src + size_t(x) * 3;
            dst[x] = ditherer->Dither(p[2], p[1], p[0], r, g, b);
        }
        ditherer->NextLine();
    }
    // Comes after the last row, once the writer holds the complete picture.
    writer.UpdateBitmap();
    return result;
}
