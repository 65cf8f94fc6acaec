// Drawing a 1024 x 1024 RGBA picture at its size against GDI's own AlphaBlend of a premultiplied
// copy of the same pixels, and its conversion to 32-bit bitmaps against a plain copy of its
// bytes; and a colour-keyed RGB picture at its size and enlarged beyond the canvas against GDI's
// TransparentBlt of the same pixels; in one process.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "images/uVsGraphicsHelper.h"
#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngImage.h"
#include "images/png/uVsPngRowKernels.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Handles.h"

namespace {

// Every picture and section here is a square of this side, so the loops share this bound and row y
// of a section starts at pixel y * kSide.
constexpr int kSide = 1024;
constexpr int kRuns = 30;

// A top-down 32-bit section selected into a memory context.
struct Section {
    // Members are destroyed from last to first: the selection ends before the context and the
    // bitmap are freed. GDI does not delete a bitmap that is still selected into a context, so
    // this order matters.
    rtl::UniqueBitmap bitmap;
    rtl::UniqueDc dc;
    std::optional<rtl::ScopedSelect> select;
    uint32_t* bits = nullptr;

    explicit Section(int side) {
        // At 32 bits a pixel the rows need no padding, and top-down order puts pixel (x, y) at
        // bits[y * side + x].
        const BITMAPINFO bi = vcl::TopDown32BitInfo(side, side);
        void* p = nullptr;
        bitmap.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0));
        dc.Reset(CreateCompatibleDC(nullptr));
        if (!bitmap || !dc || !p) throw std::runtime_error("no section");
        // Selected only after both handles are known to be valid; a failure above throws and the
        // members already set free themselves.
        select.emplace(dc.Get(), bitmap.Get());
        bits = static_cast<uint32_t*>(p);
    }
};

// Alpha of a picture like the About box's logo: a soft-edged shape, transparent around it.
uint8_t ShapeAlpha(int x, int y) {
    // Opaque up to a radius of about 366 pixels, then falling by 4 a pixel to nothing at 1024 *
    // 0.42 = 430.08. At radius 400 the result is (430.08 - 400) * 4 = 120.32, cut to 120.
    const double dx = x - kSide / 2.0, dy = y - kSide / 2.0, r = std::sqrt(dx * dx + dy * dy);
    return uint8_t(std::clamp((kSide * 0.42 - r) * 4.0, 0.0, 255.0));
}
// Every pixel partly transparent: no pixel can be skipped or copied.
uint8_t NoiseAlpha(int x, int y) { return uint8_t(1 + (x * 7919 + y * 104729) % 254); }

// Colour and alpha lie in separate rows: three bytes a pixel in the scanline, blue first, and one
// byte a pixel in the alpha scanline.
std::unique_ptr<TVsPngImage> Picture(uint8_t (*alpha)(int, int)) {
    auto png = TVsPngImage::CreateBlank(COLOR_RGBALPHA, 8, kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = png->Scanline(y);
        uint8_t* a = png->AlphaScanline(y);
        for (int x = 0; x < kSide; ++x) {
            // The casts keep the low eight bits, so the gradients repeat every 256 pixels: x = 300
            // gives 44.
            row[3 * x] = uint8_t(x), row[3 * x + 1] = uint8_t(y), row[3 * x + 2] = uint8_t(x ^ y);
            a[x] = alpha(x, y);
        }
    }
    return png;
}

// The same pixels premultiplied, as AlphaBlend takes them.
void Premultiply(const TVsPngImage& png, Section& out) {
    for (int y = 0; y < kSide; ++y) {
        const uint8_t* row = png.Scanline(y);
        const uint8_t* a = png.AlphaScanline(y);
        for (int x = 0; x < kSide; ++x) {
            // Adding 127 before the division rounds to the nearest value: colour 201 at alpha 128
            // is 25728 / 255 = 100.9, and (25728 + 127) / 255 gives 101.
            auto pm = [&](int c) { return uint32_t((row[3 * x + c] * a[x] + 127) / 255); };
            out.bits[size_t(y) * kSide + x] = uint32_t(a[x]) << 24 | pm(2) << 16 | pm(1) << 8 | pm(0);
        }
    }
}

// Best of kRuns for each, runs of the two interleaved so that both see the same machine.
void Compare(const char* what, const char* peerName, const std::function<void()>& ours,
             const std::function<void()>& peer) {
    // Times are in seconds until they are printed, so 1e9 is above any real run and the first one
    // replaces it.
    double best = 1e9, bestPeer = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        best = std::min(best, Best(1, ours));
        bestPeer = std::min(bestPeer, Best(1, peer));
    }
    // A ratio above 1 means that the picture class took longer than its peer.
    std::printf("%-44s %8.2f ms   %-34s %8.2f ms   ratio %.2f\n", what, best * 1e3, peerName, bestPeer * 1e3,
                best / bestPeer);
}

// A colour-keyed RGB picture: the logo-like shape, its outside in the key's colour.
constexpr COLORREF kKey = RGB(255, 0, 255);

std::unique_ptr<TVsPngImage> KeyedPicture() {
    auto png = TVsPngImage::CreateBlank(COLOR_RGB, 8, kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = png->Scanline(y);
        for (int x = 0; x < kSide; ++x) {
            // A colour key knows no partial transparency, so the soft edge is cut at half alpha,
            // which falls at a radius of about 398 pixels.
            const bool outside = ShapeAlpha(x, y) < 128;
            // The scanline holds blue first while a COLORREF holds red in its lowest byte, so the
            // key is taken apart by channel and not copied as a whole.
            row[3 * x] = outside ? GetBValue(kKey) : uint8_t(x);
            row[3 * x + 1] = outside ? GetGValue(kKey) : uint8_t(y);
            row[3 * x + 2] = outside ? GetRValue(kKey) : uint8_t(x ^ y);
        }
    }
    png->SetTransparentColor(kKey);
    return png;
}

using TransparentBltCall = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

// Both sides draw into the same canvas section, which is not reset between runs. The key must be
// the same for both: the picture got it in KeyedPicture, TransparentBlt takes it as its last
// argument.
void CompareKeyed() {
    auto png = KeyedPicture();
    Section canvasSection(kSide), copy(kSide);
    for (int y = 0; y < kSide; ++y) {
        const uint8_t* row = png->Scanline(y);
        for (int x = 0; x < kSide; ++x)
            copy.bits[size_t(y) * kSide + x] = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    }
    // The unsigned product wraps, and the shift leaves 24 bits, so the background varies in colour
    // under a fixed top byte of 0xFF. For i = 1, 0x9E3779B1 >> 8 is 0x9E3779, giving 0xFF9E3779.
    for (int i = 0; i < kSide * kSide; ++i) canvasSection.bits[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    vcl::TCanvas canvas(canvasSection.dc.Get());
    // The module has to stay loaded for as long as the function pointer is called, so it is held
    // until the end of this function.
    const rtl::UniqueModule library(LoadLibraryW(L"msimg32.dll"));
    const auto transparentBlt =
        library ? reinterpret_cast<TransparentBltCall>(reinterpret_cast<void (*)()>(GetProcAddress(library.Get(), "TransparentBlt")))
                : nullptr;
    if (!transparentBlt) throw std::runtime_error("no TransparentBlt");
    std::printf("-- colour key, RGB\n");
    // The second side is 1536 on a canvas of 1024, so both sides must scale the whole picture by
    // 1.5 while a part of the result falls outside and is clipped.
    for (const int side : {kSide, kSide * 3 / 2}) {
        const std::string what = side == kSide ? "Draw onto a canvas at its size" : "Draw enlarged 1.5 x beyond the canvas";
        Compare(what.c_str(), "TransparentBlt of a copy",
                [&] {
                    // GDI may queue calls in a batch; without the flush the clock could stop
                    // before the drawing is done. The peer flushes too, so both carry the same
                    // cost.
                    canvas.StretchDraw(RECT{0, 0, side, side}, *png);
                    GdiFlush();
                },
                [&] {
                    transparentBlt(canvasSection.dc.Get(), 0, 0, side, side, copy.dc.Get(), 0, 0, kSide, kSide, kKey);
                    GdiFlush();
                });
    }
}

}  // namespace

int wmain() {
    // The registry is set up before the first picture is created and taken down after the last is
    // gone: those of the loop end with each pass, the keyed one inside CompareKeyed.
    InitializePngChunkRegistry();
    std::printf("%d x %d RGBA, best of %d runs\n", kSide, kSide, kRuns);
    struct Content {
        const char* name;
        uint8_t (*alpha)(int, int);
    };
    // The two contents bracket the work of a blend: the first has large areas of alpha 0 and 255,
    // the second only values from 1 to 254.
    for (const Content& content : {Content{"logo-like alpha", ShapeAlpha}, Content{"partial alpha everywhere", NoiseAlpha}}) {
        const char* name = content.name;
        auto png = Picture(content.alpha);
        Section canvasSection(kSide), premultiplied(kSide);
        // Done outside the timing, so AlphaBlend gets its premultiplied source for free, while the
        // picture is drawn from unmultiplied colours.
        Premultiply(*png, premultiplied);
        for (int i = 0; i < kSide * kSide; ++i) canvasSection.bits[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        vcl::TCanvas canvas(canvasSection.dc.Get());
        // The constant alpha of 255 leaves the alpha of each pixel as it is, and AC_SRC_ALPHA
        // tells GDI that the source is premultiplied.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        std::printf("-- %s\n", name);
        Compare("Draw onto a canvas at its size", "AlphaBlend of a premultiplied copy",
                [&] {
                    canvas.Draw(0, 0, *png);
                    GdiFlush();
                },
                [&] {
                    TVsGraphicsHelper::AlphaBlend(canvasSection.dc.Get(), 0, 0, kSide, kSide, premultiplied.dc.Get(), 0,
                                                  0, kSide, kSide, blend);
                    GdiFlush();
                });

        const TChunkIHDR& h = png->Header();
        // Colour rows and alpha go one behind the other into one buffer, so the plain copy moves
        // the same source bytes that a conversion has to read.
        std::vector<uint8_t> copy(size_t(h.BytesPerRow) * kSide + h.ImageAlpha.size());
        auto plainCopy = [&] {
            std::memcpy(copy.data(), h.ImageData, size_t(h.BytesPerRow) * kSide);
            std::memcpy(copy.data() + size_t(h.BytesPerRow) * kSide, h.ImageAlpha.data(), h.ImageAlpha.size());
        };
        gr32::TBitmap32 b32;
        vcl::TBitmap bmp;
        // One conversion into each target before the timing keeps the cost of its first use out of
        // the measured runs.
        png->GetBitmap32(b32);
        png->GetBitmap32(bmp);
        Compare("GetBitmap32 into a TBitmap32", "copy of the pixel memory and alpha", [&] { png->GetBitmap32(b32); },
                plainCopy);
        Compare("GetBitmap32 into a 32-bit platform bitmap", "copy of the pixel memory and alpha",
                [&] { png->GetBitmap32(bmp); }, plainCopy);

        // The hot loops on their own, each form against the copy.
        std::vector<uint32_t> rows(size_t(kSide) * kSide);
        using Convert = void (*)(const uint8_t*, const uint8_t*, uint32_t*, uint32_t);
        // These kernels are called directly, with no choice by processor, so running this part
        // needs a processor with SSSE3.
        const std::pair<const char*, Convert> converts[] = {{"  row conversion, SSSE3", PngBgrAlphaToBgraSsse3},
                                                            {"  row conversion, SSE2", PngBgrAlphaToBgraSse2},
                                                            {"  row conversion, plain", PngBgrAlphaToBgraPlain}};
        for (const auto& [label, convert] : converts)
            Compare(label, "copy of the pixel memory and alpha",
                    [&] {
                        // The output stays in rows and is the source of the blends below. The
                        // conversions must therefore run first, or the blends would work on zeros
                        // and measure a wholly transparent picture.
                        for (int y = 0; y < kSide; ++y)
                            convert(png->Scanline(y), png->AlphaScanline(y), rows.data() + size_t(y) * kSide, kSide);
                    },
                    plainCopy);
        using Blend = void (*)(uint8_t*, const uint32_t*, uint32_t);
        for (const auto& [label, blendRow] : {std::pair<const char*, Blend>{"  row blend, SSE2", PngBlendRowSse2},
                                              std::pair<const char*, Blend>{"  row blend, plain", PngBlendRowPlain}})
            Compare(label, "AlphaBlend of a premultiplied copy",
                    [&] {
                        // The kernel writes straight into the section's memory, so no flush is
                        // needed here. It relies on earlier GDI drawing being finished, which the
                        // flush in the peer's run ensures.
                        for (int y = 0; y < kSide; ++y)
                            blendRow(reinterpret_cast<uint8_t*>(canvasSection.bits + size_t(y) * kSide),
                                     rows.data() + size_t(y) * kSide, kSide);
                    },
                    [&] {
                        TVsGraphicsHelper::AlphaBlend(canvasSection.dc.Get(), 0, 0, kSide, kSide,
                                                      premultiplied.dc.Get(), 0, 0, kSide, kSide, blend);
                        GdiFlush();
                    });
    }
    CompareKeyed();
    FinalizePngChunkRegistry();
    return 0;
}
