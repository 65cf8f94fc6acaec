// GIF colour reduction and frame composition, each against a peer in the same process:
// - a 1024 x 1024 24-bit photo-like bitmap reduced to 256 colours with the octree quantiser and
//   Floyd-Steinberg (MakeReducedBitmap), against a plain octree and Floyd-Steinberg written in C
//   (gif_reduction_peer.c); the library's indices are checked against the same ditherer over the
//   system's own nearest-entry search (GetNearestPaletteIndex);
// - every frame of a 300-frame animation composed in turn (GetBitmap32 into the platform bitmap and
//   into the 32-bit bitmap), against one GetBitmap32 of its last frame, which draws every frame
//   (nothing after the first hides all before it).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "bench/gif_files.h"
#include "images/gif/uVsGIFColorReduction.h"
#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Palette.h"

extern "C" int PeerReduce(const uint8_t* bgr, int width, int height, int stride, uint8_t* out, uint8_t (*palette)[3]);

namespace {

constexpr int kRuns = 5;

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

// The palette lookup as it was: the system's search for every pixel.
class SystemLookup final : public TVsColorLookup {
public:
    explicit SystemLookup(HPALETTE palette) : TVsColorLookup(palette), palette_(palette), entries_(rtl::PaletteEntries(palette)) {
        FColors = int(entries_.size());
    }
    uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
        const uint8_t index = uint8_t(GetNearestPaletteIndex(palette_, RGB(Red, Green, Blue)));
        R = entries_[index].peRed;
        G = entries_[index].peGreen;
        B = entries_[index].peBlue;
        return index;
    }

private:
    HPALETTE palette_;
    std::vector<PALETTEENTRY> entries_;
};

// The indices of an 8-bit bitmap, top row first.
std::vector<uint8_t> Indices(vcl::TBitmap& b) {
    std::vector<uint8_t> out;
    for (int y = 0; y < b.Height(); ++y) {
        const auto* row = static_cast<const uint8_t*>(b.ScanLine(y));
        out.insert(out.end(), row, row + b.Width());
    }
    return out;
}

void ReportReduction() {
    const int w = 1024, h = 1024;
    auto source = PhotoLike(w, h);
    int colours = 0;
    {
        vcl::TBitmap copy;
        copy.Assign(source.get());
        TVsDIBReader reader(copy, vcl::pf24bit);
        std::vector<uint32_t> seen(1 << 19);
        for (int y = 0; y < h; ++y) {
            const auto* p = static_cast<const uint8_t*>(reader.Scanline(y));
            for (int x = 0; x < w; ++x, p += 3) {
                const uint32_t c = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                colours += !(seen[c >> 5] >> (c & 31) & 1);
                seen[c >> 5] |= 1u << (c & 31);
            }
        }
    }
    std::unique_ptr<vcl::TBitmap> reduced;
    const double ours = Best(kRuns, [&] { reduced = MakeReducedBitmap(*source, rmQuantize, dmFloydSteinberg, nullptr, 8); });

    // The peer reads the same rows, top row first.
    std::vector<uint8_t> rows(size_t(w) * 3 * h);
    for (int y = 0; y < h; ++y) std::memcpy(rows.data() + size_t(y) * w * 3, source->ScanLine(y), size_t(w) * 3);
    std::vector<uint8_t> peerOut(size_t(w) * h);
    uint8_t peerPalette[256][3];
    const double peer = Best(kRuns, [&] { PeerReduce(rows.data(), w, h, w * 3, peerOut.data(), peerPalette); });

    // The same reduction through the system's search: the indices must be the same.
    TVsDIBReader reader(*source, vcl::pf24bit);
    const rtl::UniquePalette palette = MakeQuantizedPalette(reader, 256, 6, false);
    SystemLookup system(palette.Get());
    TVsFloydSteinbergDitherer ditherer(w, system);
    ditherer.Reset();
    std::vector<uint8_t> want(size_t(w) * h);
    const double systemTime = Best(1, [&] {
        for (int y = 0; y < h; ++y) {
            const auto* src = static_cast<const uint8_t*>(reader.Scanline(y));
            uint8_t r, g, b;
            for (int x = ditherer.Column(); x >= 0 && x < w; x = ditherer.Column()) {
                const uint8_t* p = src + size_t(x) * 3;
                want[size_t(y) * w + size_t(x)] = ditherer.Dither(p[2], p[1], p[0], r, g, b);
            }
            ditherer.NextLine();
        }
    });
    const std::vector<uint8_t> got = Indices(*reduced);
    size_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];

    std::printf("colour reduction of a %dx%d 24-bit photo-like bitmap (%d colours) to 256, Floyd-Steinberg, best of %d\n",
                w, h, colours, kRuns);
    std::printf("  MakeReducedBitmap rmQuantize dmFloydSteinberg: %.1f ms\n", ours * 1000);
    std::printf("  plain octree and Floyd-Steinberg in C (peer): %.1f ms\n", peer * 1000);
    std::printf("  ratio %.2f (target at most 0.5)\n", ours / peer);
    std::printf("  the same ditherer over the system's search: %.1f ms; indices that differ from it: %zu of %zu\n",
                systemTime * 1000, differ, got.size());
}

template <class Target>
void ReportEveryFrame(const char* target, const std::vector<uint8_t>& file, int frames) {
    auto loaded = [&] {
        auto image = std::make_unique<TVsGIFImage>();
        TBytesStream stream(file);
        image->LoadFromStream(stream);
        return image;
    };
    // Each time a picture that has composed nothing yet; the load is not timed.
    std::unique_ptr<TVsGIFImage> image;
    double lastBest = 1e9, everyBest = 1e9;
    for (int r = 0; r < kRuns; ++r) {
        image = loaded();
        Target b;
        double t0 = Now();
        image->GetBitmap32(frames - 1, b);
        lastBest = std::min(lastBest, Now() - t0);
        image = loaded();
        Target c;
        t0 = Now();
        for (int k = 0; k < frames; ++k) image->GetBitmap32(k, c);
        everyBest = std::min(everyBest, Now() - t0);
    }
    std::printf("  %s: GetBitmap32 of the last frame %.1f ms; of every frame in turn %.1f ms (%.3f ms a call), "
                "ratio %.2f (target at most 3)\n",
                target, lastBest * 1000, everyBest * 1000, everyBest * 1000 / frames, everyBest / lastBest);
}

void ReportComposition() {
    const int frames = 300;
    const std::vector<uint8_t> file = GifAnimation(frames);
    std::printf("composition of a %d-frame animation on 320x240 (local tables, every disposal), best of %d\n", frames,
                kRuns);
    ReportEveryFrame<vcl::TBitmap>("platform bitmap", file, frames);
    ReportEveryFrame<gr32::TBitmap32>("32-bit bitmap", file, frames);
}

}  // namespace

int wmain() {
    return RunBench([] {
        ReportReduction();
        ReportComposition();
        FreeGIFExtensionRegistries();
    });
}
