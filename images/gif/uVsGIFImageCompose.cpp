// TVsGIFImage::GetBitmap32: a frame composed with the frames before it, as the logical screen
// shows it after that frame.
//
// What lies under frame k is decided by the disposal of frame k - 1: none, an undefined value or no
// graphic control at all keep frame k - 1 as it was drawn; dmBackground keeps it with its rectangle
// cleared; dmPrevious returns to what lay under frame k - 1. The picture keeps the screen of the last
// frame it composed (TVsGIFComposition), so asking for every frame in turn draws one frame a call;
// the screen is then copied into the target.
#include "images/gif/uVsGIFImage.h"
#include "platform/gr32/Bitmap32.h"

namespace {

// The target's pixels at the screen's size, which the caller checked against the limits.
TVsGIFPixels TargetPixels(gr32::TBitmap32& target, int width, int height) {
    try {
        target.SetSize(width, height);
    } catch (const rtl::EOutOfResources&) {
        RaiseGIFOutOfMemory();
    }
    return {target.Empty() ? nullptr : target.GetPixelPtr(0, 0), width, width, height};
}

TVsGIFPixels TargetPixels(vcl::TBitmap& target, int width, int height) {
    try {
        target.SetPixelFormat(vcl::pf32bit);
        target.SetSize(width, height);
    } catch (const rtl::EOutOfResources&) {
        RaiseGIFOutOfMemory();
    }
    if (target.Empty()) return {};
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
    const TVsGIFPixels target = TargetPixels(aBitmap, width, height);
    const TVsGIFPixels& screen = FComposition.ComposeTo(FImages, aIndex, width, height, FLife->Edits);
    if (target.Row0) GIFCopyRect(target, screen, screen.Bounds());
    return true;
}

bool TVsGIFImage::GetBitmap32(int aIndex, vcl::TBitmap& aBitmap) { return Compose(aIndex, aBitmap); }

bool TVsGIFImage::GetBitmap32(int aIndex, gr32::TBitmap32& aBitmap) { return Compose(aIndex, aBitmap); }
