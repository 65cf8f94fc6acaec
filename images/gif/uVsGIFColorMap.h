#pragma once
// Colour maps: the common map of up to 256 entries, the header's global map and a frame's local map.
#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

#include "images/gif/uVsGIFTypes.h"
#include "platform/rtl/Persistent.h"

class TVsGIFHeader;
class TVsGIFFrame;
class TVsGIFImage;

// How often a colour is used: a pair of the count and the entry's index.
struct TVsGIFColorUsage {
    uint32_t Uses;
    int Index;
};
// Map[old index] = new index; entries beyond the map's count map onto themselves.
using TVsGIFColorRemap = std::array<uint8_t, 256>;

class TVsGIFColorMap : public rtl::TPersistent {
    // Marks the merged map it imports as optimised.
    friend class TVsGIFColorMapOptimizer;

public:
    static constexpr int MaxColors = 256;

    TVsGIFColorMap() = default;
    TVsGIFColorMap(const TVsGIFColorMap&) = delete;
    TVsGIFColorMap& operator=(const TVsGIFColorMap&) = delete;

    static TVsGIFColor Color2RGB(vcl::TColor Color) noexcept;
    static vcl::TColor RGB2Color(TVsGIFColor Color) noexcept;

    virtual void Warning(TVsGIFSeverity Severity, std::wstring_view Message) = 0;
    // Adds the uses of every index below Count to Usage (one pair per entry, in index order).
    virtual void CountColorUsage(std::vector<TVsGIFColorUsage>& Usage) = 0;
    virtual void RemapPixels(const TVsGIFColorRemap& Map) = 0;
    // Sorts the entries by use, most used first, and drops the unused ones; false when nothing
    // could be sorted.
    virtual bool Optimize();
    virtual void Changed() = 0;

    void Clear() noexcept;
    // The index of the new entry; "Color table overflow" when the map is full.
    int Add(vcl::TColor Color);
    int AddUnique(vcl::TColor Color);
    // -1 when absent. An optimised map gives the first match, any other the last.
    int IndexOf(vcl::TColor Color) const noexcept;
    void Delete(int Index);
    // Outside the map: the warning "Invalid color index" and entry 0 ("Color table is empty"
    // when there is none).
    vcl::TColor GetColor(int Index);
    void SetColor(int Index, vcl::TColor Value);
    vcl::TColor Colors(int Index) { return GetColor(Index); }

    void ImportPalette(HPALETTE Palette);
    void ImportColorMap(const TVsGIFColor* Map, int ACount);
    // Four bytes an entry: blue, green, red, reserved.
    void ImportColorTable(const void* Pal, int ACount);
    // The colour table of the DIB selected into the device context.
    void ImportDIBColors(HDC Handle);
    // Null for an empty map; the caller owns the palette.
    HPALETTE ExportPalette() const;

    // The entries, padded with black to the size that BitsPerPixel announces; nothing when empty.
    void SaveToStream(rtl::TStream& Stream) const;
    // Exactly ACount entries, or "Premature end of data" with the map left as it was.
    void LoadFromStream(rtl::TStream& Stream, int ACount);
    void Assign(const rtl::TPersistent* Source) override;

    const TVsGIFColor* Data() const noexcept { return FColorMap.data(); }
    int Count() const noexcept { return static_cast<int>(FColorMap.size()); }
    bool Optimized() const noexcept { return FOptimized; }
    // 0 when empty; else the smallest b of at least 1 with 2^b entries or more.
    int BitsPerPixel() const noexcept;

protected:
    // The picture whose frames the map colours; none for a map on its own.
    virtual TVsGIFImage* OwnerImage() const noexcept = 0;
    // Tells the owner that the entries changed (and may have moved).
    void Edited() const noexcept;
    void Replace(std::vector<TVsGIFColor> Entries, bool Optimized);
    // Room for at least Count entries (at least 16, 31 beyond the need, never beyond 256).
    void Reserve(size_t Count);
    std::vector<TVsGIFColor> FColorMap;
    bool FOptimized = false;
};

class TVsGIFGlobalColorMap : public TVsGIFColorMap {
public:
    explicit TVsGIFGlobalColorMap(TVsGIFHeader* AHeader) noexcept : FHeader(AHeader) {}
    void Warning(TVsGIFSeverity Severity, std::wstring_view Message) override;
    void CountColorUsage(std::vector<TVsGIFColorUsage>& Usage) override;
    void RemapPixels(const TVsGIFColorRemap& Map) override;
    // False while the picture has no frame.
    bool Optimize() override;
    void Changed() override;

protected:
    TVsGIFImage* OwnerImage() const noexcept override { return Image(); }

private:
    TVsGIFImage* Image() const noexcept;
    TVsGIFHeader* FHeader;
};

class TVsGIFLocalColorMap : public TVsGIFColorMap {
public:
    explicit TVsGIFLocalColorMap(TVsGIFFrame* AFrame) noexcept : FFrame(AFrame) {}
    void Warning(TVsGIFSeverity Severity, std::wstring_view Message) override;
    void CountColorUsage(std::vector<TVsGIFColorUsage>& Usage) override;
    void RemapPixels(const TVsGIFColorRemap& Map) override;
    void Changed() override;

protected:
    TVsGIFImage* OwnerImage() const noexcept override;

private:
    TVsGIFFrame* FFrame;
};

// Counts and remaps the pixels of one frame (those below Usage's size / Map's entries).
void CountFramePixels(const TVsGIFFrame& Frame, std::vector<TVsGIFColorUsage>& Usage);
void RemapFramePixels(TVsGIFFrame& Frame, const TVsGIFColorRemap& Map);
