/*
 * Reads, writes and copies the start of a GIF stream. The packed byte of the screen descriptor is
 * derived data on saving, where Prepare rebuilds it from the colour map just before the write. On
 * loading it is the guide, telling whether a colour table follows and how long it is.
 */
#include "images/gif/uVsGIFHeader.h"

#include <cctype>

#include "images/gif/uVsGIFImage.h"

TVsGIFHeader::TVsGIFHeader(TVsGIFImage* GIFImage) : TVsGIFItem(GIFImage), FColorMap(this) {}

void TVsGIFHeader::Clear() noexcept {
    FColorMap.Clear();
    FLogicalScreenDescriptor = {};
}

void TVsGIFHeader::Assign(const rtl::TPersistent* Source) {
    if (Source == this) return;
    if (const auto* header = dynamic_cast<const TVsGIFHeader*>(Source)) {
        FColorMap.Assign(&header->FColorMap);
        FLogicalScreenDescriptor = header->FLogicalScreenDescriptor;
        return;
    }
    if (const auto* map = dynamic_cast<const TVsGIFColorMap*>(Source)) {
        // A colour map brings no screen size, so the whole descriptor goes back to zero with the
        // old map.
        Clear();
        FColorMap.Assign(map);
        return;
    }
    TVsGIFItem::Assign(Source);
}

// With a non-empty, unoptimised map and BitsPerPixel() 8 this gives 0x80 | 0x70 | 0x07 = 0xF7.
// Without a map bit 7 stays clear, and SaveToStream then writes no table.
void TVsGIFHeader::Prepare() {
    uint8_t packed = 0;
    if (FColorMap.Count() > 0) {
        packed |= 0x80;
        if (FColorMap.Optimized()) packed |= 0x08;
    }
    packed |= uint8_t((ColorResolution() & 7) << 4);
    packed |= uint8_t((BitsPerPixel() - 1) & 7);
    FLogicalScreenDescriptor.PackedFields = packed;
}

TVsGIFVersion TVsGIFHeader::GetVersion() const {
    return FColorMap.Optimized() || AspectRatio() != 0 ? gv89a : gv87a;
}

void TVsGIFHeader::SetBackgroundColorIndex(int Value) {
    if (FColorMap.Count() > 0 && (Value < 0 || Value >= FColorMap.Count())) {
        Warning(gsWarning, sInvalidColorIndex);
        Value = 0;
    }
    FLogicalScreenDescriptor.BackgroundColorIndex = uint8_t(Value);
}

void TVsGIFHeader::SaveToStream(rtl::TStream& Stream) {
    const TVsGIFVersion version = FImage ? FImage->Version() : gvUnknown;
    // Raised before the first byte goes out, so a refused save leaves the stream untouched.
    if (version == gvUnknown) RaiseGIFError(sCannotSaveEmptyGIF);
    const std::string_view text = GIFVersionString(version);
    Stream.WriteBuffer("GIF", 3);
    Stream.WriteBuffer(text.data(), int32_t(text.size()));
    Prepare();
    Stream.WriteBuffer(&FLogicalScreenDescriptor, sizeof(FLogicalScreenDescriptor));
    if (FLogicalScreenDescriptor.PackedFields & 0x80) FColorMap.SaveToStream(Stream);
}

namespace {
// Only the three letters count, in either case; the version characters behind them are not
// checked.
bool IsGIFSignature(const char (&s)[6]) {
    return std::toupper(uint8_t(s[0])) == 'G' && std::toupper(uint8_t(s[1])) == 'I' &&
           std::toupper(uint8_t(s[2])) == 'F';
}
}  // namespace

void TVsGIFHeader::LoadFromStream(rtl::TStream& Stream) {
    const int64_t start = Stream.Position();
    char signature[6];
    ReadCheck(Stream, signature, sizeof(signature));
    if (!IsGIFSignature(signature)) {
        // Some writers put four bytes of their own in front of the signature.
        Stream.SetPosition(start + 4);
        ReadCheck(Stream, signature, sizeof(signature));
        if (!IsGIFSignature(signature)) RaiseGIFError(sInvalidGIFSignature);
    }
    ReadCheck(Stream, &FLogicalScreenDescriptor, sizeof(FLogicalScreenDescriptor));
    // The low three bits hold the size as a power: 0 means 2 entries, 7 means 256.
    if (FLogicalScreenDescriptor.PackedFields & 0x80)
        LoadColorTable(Stream, FColorMap, 2 << (FLogicalScreenDescriptor.PackedFields & 7));
    else
        FColorMap.Clear();
}

void LoadColorTable(rtl::TStream& Stream, TVsGIFColorMap& Map, int ACount) {
    const int64_t left = BytesLeft(Stream);
    if (left >= int64_t(ACount) * 3) {
        Map.LoadFromStream(Stream, ACount);
        return;
    }
    // With 256 entries wanted (768 bytes) and 100 bytes left, 33 entries are read; the seek below
    // skips the odd byte.
    Map.LoadFromStream(Stream, int(left / 3));
    Stream.Seek(0, rtl::TSeekOrigin::soEnd);
    Map.Warning(gsWarning, sPrematureEndOfData);
}
