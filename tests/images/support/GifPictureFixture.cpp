/*
 * Builds small GIF frames and pictures in memory and hashes composed bitmaps. AddAnimation makes
 * noise frames from a seed by way of AddFrame and Control, so the same arguments give the same
 * picture.
 */
#include "tests/images/support/GifPictureFixture.h"

#include <algorithm>

namespace giftest {

TVsGIFFrame& AddFrame(TVsGIFImage& image, int left, int top, int width, int height, const Bytes& indices,
                      std::initializer_list<vcl::TColor> local) {
    auto* frame = new TVsGIFFrame(&image);
    for (vcl::TColor c : local) frame->ColorMap().Add(c);
    frame->SetBounds(left, top, width, height);
    // SetBounds has to come first, as DataSize limits the copy: surplus indices are dropped, and a
    // short list leaves the rest of the frame as it was.
    std::copy_n(indices.begin(), std::min(indices.size(), size_t(frame->DataSize())), frame->Data());
    return *frame;
}

TVsGIFGraphicControlExtension& Control(TVsGIFFrame& frame, int disposal, int transparent, uint16_t delay) {
    // A control already on the frame is changed rather than joined by a second one.
    auto* gce = frame.GraphicControlExtension();
    if (!gce) gce = new TVsGIFGraphicControlExtension(&frame);
    gce->SetDisposal(disposal);
    gce->SetDelay(delay);
    if (transparent >= 0) {
        gce->SetTransparentColorIndex(transparent);
        gce->SetTransparent(true);
    }
    return *gce;
}

void AddAnimation(TVsGIFImage& image, int frames, int width, int height, uint32_t seed) {
    const int disposals[] = {dmNone, dmNoDisposal, dmBackground, dmPrevious};
    for (int f = 0; f < frames; ++f) {
        Bytes indices(size_t(width) * size_t(height));
        // The top four bits of the generator give 0 to 15, matching the 16 colours added below.
        for (uint8_t& i : indices) i = uint8_t((seed = seed * 1103515245u + 12345u) >> 28);
        TVsGIFFrame& frame = AddFrame(image, f % 16, f % 12, width, height, indices);
        // For c = 2 and f = 1 this is 0x224466 + 0x010101 = 0x234567; the mask drops carries past
        // 24 bits.
        for (int c = 0; c < 16; ++c) frame.ColorMap().Add(vcl::TColor((c * 0x112233 + f * 0x10101) & 0xFFFFFF));
        Control(frame, disposals[f % 4], f % 3 == 0 ? 15 : -1, 4);
    }
}

std::unique_ptr<vcl::TBitmap> SolidBitmap(int width, int height, vcl::TColor colour) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->SetPixelFormat(vcl::pf24bit);
    bitmap->SetSize(width, height);
    bitmap->Canvas().Brush().Color = colour;
    bitmap->Canvas().FillRect(RECT{0, 0, width, height});
    return bitmap;
}

uint64_t Hash(const gr32::TBitmap32& b) {
    if (b.Empty()) return Fnv1a64(nullptr, 0);
    return Fnv1a64(reinterpret_cast<const uint8_t*>(b.GetPixelPtr(0, 0)), size_t(b.Width()) * b.Height() * 4);
}

}  // namespace giftest
