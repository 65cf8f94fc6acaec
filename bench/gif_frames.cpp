// A GIF of 70,000 small frames in about 1 MiB: how long its load, its save, Optimize with every
// option and the composition of its last frame take. Nothing in them may walk all frames once per
// frame; each should take well under 2 s.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Classes.h"

namespace {

// Frames of two pixels all over a 256 x 256 screen; every eighth with a graphic control that is
// transparent and clears or restores its area, the rest without one.
std::vector<uint8_t> ManyFrames(int frames) {
    TVsGIFImage image;
    for (vcl::TColor c : {0x000000, 0x0000FF, 0x00FF00, 0xFF0000}) image.GlobalColorMap().Add(c);
    image.SetWidth(256);
    image.SetHeight(256);
    for (int f = 0; f < frames; ++f) {
        auto* frame = new TVsGIFFrame(&image);
        frame->SetBounds((f * 7) % 255, (f / 37) % 256, 2, 1);
        frame->Data()[0] = uint8_t(f % 4);
        frame->Data()[1] = uint8_t((f / 4) % 4);
        if (f % 8 == 0) {
            auto* gce = new TVsGIFGraphicControlExtension(frame);
            gce->SetDisposal(f % 16 == 0 ? dmBackground : dmPrevious);
            gce->SetTransparentColorIndex(0);
            gce->SetTransparent(true);
        }
    }
    rtl::TMemoryStream out;
    image.SaveToStream(out);
    return out.Bytes();
}

std::unique_ptr<TVsGIFImage> Load(const std::vector<uint8_t>& file) {
    auto image = std::make_unique<TVsGIFImage>();
    TBytesStream stream(file);
    image->LoadFromStream(stream);
    return image;
}

}  // namespace

int wmain() {
    return RunBench([] {
        const int frames = 70000;
        double t0 = Now();
        const std::vector<uint8_t> file = ManyFrames(frames);
        const double made = Now() - t0;
        std::printf("%d frames in %.2f MiB (made and saved in %.0f ms)\n", frames, MiB(file.size()), made * 1000);

        std::unique_ptr<TVsGIFImage> image;
        const double load = Best(3, [&] { image = Load(file); });
        std::printf("  load: %.0f ms, %d frames\n", load * 1000, image->Images().Count());
        const double save = Best(3, [&] {
            rtl::TMemoryStream out;
            image->SaveToStream(out);
        });
        std::printf("  save: %.0f ms\n", save * 1000);
        double compose = 1e9, platform = 1e9;
        for (int r = 0; r < 3; ++r) {
            image = Load(file);
            gr32::TBitmap32 b;
            t0 = Now();
            image->GetBitmap32(frames - 1, b);
            compose = std::min(compose, Now() - t0);
            image = Load(file);
            vcl::TBitmap p;
            t0 = Now();
            image->GetBitmap32(frames - 1, p);
            platform = std::min(platform, Now() - t0);
        }
        std::printf("  GetBitmap32 of the last frame: %.0f ms (32-bit bitmap), %.0f ms (platform bitmap)\n",
                    compose * 1000, platform * 1000);
        double optimise = 1e9;
        for (int r = 0; r < 3; ++r) {
            image = Load(file);
            t0 = Now();
            image->Optimize(GIFAllOptimizeOptions);
            optimise = std::min(optimise, Now() - t0);
        }
        std::printf("  Optimize with every option: %.0f ms, %d frames left\n", optimise * 1000, image->Images().Count());
        t0 = Now();
        image->OptimizeColorMap();
        std::printf("  OptimizeColorMap after it: %.0f ms\n", (Now() - t0) * 1000);
        image.reset();
        FreeGIFExtensionRegistries();
    });
}
