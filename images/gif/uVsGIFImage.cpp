/*
 * Manages a whole GIF picture: a header and a list of frames, with a renderer, a bitmap, a
 * composition and a palette cached from them. Loading and saving go through header, frames and
 * trailer in that order. Progress, warning and change handlers may end an operation or even free
 * the picture, so the longer work runs inside GIFOperation, and code that may outlive the picture
 * looks at the shared FLife first. Changes to what is drawn stop the renderer and drop the caches
 * they make stale, then report through Changed.
 */
#include "images/gif/uVsGIFImage.h"

#include <algorithm>
#include <cstring>

#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFRenderer.h"
#include "platform/rtl/Palette.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/Picture.h"

namespace {

// Zero until RegisterGIFImage has run, and again after UnregisterGIFImage.
uint16_t clipboardFormat = 0;

// The next byte that is not 0 (stray zeros between blocks are skipped), or -1 at the end.
int NextBlockByte(rtl::TStream& Stream) {
    // An int, so that the end mark -1 stays apart from the byte 0xFF.
    int b;
    do b = ReadByteOrEnd(Stream);
    while (b == 0);
    return b;
}

// A new frame of the picture, filled by Init; one that Init fails to fill is freed again. When a
// handler ended the operation, the frame is the picture's list's, or freed with it already.
template <class F>
TVsGIFFrame* MakeFrame(TVsGIFImage* image, F&& Init) {
    auto frame = std::make_unique<TVsGIFFrame>(image);
    try {
        Init(*frame);
    } catch (const EVsGIFOperationEnded&) {
        // Only this exception gives the frame up without deleting it; after any other one the
        // unique_ptr frees the half-filled frame.
        frame.release();
        throw;
    }
    return frame.release();
}

}  // namespace

uint16_t CF_GIF() noexcept { return clipboardFormat; }

bool GIFPaletteDevice() noexcept {
    // Read on first use: a screen context may load the display driver, which the library's
    // start-up, under the loader lock, must not.
    static const bool palette = [] {
        rtl::UniqueScreenDc screen(GetDC(nullptr));
        // Colour depth is bits times planes: 8 x 1 is below 9 and counts as a palette device, 32 x
        // 1 does not. Without a screen context the answer is false.
        return screen && GetDeviceCaps(screen.Get(), BITSPIXEL) * GetDeviceCaps(screen.Get(), PLANES) < 9;
    }();
    return palette;
}

void RegisterGIFImage() {
    vcl::TPicture::RegisterFileFormat(L"GIF", L"Vs GIF Image", TVsGIFImage::StaticClass());
    // The number must exist before the next line can tie it to the class.
    clipboardFormat = vcl::RegisterClipboardFormat(L"Vs GIF Image");
    vcl::TPicture::RegisterClipboardFormat(clipboardFormat, TVsGIFImage::StaticClass());
}

void UnregisterGIFImage() noexcept {
    vcl::TPicture::UnregisterGraphicClass(TVsGIFImage::StaticClass());
    clipboardFormat = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Frame list and trailer

void TVsGIFFrameList::ListChanged() noexcept {
    if (!FImage) return;
    FImage->NoteEdit();
    FImage->NoteFreed();
}

void TVsGIFFrameList::SaveToStream(rtl::TStream& Stream) {
    GIFOperation(FImage->Life(), false, [&] {
        // Held until the last frame is written. The value is the largest bit depth found in the
        // header and the frames.
        const auto bits = FImage->KeepEncodingBits(FImage->BitsPerPixel());
        for (int i = 0; i < Count(); ++i) {
            Items(i)->SaveToStream(Stream);
            FImage->Progress(this, vcl::psRunning, GIFPercent(i + 1, Count()), false, RECT{}, L"Saving");
        }
    });
}

// Looks one byte ahead to choose what comes next, then steps back so that the frame reads its own
// introducer. Data that ends without a trailer ends the loop quietly, and the frames read so far
// stay.
void TVsGIFFrameList::LoadFromStream(rtl::TStream& Stream) {
    GIFOperation(FImage->Life(), false, [&] {
        int b = NextBlockByte(Stream);
        if (b < 0) return;
        while (b != GIFTrailer) {
            Stream.Seek(-1, rtl::TSeekOrigin::soCurrent);
            if (b != GIFExtensionIntroducer && b != GIFImageSeparator) {
                Warning(gsWarning, sUnknownBlockType);
                break;
            }
            TVsGIFFrame* frame = MakeFrame(FImage, [&](TVsGIFFrame& f) { f.LoadFromStream(Stream); });
            FImage->Progress(this, vcl::psRunning, GIFPercent(Stream.Position(), Stream.Size()),
                             GIFRenderWhileLoading, RECT{}, L"Loading");
            // A block that gave neither pixels nor extensions leaves no frame behind.
            if (frame->Empty() && frame->Extensions().Count() == 0) delete frame;
            b = NextBlockByte(Stream);
            if (b < 0) return;
        }
        // The trailer reads this byte; after an unknown block it reads the byte in front of it.
        Stream.Seek(-1, rtl::TSeekOrigin::soCurrent);
    });
}

void TVsGIFTrailer::SaveToStream(rtl::TStream& Stream) { WriteByte(Stream, GIFTrailer); }

void TVsGIFTrailer::LoadFromStream(rtl::TStream& Stream) {
    const int b = ReadByteOrEnd(Stream);
    // A missing trailer (-1) is accepted without a warning; only a different byte is reported.
    if (b >= 0 && b != GIFTrailer) Warning(gsWarning, sInvalidTrailer);
}

// ---------------------------------------------------------------------------------------------------------
// Contents

TVsGIFImage::TVsGIFImage() {
    ClearFrames();
    SetTransparent(true);
}

TVsGIFImage::~TVsGIFImage() {
    // A running operation that called the handler freeing the picture ends as soon as it returns.
    FLife->Alive = false;
    ClearFrames();
}

// The caches go before the frames they were made from. Prepare comes after the map is cleared, so
// the packed byte describes an empty map. The background index and the aspect ratio keep their
// values.
void TVsGIFImage::ClearFrames() {
    StopDraw();
    FreeBitmap();
    FreeComposition();
    FImages.Clear();
    FHeader.ColorMap().Clear();
    FHeader.SetWidth(0);
    FHeader.SetHeight(0);
    FHeader.Prepare();
    // The cached bitmap is already gone here, so SetPalette reports no change. Callers that want
    // one call Changed themselves, as Clear does.
    SetPalette(nullptr);
}

void TVsGIFImage::FrameFreed(TVsGIFFrame* Frame) noexcept {
    StopDraw();
    NoteFreed();
    FImages.Remove(Frame);
}

// The sum is checked before it is stored, so a refused request leaves the count as it was: with a
// budget of 100 and 80 taken, asking for 30 raises and 80 stays.
void TVsGIFImage::TakePixels(uint64_t Bytes) {
    if (!(TVsSize(FPixelBytes) + Bytes).Fits(FPixelBudget)) RaiseGIFOutOfMemory();
    FPixelBytes += Bytes;
}

void TVsGIFImage::Clear() {
    ClearFrames();
    Changed(this);
}

// Returns the last frame added. The result is null when a handler ended the operation or when the
// source picture has no frames.
TVsGIFFrame* TVsGIFImage::Add(const rtl::TPersistent* Source) {
    auto addFrom = [this](const rtl::TPersistent* from) {
        return MakeFrame(this, [from](TVsGIFFrame& f) { f.Assign(from); });
    };
    TVsGIFFrame* result = nullptr;
    const bool done = GIFOperation(FLife, false, [&] {
        // This test must come before the one for TGraphic: a GIF picture is a graphic too, and
        // would otherwise arrive as one single frame.
        if (const auto* gif = dynamic_cast<const TVsGIFImage*>(Source)) {
            // Counted first: a picture may add its own frames.
            const int n = gif->FImages.Count();
            for (int i = 0; i < n; ++i) result = addFrom(gif->FImages.Frames(i));
        } else if (dynamic_cast<const vcl::TGraphic*>(Source) || dynamic_cast<const TVsGIFFrame*>(Source)) {
            result = addFrom(Source);
        } else {
            RaiseGIFError(sUnsupportedClass);
        }
        FreeBitmap();
        Changed(this);
    });
    return done ? result : nullptr;
}

// Keeps the screen large enough for its frames and within the 16 bits of the header field. Asking
// for 100 with a frame that reaches to 120 gives 120; asking for 70000 counts as 0, which leaves
// the reach of the frames.
int TVsGIFImage::CoveringSize(int Value, bool Horizontal) const {
    if (Value < 0 || Value > 65535) Value = 0;
    for (int i = 0; i < FImages.Count(); ++i) {
        const RECT r = FImages.Frames(i)->BoundsRect();
        Value = std::max(Value, int(Horizontal ? r.right : r.bottom));
    }
    return Value;
}

void TVsGIFImage::SetScreenSize(int AWidth, int AHeight) {
    if (AWidth == Width() && AHeight == Height()) return;
    StopDraw();
    FHeader.SetWidth(AWidth);
    FHeader.SetHeight(AHeight);
    FreeBitmap();
    Changed(this);
}

void TVsGIFImage::SetWidth(int Value) { SetScreenSize(CoveringSize(Value, true), Height()); }

void TVsGIFImage::SetHeight(int Value) { SetScreenSize(Width(), CoveringSize(Value, false)); }

TVsGIFVersion TVsGIFImage::GetVersion() const {
    // This answer makes the header refuse to save a picture without frames.
    if (Empty()) return gvUnknown;
    TVsGIFVersion version = gv87a;
    // Nothing here ranks above gv89a, so the search can stop at the first frame that needs it. The
    // comparison relies on gv89a being the greater enumerator.
    for (int i = 0; i < FImages.Count() && version != gv89a; ++i)
        version = std::max(version, FImages.Frames(i)->Version());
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

// ---------------------------------------------------------------------------------------------------------
// Properties

void TVsGIFImage::Progress(rtl::TPersistent* Sender, vcl::TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                           const RECT& R, const std::wstring& Msg) {
    // The handler behind the base class may free the picture, which is why the call goes out
    // together with FLife.
    GIFCallOut(FLife, [&] { vcl::TGraphic::Progress(Sender, Stage, PercentDone, RedrawNow, R, Msg); });
}

void TVsGIFImage::Changed(rtl::TPersistent* Sender) {
    GIFCallOut(FLife, [&] { vcl::TGraphic::Changed(Sender); });
}

void TVsGIFImage::SetBackgroundColorIndex(int Value) {
    if (Value != BackgroundColorIndex()) ChangeDrawing(true, [&] { FHeader.SetBackgroundColorIndex(Value); });
}

void TVsGIFImage::SetBackgroundColor(vcl::TColor Value) {
    const TVsGIFGlobalColorMap& map = GlobalColorMap();
    const int index = BackgroundColorIndex();
    // The index may lie beyond a short or empty map, so it is checked before the entry is read. In
    // that case the colour is always stored.
    if (index < map.Count() && TVsGIFColorMap::RGB2Color(map.Data()[index]) == Value) return;
    ChangeDrawing(true, [&] { FHeader.SetBackgroundColor(Value); });
}

// The order matters: the renderer stops while the old value still holds, the caches built with the
// old value go next, and the owner hears of the change last, when a redraw already sees the new
// state.
template <class Store>
void TVsGIFImage::ChangeDrawing(bool APack, Store&& store) {
    GIFOperation(FLife, false, [&] {
        StopDraw();
        store();
        if (APack) Pack();
        Changed(this);
    });
}

void TVsGIFImage::SetAspectRatio(uint8_t Value) {
    if (Value != AspectRatio()) ChangeDrawing(true, [&] { FHeader.SetAspectRatio(Value); });
}

void TVsGIFImage::SetDithering(TVsGIFDithering Value) {
    if (Value != FDithering) ChangeDrawing(true, [&] { FDithering = Value; });
}

void TVsGIFImage::SetAnimate(bool Value) {
    // Not packed, because this flag only chooses between the renderer and the first frame; the
    // bitmaps of the frames stay valid.
    if (Value != FAnimate) ChangeDrawing(false, [&] { FAnimate = Value; });
}

void TVsGIFImage::SetAnimateLoop(TVsGIFAnimationLoop Value) {
    if (Value == FAnimateLoop) return;
    FAnimateLoop = Value;
    StopDraw();
    Changed(this);
}

void TVsGIFImage::SetAnimationSpeed(int Value) {
    // Out-of-range speeds are moved to the nearer limit, so 1500 becomes 1000 and -5 becomes 0.
    Value = std::clamp(Value, 0, 1000);
    if (Value == FAnimationSpeed) return;
    SuspendDraw();
    FAnimationSpeed = Value;
    ResumeDraw();
}

void TVsGIFImage::SetReductionBits(int Value) {
    // A value outside 3 to 8 raises and leaves the old one in place.
    if (Value < 3 || Value > 8) RaiseGIFError(sInvalidBitsPerPixel);
    FReductionBits = Value;
}

void TVsGIFImage::SetTransparent(bool Value) {
    if (Value == Transparent()) return;
    // CreateRenderer passes the transparency on once, so a renderer made earlier would go on with
    // the old value.
    StopDraw();
    vcl::TGraphic::SetTransparent(Value);
}

bool TVsGIFImage::IsTransparent() const {
    for (int i = 0; i < FImages.Count(); ++i)
        if (FImages.Frames(i)->Transparent()) return true;
    return false;
}

bool TVsGIFImage::ShouldDither() const noexcept {
    return FDithering == gdEnabled || (FDithering == gdAuto && GIFPaletteDevice());
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

void TVsGIFImage::StopDraw() {
    if (!FRenderer) return;
    // Stopped explicitly, since a drawing in progress may hold the renderer beyond the reset
    // below. The suspended flag is cleared too, or a later ResumeDraw could start an animation
    // that was meant to end.
    FRenderer->StopAnimation();
    FSuspendedAnimation = false;
    // A renderer that is drawing keeps itself until its drawing ends.
    FRenderer.reset();
    NoteCachesFreed();
}

void TVsGIFImage::SuspendDraw() {
    // Only the outermost suspension notes whether the animation ran. A nested one would find it
    // already stopped and overwrite the note with false.
    if (FDrawSuspendCount++ > 0) return;
    FSuspendedAnimation = FRenderer && FRenderer->Animating();
    if (FRenderer) FRenderer->StopAnimation();
}

void TVsGIFImage::ResumeDraw() {
    // A resume without a suspension is ignored, and with two suspensions only the second resume
    // restarts anything. The renderer may have been dropped in between, hence the test below.
    if (FDrawSuspendCount == 0 || --FDrawSuspendCount > 0) return;
    if (FRenderer && FSuspendedAnimation) FRenderer->StartAnimation();
    FSuspendedAnimation = false;
}

// Keeps its own hold on the life flag, because the picture may be freed while the suspension
// lasts.
TVsGIFDrawSuspension::TVsGIFDrawSuspension(TVsGIFImage& Image) : FImage(Image), FLife(Image.Life()) {
    FImage.SuspendDraw();
}

TVsGIFDrawSuspension::~TVsGIFDrawSuspension() {
    if (FLife->Alive) Resume();
}

void TVsGIFDrawSuspension::Resume() {
    // Resume may be called early and the destructor calls it again. Without this flag the count
    // would fall twice and end a suspension that someone else still holds.
    if (FResumed) return;
    FResumed = true;
    FImage.ResumeDraw();
}

TVsGIFAnimationClock& TVsGIFImage::AnimationClock() { return GIFSystemClock(); }

// The renderer takes the settings as they are at this moment. SetTransparent and SetAnimate drop
// it, so that the next Draw makes one with the new values.
std::unique_ptr<TVsGIFCustomRenderer> TVsGIFImage::CreateRenderer() {
    auto renderer = std::make_unique<TVsGIFRenderer>(this, AnimationClock());
    renderer->SetSpeed(FAnimationSpeed);
    renderer->SetTransparent(Transparent());
    renderer->SetBackgroundColor(EffectiveBackgroundColor());
    renderer->SetAnimate(FAnimate);
    return renderer;
}

// A colour set for drawing wins, then the window colour if there is no global map, then the
// background entry of the header. It stays clNone if the operation is ended before a choice is
// made.
vcl::TColor TVsGIFImage::EffectiveBackgroundColor() {
    vcl::TColor color = vcl::clNone;
    GIFOperation(FLife, false, [&] {
        if (FDrawBackgroundColor != vcl::clNone)
            color = vcl::TColor(vcl::ColorToRGB(FDrawBackgroundColor));
        else if (GlobalColorMap().Count() == 0)
            color = vcl::TColor(vcl::ColorToRGB(vcl::clWindow));
        else
            color = FHeader.BackgroundColor();
        // GetPalette offers the Netscape palette while dithering, so the background is moved to
        // the nearest colour of that cube as well.
        if (ShouldDither()) {
            TVsNetscapeColorLookup cube(nullptr);
            const TVsGIFColor c = TVsGIFColorMap::Color2RGB(color);
            TVsGIFColor nearest{};
            cube.Lookup(c.Red, c.Green, c.Blue, nearest.Red, nearest.Green, nearest.Blue);
            color = TVsGIFColorMap::RGB2Color(nearest);
        }
    });
    return color;
}

void TVsGIFImage::Draw(vcl::TCanvas& ACanvas, const RECT& Rect) {
    // A handler that asks for a draw during a draw gets none, which prevents endless recursion.
    if (IsDrawing || Empty()) return;
    GIFOperation(FLife, true, [&] {
        TVsGIFFlagScope drawing(FLife, IsDrawing);
        // A single frame, or a picture with animation off, needs no renderer: the first frame is
        // drawn directly below.
        if (FImages.Count() > 1 && FAnimate) {
            if (!FRenderer) FRenderer = CreateRenderer();
            // Held here: a handler that stops the drawing drops the picture's hold, not this one.
            if (const std::shared_ptr<TVsGIFCustomRenderer> renderer = FRenderer) {
                renderer->Draw(ACanvas, Rect);
                return;
            }
        }
        TVsGIFFrame& first = *FImages.Frames(0);
        // The picture is to look opaque although its frame has holes, so the area is filled first;
        // otherwise the old canvas content would show through them.
        if (!Transparent() && first.Transparent()) {
            ACanvas.Brush() = vcl::TBrush{EffectiveBackgroundColor(), vcl::bsSolid};
            ACanvas.FillRect(Rect);
        }
        first.Draw(ACanvas, Rect, Transparent(), false);
    });
}

// ---------------------------------------------------------------------------------------------------------
// Bitmaps and palettes

vcl::TBitmap* TVsGIFImage::GetBitmap() {
    // The bitmap belongs to the picture and lasts until FreeBitmap drops it. Callers get null for
    // an empty picture and when a handler ended the work.
    if (Empty()) return nullptr;
    if (FBitmap) return FBitmap.get();
    vcl::TBitmap* result = nullptr;
    GIFOperation(FLife, true, [&] { result = MakeBitmap(); });
    return result;
}

vcl::TBitmap* TVsGIFImage::MakeBitmap() {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    TVsGIFFrame& first = *FImages.Frames(0);
    // Only an opaque first frame of exactly the screen size can be copied as it is. Any other is
    // drawn onto a bitmap of the full screen size.
    if (first.Width() == Width() && first.Height() == Height() && !first.Transparent()) {
        bitmap->Assign(first.Bitmap());
    } else {
        // Checked before the bitmap is given its size, so that an unacceptable screen is refused
        // before memory is asked for.
        GIFCheckScreen(Width(), Height());
        try {
            bitmap->SetSize(Width(), Height());
        } catch (const rtl::EOutOfResources&) {
            RaiseGIFOutOfMemory();
        }
        // The new bitmap takes over the handle it is given, so it gets a copy and the frame's
        // bitmap keeps its own.
        if (vcl::TBitmap* own = first.Bitmap()) bitmap->SetPalette(rtl::CopyPalette(own->Palette()).Release());
        const RECT all{0, 0, Width(), Height()};
        if (first.Transparent()) {
            bitmap->Canvas().Brush() = vcl::TBrush{EffectiveBackgroundColor(), vcl::bsSolid};
            bitmap->Canvas().FillRect(all);
        }
        // Drawn as transparent whatever the picture's own setting, so that the background filled
        // above shows in the holes.
        first.Draw(bitmap->Canvas(), all, true, false);
    }
    // Drawing on the cached bitmap marks the picture changed.
    bitmap->OnChange = rtl::MakeMethod<&TVsGIFImage::Changed>(this);
    // Stored only when complete: an exception on the way leaves no half-drawn bitmap in the cache.
    // OnChange is also set after the drawing, so building the bitmap does not mark the picture
    // changed.
    FBitmap = std::move(bitmap);
    return FBitmap.get();
}

void TVsGIFImage::FreeBitmap() {
    // The renderer goes even when no bitmap is cached.
    StopDraw();
    if (FBitmap) NoteCachesFreed();
    FBitmap.reset();
}

void TVsGIFImage::FreeComposition() noexcept {
    NoteCachesFreed();
    FComposition.Clear();
}

void TVsGIFImage::FreePalette() noexcept {
    if (FGlobalPalette) NoteCachesFreed();
    FGlobalPalette.Reset();
}

// Takes the first palette there is: that of the cached bitmap, the cached global one, the Netscape
// palette when dithering, one made from the global map, and last that of the first frame. The
// handle stays with its holder, so the caller must not delete it.
HPALETTE TVsGIFImage::GetPalette() {
    // A frame that asks the picture while the picture asks the frame: neither has colours.
    if (IsInsideGetPalette) RaiseGIFError(sNoColorTable);
    TVsGIFFlagScope inside(FLife, IsInsideGetPalette);
    if (FBitmap)
        if (HPALETTE own = FBitmap->Palette()) return own;
    if (FGlobalPalette) return FGlobalPalette.Get();
    if (ShouldDither()) {
        FGlobalPalette = MakeNetscapePalette();
        return FGlobalPalette.Get();
    }
    if (GlobalColorMap().Count() > 0) {
        FGlobalPalette.Reset(GlobalColorMap().ExportPalette());
        return FGlobalPalette.Get();
    }
    if (!Empty()) return FImages.Frames(0)->Palette();
    return nullptr;
}

void TVsGIFImage::SetPalette(HPALETTE Value) {
    // The picture takes over the handle it is given. Setting the same one again must do nothing,
    // since a reset could delete the palette that is just being set.
    if (Value == FGlobalPalette.Get()) return;
    StopDraw();
    if (FGlobalPalette) NoteCachesFreed();
    FGlobalPalette.Reset(Value);
    // Only a cached bitmap with another palette makes this a visible change; without one, nothing
    // is reported.
    if (FBitmap && FBitmap->Palette() != Value) {
        FreeBitmap();
        PaletteModified = true;
        Changed(this);
    }
}

// Gives back memory that can be filled again from the frames, which themselves stay.
void TVsGIFImage::Dormant() {
    FreeBitmap();
    FreePalette();
    FreeComposition();
    for (int i = 0; i < FImages.Count(); ++i) FImages.Frames(i)->Dormant();
}

void TVsGIFImage::Pack() {
    GIFOperation(FLife, false, [&] {
        FreeBitmap();
        SetPalette(nullptr);
        for (int i = 0; i < FImages.Count(); ++i) {
            TVsGIFFrame& frame = *FImages.Frames(i);
            frame.SetBitmap(nullptr);
            frame.SetPalette(nullptr);
        }
        // With one frame and no global map, the frame's colours can become the global ones without
        // affecting another frame. With two or more frames each keeps its map.
        if (GlobalColorMap().Count() == 0 && FImages.Count() == 1) {
            TVsGIFFrame& frame = *FImages.Frames(0);
            GlobalColorMap().Assign(&frame.ColorMap());
            frame.ColorMap().Clear();
            Changed(this);
        }
    });
}

// ---------------------------------------------------------------------------------------------------------
// Streams, clipboard, assignment

void TVsGIFImage::LoadFromStream(rtl::TStream& Stream) {
    GIFOperation(FLife, false, [&] {
        // Needed twice: the budget counts only the bytes from here on, and the last function given
        // to Reported sets the stream back to this place.
        const int64_t start = Stream.Position();
        // The budget below is meant for this load alone, so the normal limit returns on every way
        // out, unless the picture itself is gone.
        const auto budget = rtl::ScopeExit([this, life = FLife] {
            if (life->Alive) FPixelBudget = VsImageLimits.PictureBytes;
        });
        Reported(
            L"Loading", true,
            [&] {
                ClearFrames();
                // Ties the pixel memory to the data at hand, so a few bytes cannot ask for a huge
                // picture. From position 200 in a stream of 1000 bytes, 800 count. The maximum
                // with 0 keeps a position behind the end from becoming a huge unsigned number.
                FPixelBudget = std::min(
                    VsImageLimits.PictureBytes,
                    (TVsSize(uint64_t(std::max<int64_t>(Stream.Size() - start, 0))) * GIFPixelsPerFileByte).Value());
                FHeader.LoadFromStream(Stream);
                FImages.LoadFromStream(Stream);
                TVsGIFTrailer(this).LoadFromStream(Stream);
                Changed(this);
            },
            [&] { Stream.SetPosition(start); });
    });
}

void TVsGIFImage::SaveToStream(rtl::TStream& Stream) {
    GIFOperation(FLife, false, [&] { Save(Stream); });
}

// Kept apart from SaveToStream so that SaveToClipboardFormat can run it in a GIFOperation of its
// own and see whether it was completed.
void TVsGIFImage::Save(rtl::TStream& Stream) {
    Reported(
        L"Saving", true,
        [&] {
            FHeader.SaveToStream(Stream);
            FImages.SaveToStream(Stream);
            TVsGIFTrailer(this).SaveToStream(Stream);
            // Reached only after all three parts are written, so a failed save leaves the picture
            // marked as modified.
            SetModified(false);
        },
        [] {});
}

void TVsGIFImage::WriteData(rtl::TStream& Stream) {
    GIFOperation(FLife, false, [&] {
        // This optimises the picture itself, not a copy, so it stays optimised after the store.
        if (GIFOptimizeOnStore) Optimize(GIFAllOptimizeOptions);
        vcl::TGraphic::WriteData(Stream);
    });
}

void TVsGIFImage::LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette) {
    if (!AData) AData = GetClipboardData(AFormat);
    if (AData && AFormat == CF_GIF()) {
        // The block comes from another process: only what the system says it holds is read, and
        // the reader checks every count against that.
        rtl::TMemoryStream stream;
        {
            rtl::ScopedGlobalLock lock(AData);
            const SIZE_T size = lock.Data() ? GlobalSize(AData) : 0;
            // The stream's write takes a 32-bit count, so a larger block is refused before the
            // cast.
            if (size > SIZE_T(INT32_MAX)) RaiseGIFError(sPrematureEndOfData);
            if (size > 0) GIFAllocate([&] { stream.WriteBuffer(lock.Data(), int32_t(size)); });
        }
        // Writing left the position at the end; the load has to begin at the first byte.
        stream.SetPosition(0);
        LoadFromStream(stream);
    } else if (AData && AFormat == CF_BITMAP) {
        vcl::TBitmap bitmap;
        bitmap.LoadFromClipboardFormat(AFormat, AData, APalette);
        Assign(&bitmap);
    } else {
        RaiseGIFError(sUnsupportedClipboardFormat);
    }
}

void TVsGIFImage::SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette) {
    APalette = nullptr;
    // Cleared first, so that each early return below hands back no data.
    AData = nullptr;
    if (Empty()) {
        AFormat = 0;
        return;
    }
    AFormat = CF_GIF();
    rtl::TMemoryStream stream;
    // A save that a handler ended gives no data: half a file is no picture.
    if (!GIFOperation(FLife, false, [&] { Save(stream); })) return;
    const auto size = SIZE_T(stream.Size());
    // The clipboard requires movable memory. Until the release at the end the holder frees the
    // block on every early return.
    rtl::UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return;
    {
        rtl::ScopedGlobalLock lock(block.Get());
        if (!lock.Data()) return;
        std::memcpy(lock.Data(), stream.Memory(), size);
    }
    AData = block.Release();
}

namespace {

// The handlers of a picture for the length of a copy, and its own ones again afterwards (unless a
// handler freed the picture meanwhile).
class HandlerScope {
public:
    // The target's own handlers are copied in the initialiser list, before the body replaces them
    // with those of the source.
    HandlerScope(TVsGIFImage& target, const TVsGIFImage& source)
        : target_(target), life_(target.Life()), warning_(target.OnWarning), progress_(target.OnProgress) {
        target.OnWarning = source.OnWarning;
        target.OnProgress = source.OnProgress;
    }
    ~HandlerScope() {
        if (!life_->Alive) return;
        target_.OnWarning = warning_;
        target_.OnProgress = progress_;
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    TVsGIFImage& target_;
    TVsGIFLife life_;
    TVsGIFWarningEvent warning_;
    vcl::TProgressEvent progress_;
};

}  // namespace

void TVsGIFImage::Assign(const rtl::TPersistent* Source) {
    // Going on would clear the very frames that are to be copied.
    if (Source == this) return;
    GIFOperation(FLife, false, [&] {
        if (!Source) {
            ClearFrames();
        } else if (const auto* gif = dynamic_cast<const TVsGIFImage*>(Source)) {
            ClearFrames();
            HandlerScope handlers(*this, *gif);
            Reported(
                L"Copying", false,
                [&] {
                    FHeader.Assign(&gif->FHeader);
                    // Written directly, since setters such as SetDithering would pack the picture
                    // and report a change each time. The Changed at the end stands for all of
                    // them.
                    FDrawBackgroundColor = gif->FDrawBackgroundColor;
                    FAnimate = gif->FAnimate;
                    FAnimationSpeed = gif->FAnimationSpeed;
                    SetTransparent(gif->Transparent());
                    FDithering = gif->FDithering;
                    FAnimateLoop = gif->FAnimateLoop;
                    FColorReduction = gif->FColorReduction;
                    FDitherMode = gif->FDitherMode;
                    const int n = gif->FImages.Count();
                    for (int i = 0; i < n; ++i) {
                        // Not through Add: the owner hears of the copy once, at its end. A progress handler
                        // may have drawn the picture, so what that drawing made is dropped as Add would.
                        const TVsGIFFrame* from = gif->FImages.Frames(i);
                        MakeFrame(this, [from](TVsGIFFrame& f) { f.Assign(from); });
                        FreeBitmap();
                        Progress(this, vcl::psRunning, GIFPercent(i + 1, n), false, RECT{}, L"Copying");
                    }
                },
                [] {});
        } else if (const auto* clipboard = dynamic_cast<const vcl::TClipboard*>(Source)) {
            // Tested before anything is cleared, so a clipboard without a picture leaves the
            // frames as they are.
            if (!clipboard->HasPictureFormat()) {
                vcl::TGraphic::Assign(Source);
                return;
            }
            vcl::TPicture picture;
            clipboard->AssignTo(picture);
            // The nested call clears, copies and reports the change itself, so this one returns
            // without a second Changed. A picture without a graphic passes null here, which
            // empties this one.
            Assign(picture.Graphic());
            return;
        } else if (const auto* picture = dynamic_cast<const vcl::TPicture*>(Source)) {
            Assign(picture->Graphic());
            return;
        } else {
            ClearFrames();
            try {
                // Any other source is offered to a new frame. Only if the frame cannot convert it
                // does the base class get its turn, by which time the old frames are gone.
                MakeFrame(this, [Source](TVsGIFFrame& f) { f.Assign(Source); });
            } catch (const rtl::EConvertError&) {
                vcl::TGraphic::Assign(Source);
                return;
            }
        }
        Changed(this);
    });
}

void TVsGIFImage::AssignTo(rtl::TPersistent* Dest) const {
    // The copy itself changes nothing in the contents, but GetBitmap may have to build the cached
    // bitmap first.
    auto* self = const_cast<TVsGIFImage*>(this);
    GIFOperation(FLife, true, [&] {
        vcl::TBitmap* bitmap = self->GetBitmap();
        if (auto* target = dynamic_cast<vcl::TBitmap*>(Dest)) {
            target->Assign(bitmap);
            return;
        }
        // Other targets are offered the bitmap first; the base class steps in only when they
        // cannot convert it.
        try {
            Dest->Assign(bitmap);
        } catch (const rtl::EConvertError&) {
            vcl::TGraphic::AssignTo(Dest);
        }
    });
}

void TVsGIFImage::Warning(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Msg) {
    // With a handler set nothing is raised here, even for gsError, so callers must be ready to go
    // on after the call. Without one, errors raise and lesser warnings are dropped.
    if (OnWarning)
        OnWarning(Sender, Severity, Msg);
    else if (Severity == gsError)
        RaiseGIFError(Msg);
}
