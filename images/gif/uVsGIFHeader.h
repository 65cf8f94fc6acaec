#pragma once
// The header of a GIF stream: signature, logical screen descriptor and global colour map.
#include <cstdint>

#include "images/gif/uVsGIFColorMap.h"
#include "images/gif/uVsGIFItem.h"

class TVsGIFHeader : public TVsGIFItem {
public:
    explicit TVsGIFHeader(TVsGIFImage* GIFImage);

    void Clear() noexcept;
    // From another header (map and all seven descriptor bytes) or from a colour map.
    void Assign(const rtl::TPersistent* Source) override;
    // The packed fields as a save writes them, from the global map.
    void Prepare();
    // gv89a when the global map is optimised or the aspect-ratio byte is set.
    TVsGIFVersion GetVersion() const override;
    void SaveToStream(rtl::TStream& Stream) override;
    void LoadFromStream(rtl::TStream& Stream) override;

    int Width() const noexcept { return FLogicalScreenDescriptor.ScreenWidth; }
    int Height() const noexcept { return FLogicalScreenDescriptor.ScreenHeight; }
    void SetWidth(int Value) noexcept { FLogicalScreenDescriptor.ScreenWidth = uint16_t(Value); }
    void SetHeight(int Value) noexcept { FLogicalScreenDescriptor.ScreenHeight = uint16_t(Value); }
    int BackgroundColorIndex() const noexcept { return FLogicalScreenDescriptor.BackgroundColorIndex; }
    // An index not below a non-empty map's count warns "Invalid color index" and stores 0.
    void SetBackgroundColorIndex(int Value);
    vcl::TColor BackgroundColor() { return FColorMap.GetColor(BackgroundColorIndex()); }
    void SetBackgroundColor(vcl::TColor Value) { SetBackgroundColorIndex(FColorMap.AddUnique(Value)); }
    uint8_t AspectRatio() const noexcept { return FLogicalScreenDescriptor.AspectRatio; }
    void SetAspectRatio(uint8_t Value) noexcept { FLogicalScreenDescriptor.AspectRatio = Value; }
    TVsGIFGlobalColorMap& ColorMap() noexcept { return FColorMap; }
    const TVsGIFGlobalColorMap& ColorMap() const noexcept { return FColorMap; }
    int BitsPerPixel() const noexcept { return FColorMap.BitsPerPixel(); }
    int ColorResolution() const noexcept { return FColorMap.BitsPerPixel() - 1; }
    const TVsLogicalScreenDescriptor& LogicalScreenDescriptor() const noexcept { return FLogicalScreenDescriptor; }

private:
    TVsLogicalScreenDescriptor FLogicalScreenDescriptor{};
    TVsGIFGlobalColorMap FColorMap;
};

// Reads a colour table of ACount entries into Map. A stream that ends inside the table warns
// "Premature end of data" (Sender the map), keeps the complete entries and is left at its end.
void LoadColorTable(rtl::TStream& Stream, TVsGIFColorMap& Map, int ACount);
