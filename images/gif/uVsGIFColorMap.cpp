/*
 * Keeps a GIF colour table as a vector of RGB triples, edits it, converts it to and from Windows
 * palettes and DIB colour tables, and sorts it by how often pixels use each entry. Edits call
 * Edited before the vector is touched, which reaches the picture through OwnerImage; adding,
 * deleting or setting an entry then ends with Changed, which sets the palette of the picture or
 * frame to null. Sorting is shared work: the base class finds the new order, while the global or
 * local subclass supplies the pixels to count and remap.
 */
#include "images/gif/uVsGIFColorMap.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFFrame.h"
#include "images/gif/uVsGIFHeader.h"
#include "images/gif/uVsGIFImage.h"
#include "images/gif/uVsGIFLiveness.h"
#include "platform/rtl/Palette.h"

// Red sits in the lowest byte and the top byte is dropped: 0x00FF8000 gives red 0, green 128, blue
// 255.
TVsGIFColor TVsGIFColorMap::Color2RGB(vcl::TColor Color) noexcept {
    const auto c = static_cast<uint32_t>(Color);
    return {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
}

vcl::TColor TVsGIFColorMap::RGB2Color(TVsGIFColor Color) noexcept {
    return static_cast<vcl::TColor>(Color.Red | (Color.Green << 8) | (Color.Blue << 16));
}

// Grows ahead of the need so that a run of Add calls seldom reallocates: asked for 17 it reserves
// 48, asked for 240 it stops at 256. Callers keep Count within MaxColors.
void TVsGIFColorMap::Reserve(size_t Count) {
    if (Count <= FColorMap.capacity()) return;
    FColorMap.reserve(std::min<size_t>(MaxColors, std::max<size_t>(16, Count + 31)));
}

void TVsGIFColorMap::Edited() const noexcept {
    if (TVsGIFImage* image = OwnerImage()) {
        image->NoteEdit();
        image->NoteFreed();
    }
}

// Entries comes by value, so a copy that fails to allocate does so before the map is touched.
// Changed is left to the caller.
void TVsGIFColorMap::Replace(std::vector<TVsGIFColor> Entries, bool Optimized) {
    Edited();
    FColorMap = std::move(Entries);
    FOptimized = Optimized;
}

void TVsGIFColorMap::Clear() noexcept {
    Edited();
    FColorMap.clear();
    FOptimized = false;
}

// The limit is tested before Edited, so a full map raises without reporting an edit. The appended
// entry has no place in an order by use, hence FOptimized is reset.
int TVsGIFColorMap::Add(vcl::TColor Color) {
    if (Count() >= MaxColors) RaiseGIFError(sColorTableOverflow);
    Edited();
    Reserve(FColorMap.size() + 1);
    FColorMap.push_back(Color2RGB(Color));
    FOptimized = false;
    Changed();
    return Count() - 1;
}

// A colour already present is found before the limit matters, so this succeeds on a full map as
// long as the colour is in it.
int TVsGIFColorMap::AddUnique(vcl::TColor Color) {
    const int at = IndexOf(Color);
    return at >= 0 ? at : Add(Color);
}

// With red, blue, red in the map, looking up red gives 0 when optimised and 2 otherwise. The
// search direction thus depends on FOptimized, which each edit that resets it also changes.
int TVsGIFColorMap::IndexOf(vcl::TColor Color) const noexcept {
    const TVsGIFColor c = Color2RGB(Color);
    if (FOptimized) {
        for (int i = 0; i < Count(); ++i)
            if (FColorMap[size_t(i)] == c) return i;
    } else {
        for (int i = Count() - 1; i >= 0; --i)
            if (FColorMap[size_t(i)] == c) return i;
    }
    return -1;
}

// Later entries move down by one, but no pixel is remapped here: an index above the deleted one
// then names the entry that used to follow it.
void TVsGIFColorMap::Delete(int Index) {
    if (Index < 0 || Index >= Count()) RaiseGIFError(sInvalidColorIndex);
    Edited();
    FColorMap.erase(FColorMap.begin() + Index);
    FOptimized = false;
    Changed();
}

vcl::TColor TVsGIFColorMap::GetColor(int Index) {
    if (Index >= 0 && Index < Count()) return RGB2Color(FColorMap[size_t(Index)]);
    vcl::TColor color = 0;
    TVsGIFImage* image = OwnerImage();
    GIFOperation(image ? image->Life() : nullptr, false, [&] {
        // The warning comes first, so it is also given when an empty map raises next. Count is
        // read after it, so the test sees the map as it is once the warning returns.
        Warning(gsWarning, sInvalidColorIndex);
        if (Count() == 0) RaiseGIFError(sColorTableEmpty);
        color = RGB2Color(FColorMap[0]);
    });
    return color;
}

void TVsGIFColorMap::SetColor(int Index, vcl::TColor Value) {
    if (Index < 0 || Index >= Count()) RaiseGIFError(sInvalidColorIndex);
    Edited();
    FColorMap[size_t(Index)] = Color2RGB(Value);
    Changed();
}

void TVsGIFColorMap::ImportPalette(HPALETTE Palette) {
    RGBQUAD table[MaxColors];
    ImportColorTable(table, int(rtl::PaletteColourTable(Palette, table)));
}

void TVsGIFColorMap::ImportColorMap(const TVsGIFColor* Map, int ACount) {
    Clear();
    if (ACount <= 0) return;
    ACount = std::min(ACount, int(MaxColors));
    Edited();
    Reserve(size_t(ACount));
    FColorMap.assign(Map, Map + ACount);
    Changed();
}

void TVsGIFColorMap::ImportColorTable(const void* Pal, int ACount) {
    Clear();
    if (ACount <= 0) return;
    ACount = std::min(ACount, int(MaxColors));
    const auto* quad = static_cast<const RGBQUAD*>(Pal);
    Edited();
    Reserve(size_t(ACount));
    for (int i = 0; i < ACount; ++i) FColorMap.push_back({quad[i].rgbRed, quad[i].rgbGreen, quad[i].rgbBlue});
    Changed();
}

void TVsGIFColorMap::ImportDIBColors(HDC Handle) {
    RGBQUAD table[MaxColors];
    const UINT n = GetDIBColorTable(Handle, 0, MaxColors, table);
    ImportColorTable(table, int(n));
    // ImportColorTable returns before its own Changed when the device context yields no colours,
    // so the call here covers that case.
    Changed();
}

HPALETTE TVsGIFColorMap::ExportPalette() const {
    if (FColorMap.empty()) return nullptr;
    std::vector<PALETTEENTRY> entries;
    for (const TVsGIFColor& c : FColorMap) entries.push_back({c.Red, c.Green, c.Blue, PC_NOCOLLAPSE});
    return GIFCheck(rtl::MakePalette(entries).Release());
}

// One entry gives 1, three give 2, and 256 give 8.
int TVsGIFColorMap::BitsPerPixel() const noexcept {
    if (FColorMap.empty()) return 0;
    int bits = 1;
    while ((1 << bits) < Count()) ++bits;
    return bits;
}

// The GIF format states a table's size as a power of two, so five entries are written as eight,
// the last three black.
void TVsGIFColorMap::SaveToStream(rtl::TStream& Stream) const {
    if (FColorMap.empty()) return;
    std::vector<TVsGIFColor> table(size_t(1) << BitsPerPixel(), TVsGIFColor{0, 0, 0});
    std::copy(FColorMap.begin(), FColorMap.end(), table.begin());
    Stream.WriteBuffer(table.data(), int32_t(table.size() * sizeof(TVsGIFColor)));
}

void TVsGIFColorMap::LoadFromStream(rtl::TStream& Stream, int ACount) {
    ACount = std::clamp(ACount, 0, int(MaxColors));
    std::vector<TVsGIFColor> entries;
    entries.reserve(std::max<size_t>(16, std::min<size_t>(MaxColors, size_t(ACount) + 31)));
    entries.resize(size_t(ACount));
    // Reading goes into a local vector; a short read raises here, before Replace touches the map.
    ReadCheck(Stream, entries.data(), int32_t(ACount * sizeof(TVsGIFColor)));
    Replace(std::move(entries), false);
}

void TVsGIFColorMap::Assign(const rtl::TPersistent* Source) {
    if (Source == this) return;
    if (const auto* map = dynamic_cast<const TVsGIFColorMap*>(Source)) {
        // The flag travels with the entries so that IndexOf searches the copy in the same
        // direction as its source.
        Replace(map->FColorMap, map->FOptimized);
        Changed();
        return;
    }
    rtl::TPersistent::Assign(Source);
}

// Builds one pair per entry, lets the subclass fill in the uses, sorts, and turns the sorted order
// into an old-to-new index map. Uses of 0, 5 and 9 sort as entries 2, 1, 0, so pixel value 2
// becomes 0, 1 stays, and the unused entry 0 falls off the end.
bool TVsGIFColorMap::Optimize() {
    if (Count() <= 1) return false;
    FOptimized = true;
    std::vector<TVsGIFColorUsage> usage(FColorMap.size());
    for (int i = 0; i < Count(); ++i) usage[size_t(i)] = {0, i};
    CountColorUsage(usage);
    // A stable sort keeps colours of equal use in their order, so a map already in order stays as it is.
    std::stable_sort(usage.begin(), usage.end(),
                     [](const TVsGIFColorUsage& a, const TVsGIFColorUsage& b) { return a.Uses > b.Uses; });
    bool inOrder = true;
    for (int i = 0; i < Count(); ++i) inOrder = inOrder && usage[size_t(i)].Index == i;
    if (inOrder) return true;

    TVsGIFColorRemap map;
    std::iota(map.begin(), map.end(), uint8_t(0));
    std::vector<TVsGIFColor> entries(FColorMap.size());
    // Becomes the position of the first unused entry, which ends the kept part. It can't be 0: if
    // no entry had a use, the stable sort would have left the order alone and the method would
    // have returned above.
    int used = Count();
    for (int pos = 0; pos < Count(); ++pos) {
        const TVsGIFColorUsage& u = usage[size_t(pos)];
        map[size_t(u.Index)] = uint8_t(pos);
        entries[size_t(pos)] = FColorMap[size_t(u.Index)];
        if (u.Uses == 0 && used == Count()) used = pos;
    }
    // Pixels and entries must change together, or the frames would show wrong colours.
    RemapPixels(map);
    entries.resize(size_t(used));
    Edited();
    FColorMap = std::move(entries);
    Changed();
    return true;
}

// Tallies all 256 possible values first, then adds only those that have a pair in Usage. The sums
// add up, so a map shared by several frames can pass the same Usage for each.
void CountFramePixels(const TVsGIFFrame& Frame, std::vector<TVsGIFColorUsage>& Usage) {
    const uint8_t* p = Frame.Data();
    if (!p) return;
    uint32_t counts[256] = {};
    for (uint32_t i = 0, n = Frame.DataSize(); i < n; ++i) ++counts[p[i]];
    for (TVsGIFColorUsage& u : Usage) u.Uses += counts[u.Index];
}

// Must run once per frame and map: a swap of 0 and 1 applied twice would put the old indices back.
void RemapFramePixels(TVsGIFFrame& Frame, const TVsGIFColorRemap& Map) {
    if (uint8_t* p = Frame.Data()) {
        for (uint32_t i = 0, n = Frame.DataSize(); i < n; ++i) p[i] = Map[p[i]];
        // What was rendered from the old indices would show them through the new palette.
        Frame.Dormant();
    }
    // The transparent index follows its entry, else another colour would turn transparent. This is
    // done even for a frame without pixel data.
    if (Frame.Transparent()) {
        TVsGIFGraphicControlExtension* gce = Frame.GraphicControlExtension();
        gce->StoreTransparentColorIndex(Map[gce->TransparentColorIndex()]);
    }
}

TVsGIFImage* TVsGIFGlobalColorMap::Image() const noexcept { return FHeader ? FHeader->Image() : nullptr; }

void TVsGIFGlobalColorMap::Warning(TVsGIFSeverity Severity, std::wstring_view Message) {
    GIFWarning(Image(), this, Severity, Message);
}

void TVsGIFGlobalColorMap::CountColorUsage(std::vector<TVsGIFColorUsage>& Usage) {
    if (TVsGIFImage* image = Image()) {
        for (int i = 0; i < image->Images().Count(); ++i) {
            const TVsGIFFrame& frame = *image->Images().Frames(i);
            // Frames that draw with another map are passed over, as their indices mean different
            // colours. RemapPixels applies the same test, so the frames counted are the ones
            // remapped.
            if (&frame.ActiveColorMap() == this) CountFramePixels(frame, Usage);
        }
    }
}

void TVsGIFGlobalColorMap::RemapPixels(const TVsGIFColorRemap& Map) {
    if (TVsGIFImage* image = Image()) {
        for (int i = 0; i < image->Images().Count(); ++i) {
            TVsGIFFrame& frame = *image->Images().Frames(i);
            if (&frame.ActiveColorMap() == this) RemapFramePixels(frame, Map);
        }
    }
}

// Returning before the base method also leaves FOptimized as it was.
bool TVsGIFGlobalColorMap::Optimize() {
    TVsGIFImage* image = Image();
    if (!image || image->Images().Count() == 0) return false;
    return TVsGIFColorMap::Optimize();
}

void TVsGIFGlobalColorMap::Changed() {
    if (TVsGIFImage* image = Image()) image->SetPalette(nullptr);
}

TVsGIFImage* TVsGIFLocalColorMap::OwnerImage() const noexcept { return FFrame ? FFrame->Image() : nullptr; }

void TVsGIFLocalColorMap::Warning(TVsGIFSeverity Severity, std::wstring_view Message) {
    GIFWarning(FFrame ? FFrame->Image() : nullptr, this, Severity, Message);
}

void TVsGIFLocalColorMap::CountColorUsage(std::vector<TVsGIFColorUsage>& Usage) {
    if (FFrame) CountFramePixels(*FFrame, Usage);
}

void TVsGIFLocalColorMap::RemapPixels(const TVsGIFColorRemap& Map) {
    if (FFrame) RemapFramePixels(*FFrame, Map);
}

void TVsGIFLocalColorMap::Changed() {
    if (FFrame) FFrame->SetPalette(nullptr);
}
