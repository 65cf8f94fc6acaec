/*
 * Holds one image of a GIF: its position and size, its pixels as one colour index per byte, its
 * own colour map and the extensions before it. The indices are the source of truth, while bitmap,
 * mask and local palette are caches dropped when the content changes. A load clears the frame,
 * reads extensions up to the image separator, then the descriptor, the colour table and the
 * pixels, and last fits the picture's screen to the frame. Index memory is counted with the
 * picture: NewIndices takes the count and SetIndices gives it back, so the two have to be used
 * together.
 */
#include "images/gif/uVsGIFFrame.h"

#include <algorithm>
#include <cstring>

#include "images/gif/uVsGIFCodec.h"
#include "images/gif/uVsGIFColorReduction.h"
#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFHeader.h"
#include "images/gif/uVsGIFImage.h"
#include "images/gif/uVsGIFLiveness.h"
#include "platform/vcl/Picture.h"

// ---------------------------------------------------------------------------------------------------------
// Extension list

TVsGIFImage* TVsGIFExtensionList::GetImage() const { return FFrame ? FFrame->Image() : nullptr; }

// Extensions carry transparency and disposal, so a changed list counts as a change of the picture.
// A list whose frame has no picture tells no one.
void TVsGIFExtensionList::ListChanged() noexcept {
    if (TVsGIFImage* image = GetImage()) {
        image->NoteEdit();
        image->NoteFreed();
    }
}

// The cast is unchecked and relies on the list holding nothing but extensions.
TVsGIFExtension* TVsGIFExtensionList::Extensions(int Index) const {
    return static_cast<TVsGIFExtension*>(Items(Index));
}

// Reads one byte ahead to see what comes next. The byte that ends the loop, be it the image
// separator, the trailer or an invalid introducer, is given back at the end so that the frame's
// Load meets it.
void TVsGIFExtensionList::LoadFromStream(rtl::TStream& Stream) {
    int b = ReadByteOrEnd(Stream);
    while (b >= 0 && b != GIFImageSeparator && b != GIFTrailer) {
        if (b != GIFExtensionIntroducer) {
            Warning(gsWarning, sInvalidExtensionIntroducer);
            break;
        }
        const TGIFExtensionClass extClass = TVsGIFExtension::FindExtension(Stream);
        if (!extClass) {
            // Skipped by its own sub-blocks, so that what follows it is read where it starts.
            Warning(gsWarning, sUnknownExtensionType);
            if (ReadByteOrEnd(Stream) >= 0) SkipSubBlocks(Stream);  // behind the label
        } else {
            // FindExtension left the stream behind the introducer, but the extension reads the
            // introducer itself, so one byte is given back.
            Stream.Seek(-1, rtl::TSeekOrigin::soCurrent);
            // Creating it for the frame also puts it in the frame's list, so it is not added here.
            // The delete on failure takes it out again through its destructor.
            TVsGIFExtension* extension = extClass->Create(FFrame);
            try {
                extension->LoadFromStream(Stream);
            } catch (const EVsGIFOperationEnded&) {
                throw;  // the frame's list holds it, or freed it with the frame
            } catch (...) {
                delete extension;
                throw;
            }
        }
        b = ReadByteOrEnd(Stream);
    }
    if (b >= 0) Stream.Seek(-1, rtl::TSeekOrigin::soCurrent);
}

void TVsGIFExtensionList::Assign(const rtl::TPersistent* Source) {
    if (Source == this) return;
    if (const auto* list = dynamic_cast<const TVsGIFExtensionList*>(Source)) {
        rtl::TMemoryStream stream;
        // The source is written out in full before this list is cleared. Reading it back makes new
        // extensions that belong to this frame and, for a graphic control one, set its FGCE.
        const_cast<TVsGIFExtensionList*>(list)->SaveToStream(stream);
        stream.SetPosition(0);
        Clear();
        LoadFromStream(stream);
        return;
    }
    TVsGIFList::Assign(Source);
}

// ---------------------------------------------------------------------------------------------------------
// Frame

TVsGIFFrame::TVsGIFFrame(TVsGIFImage* GIFImage) : TVsGIFItem(GIFImage), FColorMap(this), FExtensions(this) {
    FImageDescriptor.Separator = GIFImageSeparator;
    if (FImage) FImage->Images().Join(this);
}

TVsGIFFrame::~TVsGIFFrame() {
    if (FImage) FImage->FrameFreed(this);
    // Returns the counted pixels to the picture while FImage can still be used; freeing the array
    // alone would leave the count too high.
    SetIndices(nullptr, 0);
    // Cleared here and not left to the member destructors, because an extension's destructor
    // reaches back into the frame's list and FGCE, which are all still alive at this point.
    FExtensions.Clear();
    FGCE = nullptr;
}

void TVsGIFFrame::Clear() {
    GIFOperation(Life(), false, [&] {
        NoteEdit();
        FExtensions.Clear();
        FColorMap.Clear();
        SetIndices(nullptr, 0);
        SetBounds(0, 0, 0, 0);
        FGCE = nullptr;
        Dormant();
    });
}

TVsGIFLife TVsGIFFrame::Life() const { return FImage ? FImage->Life() : nullptr; }

void TVsGIFFrame::NoteEdit() noexcept {
    if (FImage) FImage->NoteEdit();
}

// The picture is told only if there was something to free. FNeedMask is set again because a mask
// made from the old pixels no longer fits them.
void TVsGIFFrame::DiscardBitmap() noexcept {
    NoteEdit();
    if (FImage && (FBitmap || FMask)) FImage->NoteCachesFreed();
    FBitmap.reset();
    FMask.Reset();
    FNeedMask = true;
}

// Goes further than DiscardBitmap by dropping the local palette too; the indices stay, so
// everything can be made again.
void TVsGIFFrame::Dormant() noexcept {
    DiscardBitmap();
    if (FImage && FLocalPalette) FImage->NoteCachesFreed();
    FLocalPalette.Reset();
}

// Tries the sources in order: the bitmap's palette, the one cached here, the Netscape palette when
// dithering, the picture's palette if the frame has no map, and last one exported from its own
// map. The handle stays owned by whichever object holds it, so the caller must not delete it.
HPALETTE TVsGIFFrame::Palette() {
    if (FBitmap)
        if (HPALETTE own = FBitmap->Palette()) return own;
    if (FLocalPalette) return FLocalPalette.Get();
    if (FImage && FImage->ShouldDither()) {
        FLocalPalette = MakeNetscapePalette();
        return FLocalPalette.Get();
    }
    if (FColorMap.Count() == 0) return FImage ? FImage->GetPalette() : nullptr;
    FLocalPalette.Reset(FColorMap.ExportPalette());
    return FLocalPalette.Get();
}

void TVsGIFFrame::SetPalette(HPALETTE Value) {
    // Without this return, Reset would be handed the handle it already holds.
    if (Value == FLocalPalette.Get()) return;
    if (FImage && FLocalPalette) FImage->NoteCachesFreed();
    FLocalPalette.Reset(Value);
    // A bitmap made with another palette would show wrong colours, so it is dropped and the
    // picture is told to redraw.
    if (FBitmap && Value != FBitmap->Palette()) {
        if (FImage) FImage->NoteCachesFreed();
        FBitmap.reset();
        if (FImage) {
            FImage->PaletteModified = true;
            FImage->Changed(this);
        }
    }
}

void TVsGIFFrame::SetBitmap(const vcl::TBitmap* Value) {
    if (FImage && FBitmap) FImage->NoteCachesFreed();
    FBitmap.reset();
    if (Value) Assign(Value);
}

// Setting true renders the bitmap at once; setting false frees it but keeps the mask, unlike
// DiscardBitmap.
void TVsGIFFrame::SetHasBitmap(bool Value) {
    if (Value) {
        GetBitmap();
        return;
    }
    if (FImage && FBitmap) FImage->NoteCachesFreed();
    FBitmap.reset();
}

void TVsGIFFrame::Progress(vcl::TProgressStage Stage, uint8_t PercentDone, bool RedrawNow, const wchar_t* Msg) {
    if (FImage) FImage->Progress(this, Stage, PercentDone, RedrawNow, RECT{}, Msg);
}

bool TVsGIFFrame::Transparent() const noexcept { return FGCE && FGCE->Transparent(); }

void TVsGIFFrame::SetInterlaced(bool Value) noexcept {
    NoteEdit();
    if (Value)
        FImageDescriptor.PackedFields |= 0x40;
    else
        FImageDescriptor.PackedFields &= uint8_t(~0x40);
}

// The frame's own map comes first, then the picture's if it has colours. If both are empty the
// own, empty map is returned, so callers get a valid reference but have to expect a count of 0,
// and colours they add go to the frame.
TVsGIFColorMap& TVsGIFFrame::ActiveColorMap() noexcept {
    if (FColorMap.Count() == 0 && FImage && FImage->GlobalColorMap().Count() > 0) return FImage->GlobalColorMap();
    return FColorMap;
}

const TVsGIFColorMap& TVsGIFFrame::ActiveColorMap() const noexcept {
    return const_cast<TVsGIFFrame*>(this)->ActiveColorMap();
}

TVsGIFVersion TVsGIFFrame::GetVersion() const {
    // A sorted colour map sets a descriptor bit that GIF87a does not define, so it asks for the
    // later version even without extensions.
    if (FColorMap.Optimized()) return gv89a;
    TVsGIFVersion version = gv87a;
    for (int i = 0; i < FExtensions.Count(); ++i) version = std::max(version, FExtensions.Items(i)->Version());
    return version;
}

void TVsGIFFrame::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    GIFOperation(Life(), false, [&] { Bound(ALeft, ATop, AWidth, AHeight); });
}

// A frame that only moves keeps its pixels and caches; a new width or height replaces the pixels
// by a plain fill. For example, Left 65000 with Width 600 raises, as 65600 is beyond the field.
void TVsGIFFrame::Bound(int ALeft, int ATop, int AWidth, int AHeight) {
    // Each value must fit its 16-bit field as well as the sums.
    if (ALeft < 0 || ATop < 0 || AWidth < 0 || AHeight < 0 || int64_t(ALeft) + AWidth > 65535 ||
        int64_t(ATop) + AHeight > 65535)
        RaiseGIFError(sInvalidImageSize);
    const bool resized = AWidth != Width() || AHeight != Height();
    // The new indices are had first: a size they cannot have leaves the frame as it was.
    const uint64_t size = uint64_t(AWidth) * uint64_t(AHeight);
    std::unique_ptr<uint8_t[]> data = resized && size > 0 ? NewIndices(size) : nullptr;
    // From here to SetIndices nothing may throw, or the pixels that NewIndices counted would not
    // be given back.
    NoteEdit();
    FImageDescriptor.Left = uint16_t(ALeft);
    FImageDescriptor.Top = uint16_t(ATop);
    FImageDescriptor.Width = uint16_t(AWidth);
    FImageDescriptor.Height = uint16_t(AHeight);
    if (resized) {
        DiscardBitmap();
        SetIndices(std::move(data), uint32_t(size));
        FillImage();
    }
    GrowScreen();
}

// The screen only grows. With a screen 100 wide, a frame at Left 90 and 20 wide makes it 110 and
// warns. A screen still at 0 takes its first size without a warning.
void TVsGIFFrame::GrowScreen() {
    if (!FImage) return;
    const int oldWidth = FImage->Width(), oldHeight = FImage->Height();
    const int right = Left() + Width(), bottom = Top() + Height();
    bool warn = false;
    // The screen covers every other frame already: this frame's edges are all it needs to reach,
    // without a walk over the frames for each one loaded.
    if (oldWidth < right) {
        FImage->SetScreenSize(right, FImage->Height());
        warn = oldWidth > 0;
    }
    if (oldHeight < bottom) {
        // Asks for the width again instead of using oldWidth, which would undo the growth just
        // made.
        FImage->SetScreenSize(FImage->Width(), bottom);
        warn = warn || oldHeight > 0;
    }
    if (warn) Warning(gsWarning, sImageExceedsScreen);
}

// The count is taken before allocating and given back if that fails. The bytes are not
// initialised, so the caller has to fill them before they are read.
std::unique_ptr<uint8_t[]> TVsGIFFrame::NewIndices(uint64_t Size) {
    if (!VsPictureFits(Size, Size)) RaiseGIFOutOfMemory();
    if (FImage) FImage->TakePixels(Size);
    try {
        return GIFAllocate([Size] { return std::unique_ptr<uint8_t[]>(new uint8_t[size_t(Size)]); });
    } catch (...) {
        if (FImage) FImage->GivePixels(Size);
        throw;
    }
}

void TVsGIFFrame::SetIndices(std::unique_ptr<uint8_t[]> Data, uint32_t Size) noexcept {
    NoteEdit();
    if (FImage) {
        // Gives back the old size only; the new array was already counted by NewIndices. FDataSize
        // is 0 whenever there is no array, so giving back is harmless then.
        FImage->GivePixels(FDataSize);
        if (FData) FImage->NoteFreed();
    }
    FData = std::move(Data);
    FDataSize = FData ? Size : 0;
}

// Frees the old indices before asking for new ones, so both are not held together; if the
// allocation fails, the frame is left without pixels.
void TVsGIFFrame::NewImage() {
    SetIndices(nullptr, 0);
    const uint64_t size = uint64_t(Width()) * uint64_t(Height());
    if (size > 0) SetIndices(NewIndices(size), uint32_t(size));
    FillImage();
}

void TVsGIFFrame::FillImage() noexcept {
    if (FData) std::memset(FData.get(), Transparent() ? FGCE->TransparentColorIndex() : 0, FDataSize);
}

// Makes the pixels on first access. A frame with a width or height of 0 still has none after that
// and raises.
void TVsGIFFrame::EnsureImage() {
    if (!FData) NewImage();
    if (FDataSize == 0) RaiseGIFError(sImageEmpty);
}

uint8_t* TVsGIFFrame::Scanline(int Row) {
    EnsureImage();
    // The pointer allows writing, so each access counts as an edit, even a read through Pixels.
    // The cached bitmap is not dropped here.
    NoteEdit();
    if (Row < 0 || Row >= Height()) RaiseGIFError(sInvalidPixelCoordinates);
    return FData.get() + size_t(Row) * size_t(Width());
}

uint8_t TVsGIFFrame::Pixels(int X, int Y) {
    if (X < 0 || X >= Width()) RaiseGIFError(sInvalidPixelCoordinates);
    return Scanline(Y)[X];
}

void TVsGIFFrame::SetPixels(int X, int Y, uint8_t Value) {
    if (X < 0 || X >= Width()) RaiseGIFError(sInvalidPixelCoordinates);
    uint8_t* row = Scanline(Y);
    // An equal value returns before the colour check and leaves the cached bitmap alone.
    if (row[X] == Value) return;
    if (Value >= ActiveColorMap().Count()) RaiseGIFError(sColorNotInColorTable);
    DiscardBitmap();
    row[X] = Value;
}

void TVsGIFFrame::Assign(const rtl::TPersistent* Source) {
    if (Source == this) return;
    GIFOperation(Life(), false, [&] { AssignFrom(Source); });
}

void TVsGIFFrame::AssignFrom(const rtl::TPersistent* Source) {
    if (!Source) {
        Clear();
        return;
    }
    if (const auto* frame = dynamic_cast<const TVsGIFFrame*>(Source)) {
        // The target is emptied first, so a source without pixels leaves it empty and its
        // extensions are not taken over.
        Clear();
        if (frame->Empty()) return;
        SetIndices(NewIndices(frame->FDataSize), frame->FDataSize);
        std::memcpy(FData.get(), frame->FData.get(), FDataSize);
        // Copied directly, since SetBounds would see a new size and replace the pixels just
        // copied. The screen of the target's picture is therefore not grown here.
        FImageDescriptor = frame->FImageDescriptor;
        // A frame that used the picture's map carries its own copy.
        FColorMap.Assign(&frame->ActiveColorMap());
        FExtensions.Assign(&frame->FExtensions);
        if (frame->FBitmap) {
            auto copy = std::make_unique<vcl::TBitmap>();
            copy->Assign(frame->FBitmap.get());
            FBitmap = std::move(copy);
        }
        return;
    }
    // Tested before TGraphic, because a TBitmap is a TGraphic as well and would otherwise take the
    // general path.
    if (const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(Source)) {
        AssignFromBitmap(*bitmap);
        return;
    }
    if (const auto* graphic = dynamic_cast<const vcl::TGraphic*>(Source)) {
        AssignFromGraphic(*graphic);
        return;
    }
    if (const auto* picture = dynamic_cast<const vcl::TPicture*>(Source)) {
        // Goes through Assign again with the graphic inside; a picture holding none passes null,
        // which clears the frame.
        Assign(picture->Graphic());
        return;
    }
    TVsGIFItem::Assign(Source);
}

void TVsGIFFrame::AssignTo(rtl::TPersistent* Dest) const {
    if (auto* bitmap = dynamic_cast<vcl::TBitmap*>(Dest)) {
        bitmap->Assign(const_cast<TVsGIFFrame*>(this)->GetBitmap());
        return;
    }
    TVsGIFItem::AssignTo(Dest);
}

void TVsGIFFrame::SaveToStream(rtl::TStream& Stream) {
    FExtensions.SaveToStream(Stream);
    if (Empty()) return;
    // Keeps only bits 0x40 (interlaced) and 0x10 and builds the others from the current map. A
    // frame loaded with 0xC1 whose map was emptied since is written with 0x40, so it does not
    // announce a colour table that is not there.
    uint8_t packed = FImageDescriptor.PackedFields & 0x50;
    if (FColorMap.Count() > 0) {
        packed |= 0x80;
        if (FColorMap.Optimized()) packed |= 0x20;
        packed |= uint8_t(ColorResolution() & 7);
    }
    FImageDescriptor.PackedFields = packed;
    FImageDescriptor.Separator = GIFImageSeparator;
    Stream.WriteBuffer(&FImageDescriptor, sizeof(FImageDescriptor));
    FColorMap.SaveToStream(Stream);
    int bits = FColorMap.BitsPerPixel(), maxColor = FColorMap.Count();
    // Without an own map the indices refer to the picture's, so the code size comes from the
    // picture: 8 bits allow 256 colours.
    if (FColorMap.Count() == 0) {
        bits = FImage ? FImage->EncodingBitsPerPixel() : 0;
        maxColor = 1 << bits;
    }
    TVsGIFLZWEncoder encoder;
    encoder.Compress(Stream, bits, Width(), Height(), Interlaced(), FData.get(), maxColor);
}

void TVsGIFFrame::LoadFromStream(rtl::TStream& Stream) {
    GIFOperation(Life(), false, [&] { Load(Stream); });
}

void TVsGIFFrame::Load(rtl::TStream& Stream) {
    Clear();
    FExtensions.LoadFromStream(Stream);
    const int next = ReadByteOrEnd(Stream);
    if (next < 0) return;
    Stream.Seek(-1, rtl::TSeekOrigin::soCurrent);
    // At the trailer or a zero byte the frame holds extensions only. The byte stays unread for the
    // caller.
    if (next == GIFTrailer || next == 0) return;

    ReadCheck(Stream, &FImageDescriptor, sizeof(FImageDescriptor));
    if (FImageDescriptor.Separator != GIFImageSeparator) RaiseGIFError(sInvalidGIFData);
    TVsImageDescriptor& d = FImageDescriptor;
    if (d.Left + d.Width >= 65536 || d.Top + d.Height > 65535) {
        if (d.Left + d.Width >= 65536) d.Width = uint16_t(d.Left + d.Width);
        if (d.Top + d.Height > 65535) d.Height = uint16_t(d.Top + d.Height);
        Warning(gsWarning, sInvalidImageSize);
    }
    // If either value is 0, both are replaced by the screen's, which has to happen before
    // decoding, as the pixels are laid out by these values.
    if ((d.Width == 0 || d.Height == 0) && FImage) {
        d.Width = uint16_t(FImage->Width());
        d.Height = uint16_t(FImage->Height());
        Warning(gsWarning, sImageExceedsScreen);
    }
    // The low three bits give the table size as a power of two: 0x81 means 2 << 1 = 4 colours,
    // 0x87 means 256.
    if (d.PackedFields & 0x80) LoadColorTable(Stream, FColorMap, 2 << (d.PackedFields & 7));
    DecodeImageData(*this, Stream);
    if (!Empty()) {
        // The values are the frame's own, so nothing is resized and the decoded pixels stay; the
        // call checks the range and grows the screen.
        SetBounds(Left(), Top(), Width(), Height());
        if constexpr (GIFRenderWhileLoading) GetBitmap();
    }
}
