#pragma once
// The GIF files the benchmarks make: a photo-like frame of 2048 x 2048, and an animation of frames
// of varied places and sizes with their own colour tables, every disposal in turn and transparent
// pixels in every second frame, so that its last frame shows something of all before it.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "platform/rtl/Classes.h"

inline std::vector<uint8_t> GifLargeFrame() {
    TVsGIFImage image;
    for (int i = 0; i < 256; ++i) image.GlobalColorMap().Add(vcl::TColor(i * 0x010101));
    auto* frame = new TVsGIFFrame(&image);
    frame->SetBounds(0, 0, 2048, 2048);
    uint32_t seed = 5;
    for (int y = 0; y < 2048; ++y) {
        uint8_t* row = frame->Scanline(y);
        for (int x = 0; x < 2048; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = uint8_t(std::clamp((x + y) / 16 + int(seed >> 29) - 4, 0, 255));
        }
    }
    rtl::TMemoryStream out;
    image.SaveToStream(out);
    return out.Bytes();
}

// On a 320 x 240 screen: frame 0 fills it, the others lie at varied places.
inline std::vector<uint8_t> GifAnimation(int frames) {
    TVsGIFImage image;
    image.SetWidth(320);
    image.SetHeight(240);
    const int disposals[] = {dmNone, dmNoDisposal, dmBackground, dmPrevious};
    uint32_t seed = 7;
    for (int f = 0; f < frames; ++f) {
        auto* frame = new TVsGIFFrame(&image);
        for (int i = 0; i < 256; ++i) frame->ColorMap().Add(vcl::TColor((i * 0x030201 + f * 0x010507) & 0xFFFFFF));
        const int w = f == 0 ? 320 : 64 + (f * 37) % 193, h = f == 0 ? 240 : 48 + (f * 23) % 145;
        frame->SetBounds(f == 0 ? 0 : (f * 13) % (321 - w), f == 0 ? 0 : (f * 7) % (241 - h), w, h);
        auto* gce = new TVsGIFGraphicControlExtension(frame);
        gce->SetDelay(4);
        gce->SetDisposal(disposals[f % 4]);
        if (f % 2 == 1) {
            gce->SetTransparentColorIndex(255);
            gce->SetTransparent(true);
        }
        for (int y = 0; y < h; ++y) {
            uint8_t* row = frame->Scanline(y);
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                const bool hole = f % 2 == 1 && ((x / 8 + y / 8) % 4 == 0);
                row[x] = hole ? 255 : uint8_t(((x + f * 3) / 4 + y / 8 + ((seed >> 29) & 1)) % 255);
            }
        }
    }
    new TVsGIFLoopExtension(image.Images().Frames(0));
    rtl::TMemoryStream out;
    image.SaveToStream(out);
    return out.Bytes();
}
