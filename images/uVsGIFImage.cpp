/*
 * Loads and saves a GIF picture in stream order: header, frames, trailer. The frame list looks at
 * the next byte, steps back and lets a new frame read from there, until it meets the trailer byte,
 * the end of the stream or an unknown block. Version and colour depth are worked out on request
 * from the header and the frames. Warnings and progress go through the picture to its two
 * handlers.
 */
#include "images/uVsGIFImage.h"

#include <algorithm>

namespace {
// The next byte that is not 0 (stray zeros between blocks are skipped), or -1 at the end.
int NextBlockByte(rtl::TStream& Stream) {
    int b;
    do b = ReadByteOrEnd(Stream);
    while (b == 0);
    return b;
}

// Rounds to the nearest percent: 2 of 3 gives (200 + 1) / 3 = 67. A Whole of 0 gives 0 instead of
// a division by zero.
uint8_t Percent(int64_t Part, int64_t Whole) {
    return Whole > 0 ? uint8_t(std::clamp<int64_t>((Part * 100 + Whole / 2) / Whole, 0, 100)) : 0;
}
}  // namespace

void TVsGIFFrameList::SaveToStream(rtl::TStream& Stream) {
    for (int i = 0; i < Count(); ++i) {
        Items(i)->SaveToStream(Stream);
        FImage->Progress(this, vcl::psRunning, Percent(i + 1, Count()), false, RECT{}, L"Saving");
    }
}

void TVsGIFFrameList::LoadFromStream(rtl::TStream& Stream) {
    int b = NextBlockByte(Stream);
    if (b < 0) return;
    while (b != GIFTrailer) {
        // The byte was only looked at; it is put back so that the frame can read its block from
        // the start.
        Stream.Seek(-1, rtl::TSeekOrigin::soCurrent);
        if (b != GIFExtensionIntroducer && b != GIFImageSeparator) {
            Warning(gsWarning, sUnknownBlockType);
            break;
        }
        auto* frame = new TVsGIFFrame(FImage);
        try {
            frame->LoadFromStream(Stream);
        } catch (...) {
            delete frame;
            throw;
        }
        FImage->Progress(this, vcl::psRunning, Percent(Stream.Position(), Stream.Size()), false, RECT{}, L"Loading");
        // A frame without an image is kept when it carries extensions, so that these are not lost.
        if (frame->Empty() && frame->Extensions().Count() == 0) delete frame;
        b = NextBlockByte(Stream);
        // At the end of the stream there is no byte to put back; the trailer then reads none and
        // gives no warning.
        if (b < 0) return;
    }
    // The trailer reads this byte; after an unknown block it reads the byte in front of it.
    Stream.Seek(-1, rtl::TSeekOrigin::soCurrent);
}

void TVsGIFTrailer::SaveToStream(rtl::TStream& Stream) { WriteByte(Stream, GIFTrailer); }

void TVsGIFTrailer::LoadFromStream(rtl::TStream& Stream) {
    const int b = ReadByteOrEnd(Stream);
    if (b >= 0 && b != GIFTrailer) Warning(gsWarning, sInvalidTrailer);
}

TVsGIFImage::TVsGIFImage() { ClearFrames(); }

// Members are destroyed in reverse order of declaration, the header before the list, so the frames
// are freed here while the header still exists.
TVsGIFImage::~TVsGIFImage() { FImages.Clear(); }

TVsGIFVersion TVsGIFImage::Version() const {
    if (Empty()) return gvUnknown;
    TVsGIFVersion version = gv87a;
    for (int i = 0; i < FImages.Count() && version != gv89a; ++i) version = std::max(version, FImages.Frames(i)->Version());
    return version;
}

int TVsGIFImage::BitsPerPixel() const {
    int bits = FHeader.BitsPerPixel();
    for (int i = 0; i < FImages.Count(); ++i) bits = std::max(bits, FImages.Frames(i)->BitsPerPixel());
    return bits;
}

int TVsGIFImage::ColorResolution() const {
    int resolution = FHeader.ColorResolution();
    for (int i = 0; i < FImages.Count(); ++i) resolution = std::max(resolution, FImages.Frames(i)->ColorResolution());
    return resolution;
}

// With frames whose right edges are 40 and 100, a width of 50 or 70000 becomes 100, while 300
// stays 300.
int TVsGIFImage::CoveringSize(int Value, bool Horizontal) const {
    if (Value < 0 || Value > 65535) Value = 0;
    for (int i = 0; i < FImages.Count(); ++i) {
        const RECT r = FImages.Frames(i)->BoundsRect();
        Value = std::max(Value, int(Horizontal ? r.right : r.bottom));
    }
    return Value;
}

void TVsGIFImage::SetWidth(int Value) { FHeader.SetWidth(CoveringSize(Value, true)); }

void TVsGIFImage::SetHeight(int Value) { FHeader.SetHeight(CoveringSize(Value, false)); }

void TVsGIFImage::ClearFrames() {
    FImages.Clear();
    FHeader.ColorMap().Clear();
    FHeader.SetWidth(0);
    FHeader.SetHeight(0);
    FHeader.Prepare();
    SetPalette(nullptr);
}

void TVsGIFImage::LoadFromStream(rtl::TStream& Stream) {
    Progress(this, vcl::psStarting, 0, false, RECT{}, L"Loading");
    ClearFrames();
    const int64_t start = Stream.Position();
    try {
        FHeader.LoadFromStream(Stream);
        FImages.LoadFromStream(Stream);
        TVsGIFTrailer(this).LoadFromStream(Stream);
    } catch (...) {
        // An exception thrown by a progress handler during the frames also ends up here, so a
        // handler can stop the load that way.
        Stream.SetPosition(start);
        Progress(this, vcl::psEnding, 0, true, RECT{}, L"Loading");
        throw;
    }
    Progress(this, vcl::psEnding, 100, true, RECT{}, L"Loading");
}

void TVsGIFImage::SaveToStream(rtl::TStream& Stream) {
    Progress(this, vcl::psStarting, 0, false, RECT{}, L"Saving");
    try {
        FHeader.SaveToStream(Stream);
        FImages.SaveToStream(Stream);
        TVsGIFTrailer(this).SaveToStream(Stream);
    } catch (...) {
        // Unlike a failed load, a failed save does not move the stream back.
        Progress(this, vcl::psEnding, 0, true, RECT{}, L"Saving");
        throw;
    }
    Progress(this, vcl::psEnding, 100, true, RECT{}, L"Saving");
}

void TVsGIFImage::Warning(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Msg) {
    if (OnWarning)
        OnWarning(Sender, Severity, Msg);
    else if (Severity == gsError)
        RaiseGIFError(Msg);
}

void TVsGIFImage::Progress(rtl::TPersistent* Sender, vcl::TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                           const RECT& R, const std::wstring& Msg) {
    if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

void TVsGIFImage::SetPalette(HPALETTE Value) noexcept {
    // The handle already held is left alone, as replacing it with itself could free the palette
    // being kept.
    if (Value != FGlobalPalette.Get()) FGlobalPalette.Reset(Value);
}
