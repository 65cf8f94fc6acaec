// GIF colour reduction and frame composition, each against a peer in the same process:
// - a 1024 x 1024 24-bit photo-like bitmap reduced to 256 colours (the octree quantiser's palette)
//   in every dither mode, against GDI mapping the same pixels onto the same palette (a blit into
//   an 8-bit section: nearest colours, no error spreading);
// - long animations composed frame by frame into 32-bit bitmaps, against stb_image (libstb-dev),
//   which decodes and composes every frame as a player shows it. Ours is timed with the load.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "bench/StbGif.h"
#include "images/gif/uVsGIFColorReduction.h"
#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Classes.h"


namespace {

constexpr int kRuns = 3;


// Smooth gradients with a little noise and a few hard edges, as photographs have.
std::unique_ptr<vcl::TBitmap> PhotoLike(int w, int h) {
    auto b = std::make_unique<vcl::TBitmap>();
    b->SetPixelFormat(vcl::pf24bit);
    b->SetSize(w, h);
    uint32_t seed = 11;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(b->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int n = int(seed >> 28) - 8;
            const bool edge = ((x / 128) + (y / 96)) % 3 == 0;
            row[3 * x] = uint8_t(std::clamp(x * 255 / w + n + (edge ? 40 : 0), 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(y * 255 / h + n, 0, 255));
            row[3 * x + 2] = uint8_t(std::clamp(((x + y) * 255 / (w + h)) ^ (edge ? 0x30 : 0), 0, 255));
        }
    }
    return b;
}

// GDI's nearest colours: the source blitted into an 8-bit section with the palette as its table.
void GdiNearest(vcl::TBitmap& source, HPALETTE palette) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = source.Width();
    info.h.biHeight = -source.Height();
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    info.h.biClrUsed = 256;
    PALETTEENTRY e[256] = {};
    GetPaletteEntries(palette, 0, 256, e);
    for (int i = 0; i < 256; ++i) info.colours[i] = {e[i].peBlue, e[i].peGreen, e[i].peRed, 0};
    void* bits = nullptr;
    rtl::UniqueBitmap section(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    rtl::UniqueDc dc(CreateCompatibleDC(nullptr));
    rtl::ScopedSelect select(dc.Get(), section.Get());
    BitBlt(dc.Get(), 0, 0, source.Width(), source.Height(), source.Canvas().Handle(), 0, 0, SRCCOPY);
    GdiFlush();
}

void ReportReduction() {
    const int w = 1024, h = 1024;
    auto source = PhotoLike(w, h);
    TVsDIBReader reader(*source, vcl::pf24bit);
    rtl::UniquePalette palette;
    const double quantize = Best(kRuns, [&] { palette = MakeQuantizedPalette(reader, 256, 6, false); });
    const double gdi = Best(kRuns, [&] { GdiNearest(*source, palette.Get()); });
    std::printf("colour reduction of a %dx%d 24-bit photo-like bitmap to 256 colours, best of %d\n", w, h, kRuns);
    std::printf("  octree palette alone: %.1f ms\n", quantize * 1000);
    std::printf("  GDI nearest colours onto that palette (peer): %.1f ms\n", gdi * 1000);
    const struct {
        TVsDitherMode mode;
        const char* name;
    } modes[] = {{dmNearest, "dmNearest"},   {dmFloydSteinberg, "dmFloydSteinberg"}, {dmStucki, "dmStucki"},
                 {dmSierra, "dmSierra"},     {dmJaJuNI, "dmJaJuNI"},                 {dmSteveArche, "dmSteveArche"},
                 {dmBurkes, "dmBurkes"}};
    for (const auto& m : modes) {
        const double t = Best(kRuns, [&] { MakeReducedBitmap(*source, rmQuantize, m.mode, nullptr, 8); });
        std::printf("  MakeReducedBitmap rmQuantize %-17s %7.1f ms, ratio to GDI %.2f\n", m.name, t * 1000, t / gdi);
    }
}

// Full frames of a moving gradient, or small transparent sprites over one background frame.
std::vector<uint8_t> MakeAnimation(int frames, int width, int height, bool sprites) {
    TVsGIFImage image;
    for (int i = 0; i < 256; ++i) image.GlobalColorMap().Add(vcl::TColor(i * 0x010101 ^ (i << 16)));
    image.SetWidth(width);
    image.SetHeight(height);
    uint32_t seed = 7;
    for (int f = 0; f < frames; ++f) {
        auto* frame = new TVsGIFFrame(&image);
        const bool full = !sprites || f == 0;
        const int fw = full ? width : 16, fh = full ? height : 16;
        frame->SetBounds(full ? 0 : (f * 37) % (width - fw), full ? 0 : (f * 23) % (height - fh), fw, fh);
        auto* gce = new TVsGIFGraphicControlExtension(frame);
        gce->SetDelay(4);
        gce->SetDisposal(dmNoDisposal);
        if (!full) {
            gce->SetTransparentColorIndex(255);
            gce->SetTransparent(true);
        }
        for (int y = 0; y < fh; ++y) {
            uint8_t* row = frame->Scanline(y);
            for (int x = 0; x < fw; ++x) {
                seed = seed * 1103515245u + 12345u;
                const bool hole = !full && (x - 8) * (x - 8) + (y - 8) * (y - 8) < 16;
                row[x] = hole ? 255 : uint8_t(((x + f * 3) / 4 + y / 8 + ((seed >> 29) & 1)) % 255);
            }
        }
    }
    new TVsGIFLoopExtension(image.Images().Frames(0));
    rtl::TMemoryStream out;
    image.SaveToStream(out);
    return out.Bytes();
}

void ReportComposition(const char* name, int frames, int width, int height, bool sprites) {
    const std::vector<uint8_t> file = MakeAnimation(frames, width, height, sprites);
    auto load = [&](TVsGIFImage& image) {
        TBytesStream stream(file);
        image.LoadFromStream(stream);
    };
    const double loadOnly = Best(kRuns, [&] {
        TVsGIFImage image;
        load(image);
    });
    const double last = Best(kRuns, [&] {
        TVsGIFImage image;
        load(image);
        gr32::TBitmap32 b;
        image.GetBitmap32(frames - 1, b);
    });
    const double every = Best(1, [&] {
        TVsGIFImage image;
        load(image);
        gr32::TBitmap32 b;
        for (int i = 0; i < frames; ++i) image.GetBitmap32(i, b);
    });
    const double stb = Best(kRuns, [&] { StbComposeEveryFrame(file); });
    std::printf("%s: %d frames on %dx%d\n", name, frames, width, height);
    std::printf("  stb_image, decoding and composing every frame (peer): %.1f ms\n", stb * 1000);
    std::printf("  load: %.1f ms; load and compose the last frame (one pass over all): %.1f ms, ratio %.2f\n",
                loadOnly * 1000, last * 1000, last / stb);
    std::printf("  load and compose every frame, one call each: %.1f ms, ratio %.2f (one run)\n", every * 1000,
                every / stb);
}

}  // namespace

int wmain() {
    return RunBench([] {
        ReportReduction();
        ReportComposition("full frames", 300, 320, 240, false);
        ReportComposition("sprites over one background", 300, 320, 240, true);
        FreeGIFExtensionRegistries();
    });
}
