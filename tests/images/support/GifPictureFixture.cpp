#include "tests/images/support/GifPictureFixture.h"

#include <algorithm>

namespace giftest {

TVsGIFFrame& AddFrame(TVsGIFImage& image, int left, int top, int width, int height, const Bytes& indices,
                      std::initializer_list<vcl::TColor> local) {
    auto* frame = new TVsGIFFrame(&image);
    for (vcl::TColor c : local) frame->ColorMap().Add(c);
    frame->SetBounds(left, top, width, height);
    std::copy_n(indices.begin(), std::min(indices.size(), size_t(frame->DataSize())), frame->Data());
    return *frame;
}

TVsGIFGraphicControlExtension& Control(TVsGIFFrame& frame, int disposal, int transparent, uint16_t delay) {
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

uint64_t Hash(const gr32::TBitmap32& b) {
    if (b.Empty()) return Fnv1a64(nullptr, 0);
    return Fnv1a64(reinterpret_cast<const uint8_t*>(b.GetPixelPtr(0, 0)), size_t(b.Width()) * b.Height() * 4);
}

}  // namespace giftest
