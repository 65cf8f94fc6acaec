// TVsGIFImage::GetBitmap32: a frame composed with the frames before it, as the logical screen
// shows it after that frame.
//
// What lies under frame k is decided by the disposal of frame k - 1: none, an undefined value or no
// graphic control at all keep frame k - 1 as it was drawn; dmBackground keeps it with its rectangle
// cleared; dmPrevious returns to what lay under frame k - 1. The picture keeps the screen of the last
// frame it composed (TVsGIFComposition), so asking for every frame in turn draws one frame a call,
// and copies it into the target; the first frame a picture is asked for is composed in the target
// itself. A screen beyond the limits of one picture, whose 32-bit copy could not be held, is refused
// before anything is allocated.
#include "images/gif/uVsGIFImage.h"
#include "images/gif/uVsGIFLiveness.h"
#include "platform/gr32/Bitmap32.h"

namespace {

// The target sized to the screen (which the caller checked against the limits). Its change event is a
// handler, so the target is looked at only afterwards: no pixels when a handler left it otherwise.
TVsGIFPixels TargetPixels(const TVsGIFLife&, gr32::TBitmap32& target, int width, int height) {
    try {
        target.SetSize(width, height);
    } catch (const rtl::EOutOfResources&) {
        RaiseGIFOutOfMemory();
    }
    if (target.Empty() || target.Width() != width || target.Height() != height) return {};
    return {target.GetPixelPtr(0, 0), width, width, height};
}

TVsGIFPixels TargetPixels(const TVsGIFLife& life, vcl::TBitmap& target, int width, int height) {
    GIFCallOut(life, [&] {
        try {
            target.SetPixelFormat(vcl::pf32bit);
            target.SetSize(width, height);
        } catch (const rtl::EOutOfResources&) {
            RaiseGIFOutOfMemory();
        }
    });
    if (target.Empty() || target.Width() != width || target.Height() != height ||
        target.PixelFormat() != vcl::pf32bit)
        return {};
    auto* first = static_cast<uint32_t*>(target.ScanLine(0));
    const ptrdiff_t stride = height > 1 ? static_cast<uint32_t*>(target.ScanLine(1)) - first : width;
    return {first, stride, width, height};
}

}  // namespace

template <class Target>
bool TVsGIFImage::Compose(int aIndex, Target& aBitmap) {
    if (Empty()) return false;
    FImages.Frames(aIndex);
    const int width = Width(), height = Height();
    GIFCheckScreen(width, height);
    bool composed = false;
    GIFOperation(FLife, false, [&] {
        const TVsGIFPixels target = TargetPixels(FLife, aBitmap, width, height);
        // A target that its own handler sized otherwise is not written.
        if (!target.Row0 && width > 0 && height > 0) return;
        if (target.Row0) FComposition.ComposeInto(FImages, aIndex, target, FLife->Edits);
        composed = true;
    });
    return composed;
}

bool TVsGIFImage::GetBitmap32(int aIndex, vcl::TBitmap& aBitmap) { return Compose(aIndex, aBitmap); }

bool TVsGIFImage::GetBitmap32(int aIndex, gr32::TBitmap32& aBitmap) { return Compose(aIndex, aBitmap); }
