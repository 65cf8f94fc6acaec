// GIF decoding against stb_image in the same process: the corpus's largest frame (a 640x480
// interlaced photo) and a long animation made here; and the encoder's throughput in pixels.
// stb_image composes every frame into RGBA, so it does more per pixel than a decode to indices.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "bench/StbGif.h"
#include "images/gif/uVsGIFCodec.h"
#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "platform/rtl/Classes.h"


namespace {

constexpr int kRuns = 7;

// A long animation: frames of a moving gradient with noise on a 256-colour global map.
std::vector<uint8_t> MakeAnimation(int frames, int width, int height) {
    TVsGIFImage image;
    for (int i = 0; i < 256; ++i) image.GlobalColorMap().Add(vcl::TColor(i * 0x010101 ^ (i << 16)));
    uint32_t seed = 7;
    for (int f = 0; f < frames; ++f) {
        auto* frame = new TVsGIFFrame(&image);
        frame->SetBounds(0, 0, width, height);
        auto* gce = new TVsGIFGraphicControlExtension(frame);
        gce->SetDelay(4);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = frame->Scanline(y);
            for (int x = 0; x < width; ++x) {
                seed = seed * 1103515245u + 12345u;
                row[x] = uint8_t(((x + f * 3) / 4 + y / 8 + ((seed >> 29) & 1)) & 0xFF);
            }
        }
    }
    new TVsGIFLoopExtension(image.Images().Frames(0));
    rtl::TMemoryStream out;
    image.SaveToStream(out);
    return out.Bytes();
}

double TimeOurs(const std::vector<uint8_t>& file) {
    double best = 1e9;
    for (int r = 0; r < kRuns; ++r) {
        TVsGIFImage image;
        TBytesStream stream(file);
        const double t0 = Now();
        image.LoadFromStream(stream);
        best = std::min(best, Now() - t0);
    }
    return best;
}

double TimeStb(const std::vector<uint8_t>& file, bool animation, int runs = kRuns) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        int x = 0, y = 0, z = 0, comp = 0;
        int* delays = nullptr;
        const double t0 = Now();
        stbi_uc* pixels = animation ? stbi_load_gif_from_memory(file.data(), int(file.size()), &delays, &x, &y, &z, &comp, 4)
                                    : stbi_load_from_memory(file.data(), int(file.size()), &x, &y, &comp, 4);
        best = std::min(best, Now() - t0);
        if (!pixels) std::fprintf(stderr, "stb_image: %s\n", stbi_failure_reason());
        stbi_image_free(pixels);
        stbi_image_free(delays);
    }
    return best;
}

// Encodes every frame of the picture again; gives the seconds of the best run.
double TimeEncode(TVsGIFImage& image) {
    double best = 1e9;
    for (int r = 0; r < kRuns; ++r) {
        rtl::TMemoryStream out;
        const double t0 = Now();
        for (int i = 0; i < image.Images().Count(); ++i) {
            const TVsGIFFrame& f = *image.Images().Frames(i);
            TVsGIFLZWEncoder encoder;
            encoder.Compress(out, 8, f.Width(), f.Height(), f.Interlaced(), f.Data(), 256);
        }
        best = std::min(best, Now() - t0);
    }
    return best;
}

uint64_t Pixels(TVsGIFImage& image) {
    uint64_t n = 0;
    for (int i = 0; i < image.Images().Count(); ++i) n += image.Images().Frames(i)->DataSize();
    return n;
}

void Report(const char* name, const std::vector<uint8_t>& file, bool animation) {
    TVsGIFImage image;
    TBytesStream stream(file);
    image.LoadFromStream(stream);
    const uint64_t pixels = Pixels(image);
    const double ours = TimeOurs(file), encode = TimeEncode(image);
    // For the animation, stb_image's own frame loop: each frame composed into its canvas, as a player shows it.
    const double stb = animation ? Best(kRuns, [&] { StbComposeEveryFrame(file); }) : TimeStb(file, false);
    std::printf("%s: %d frames, %.2f Mpixels, file %.1f KiB\n", name, image.Images().Count(), double(pixels) / 1e6,
                double(file.size()) / 1024);
    std::printf("  decode: %.2f ms, stb_image %.2f ms, ratio %.3f (target at most 1.0), best of %d\n", ours * 1000,
                stb * 1000, ours / stb, kRuns);
    if (animation) {
        // The public call also gathers every frame into one growing buffer, which costs far more.
        const double all = TimeStb(file, true, 1);
        std::printf("  stb_image's stbi_load_gif_from_memory: %.2f ms, ratio %.3f, one run\n", all * 1000, ours / all);
    }
    std::printf("  encode: %.2f ms, %.1f MB/s of pixels\n", encode * 1000, double(pixels) / encode / 1e6);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_gif_codec PHOTO.gif\n");
        return 2;
    }
    return RunBench([&] {
        Report("largest corpus frame (photo_640x480.gif, interlaced)", ReadFileBytes(argv[1]), false);
        const std::vector<uint8_t> animation = MakeAnimation(200, 320, 240);
        Report("animation of 200 frames of 320x240", animation, true);
        FreeGIFExtensionRegistries();
    });
}
