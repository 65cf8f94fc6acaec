// GIF loading with the last frame composed, against two peers in the same process, each built with
// the same cross compiler: giflib (Debian's source package, fetched by bench/gif_setup.sh; DGifSlurp,
// then its frames composed one after the other into 32-bit pixels, as a player does) and stb_image
// (libstb-dev, which composes every frame as it decodes). Ours is LoadFromStream and GetBitmap32 of
// the last frame into a 32-bit bitmap. Cases: a 2048 x 2048 frame of a photo-like picture, a
// 200-frame animation with local colour tables and every disposal, and the corpus 20 times. Each
// ratio is ours over the better peer; giflib's last screen is checked against ours.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "bench/StbGif.h"
#include "bench/gif_files.h"
#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Classes.h"

#if GIF_BENCH_GIFLIB
extern "C" {
#include <gif_lib.h>
}
#endif

namespace {

constexpr int kRuns = 7;

// The file loaded and its last frame composed into B.
void Ours(const std::vector<uint8_t>& file, gr32::TBitmap32& b) {
    TVsGIFImage image;
    TBytesStream stream(file);
    image.LoadFromStream(stream);
    if (!image.Empty()) image.GetBitmap32(image.Images().Count() - 1, b);
}

// The last frame's 32-bit pixels, top row first.
std::vector<uint32_t> OursScreen(const std::vector<uint8_t>& file) {
    gr32::TBitmap32 b;
    Ours(file, b);
    if (b.Empty()) return {};
    return std::vector<uint32_t>(b.GetPixelPtr(0, 0), b.GetPixelPtr(0, 0) + size_t(b.Width()) * b.Height());
}

#if GIF_BENCH_GIFLIB
struct Reading {
    const std::vector<uint8_t>* file;
    size_t at;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* r = static_cast<Reading*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(count, 0)), r->file->size() - r->at);
    std::memcpy(out, r->file->data() + r->at, n);
    r->at += n;
    return int(n);
}

// giflib's reading, composed as the picture composes it: the screen transparent black, each
// frame's opaque pixels in its table's colours, disposal 2 clearing the frame's rectangle and 3
// returning to what lay under it, anything else (no graphic control too) keeping the frame.
std::vector<uint32_t> Giflib(const std::vector<uint8_t>& file) {
    Reading reading{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reading, ReadBytes, &error);
    if (!gif) return {};
    std::vector<uint32_t> screen;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        // The screen covers every frame, as the picture's does.
        int width = gif->SWidth, height = gif->SHeight;
        for (int k = 0; k < gif->ImageCount; ++k) {
            const GifImageDesc& d = gif->SavedImages[k].ImageDesc;
            width = std::max(width, d.Left + d.Width);
            height = std::max(height, d.Top + d.Height);
        }
        screen.assign(size_t(width) * height, 0);
        std::vector<uint32_t> saved;
        for (int k = 0; k < gif->ImageCount; ++k) {
            const SavedImage& im = gif->SavedImages[k];
            const GifImageDesc& d = im.ImageDesc;
            GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            DGifSavedExtensionToGCB(gif, k, &gcb);
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            if (!map) break;
            const int x0 = std::max(d.Left, 0), y0 = std::max(d.Top, 0);
            const int x1 = std::min(d.Left + d.Width, width), y1 = std::min(d.Top + d.Height, height);
            if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = screen;
            uint32_t colours[256];
            for (int i = 0; i < 256; ++i) {
                const GifColorType c = i < map->ColorCount ? map->Colors[i] : GifColorType{0, 0, 0};
                colours[i] = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
            for (int y = y0; y < y1; ++y) {
                const GifByteType* from = im.RasterBits + size_t(y - d.Top) * d.Width + (x0 - d.Left);
                uint32_t* to = screen.data() + size_t(y) * width;
                for (int x = x0; x < x1; ++x, ++from)
                    if (*from != gcb.TransparentColor) to[x] = colours[*from];
            }
            if (k + 1 == gif->ImageCount) break;
            if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
                for (int y = y0; y < y1; ++y) std::fill_n(screen.data() + size_t(y) * width + x0, std::max(x1 - x0, 0), 0u);
            } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
                screen = saved;
            }
        }
    }
    DGifCloseFile(gif, &error);
    return screen;
}
#endif

struct Case {
    std::string name;
    std::vector<std::vector<uint8_t>> files;
    int passes;
};

void Report(const Case& c) {
    auto each = [&](auto&& run) {
        for (int p = 0; p < c.passes; ++p)
            for (const auto& f : c.files) run(f);
    };
    const double ours = Best(kRuns, [&] {
        each([](const std::vector<uint8_t>& f) {
            gr32::TBitmap32 b;
            Ours(f, b);
        });
    });
    const double load = Best(kRuns, [&] {
        each([](const std::vector<uint8_t>& f) {
            TVsGIFImage image;
            TBytesStream stream(f);
            image.LoadFromStream(stream);
        });
    });
    const double stb = Best(kRuns, [&] { each([](const std::vector<uint8_t>& f) { StbComposeEveryFrame(f); }); });
    size_t bytes = 0;
    for (const auto& f : c.files) bytes += f.size();
    std::printf("%s: %zu file(s), %.1f KiB, %d pass(es), best of %d\n", c.name.c_str(), c.files.size(),
                double(bytes) / 1024, c.passes, kRuns);
    std::printf("  ours (load and the last frame composed): %.2f ms, of which the load %.2f ms\n", ours * 1000, load * 1000);
    std::printf("  stb_image (every frame decoded and composed): %.2f ms\n", stb * 1000);
    double best = stb;
#if GIF_BENCH_GIFLIB
    const double giflib = Best(kRuns, [&] { each([](const std::vector<uint8_t>& f) { Giflib(f); }); });
    std::printf("  giflib (DGifSlurp and every frame composed): %.2f ms\n", giflib * 1000);
    best = std::min(best, giflib);
    size_t differ = 0;
    for (const auto& f : c.files) differ += OursScreen(f) != Giflib(f);
    std::printf("  last screens unlike giflib's composed one: %zu\n", differ);
#else
    std::printf("  giflib: not fetched (bench/gif_setup.sh)\n");
#endif
    std::printf("  ratio to the better peer %.3f (target at most 1.0)\n", ours / best);
}

// The corpus files that all three read to their end.
std::vector<std::vector<uint8_t>> Corpus(const std::wstring& folder) {
    std::vector<std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != L".gif") continue;
        std::vector<uint8_t> f = ReadFileBytes(entry.path().wstring());
        bool readable = true;
        try {
            readable = !OursScreen(f).empty();
        } catch (const std::exception&) {
            readable = false;
        }
        int x = 0, y = 0, comp = 0;
        stbi_uc* pixels = stbi_load_from_memory(f.data(), int(f.size()), &x, &y, &comp, 4);
        readable = readable && pixels;
        stbi_image_free(pixels);
#if GIF_BENCH_GIFLIB
        readable = readable && !Giflib(f).empty();
#endif
        if (readable) files.push_back(std::move(f));
    }
    return files;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_gif_codec CORPUS_FOLDER\n");
        return 2;
    }
    return RunBench([&] {
        Report({"a 2048x2048 frame", {GifLargeFrame()}, 1});
        Report({"a 200-frame animation, local tables, every disposal", {GifAnimation(200)}, 1});
        Report({"the corpus", Corpus(argv[1]), 20});
        FreeGIFExtensionRegistries();
    });
}
