// PNG decoding by the picture class against stb_image and against the bare inflate of the same
// image data, all in one process from memory: three photo-like images made here (RGBA, RGB and
// palette) and the valid files of the PngSuite corpus; then the unfilters alone at every pixel
// width, and the peak memory of the large RGBA decode against the pixel memory it needs.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "images/VsImages.h"
#include "images/png/uVsPngImage.h"
#include "images/png/uVsPngImageData.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

constexpr int kRuns = 5;
constexpr int kCorpusRounds = 20;

using Bytes = std::vector<uint8_t>;

void PutBE32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void PutChunk(Bytes& out, const char* type, const uint8_t* data, uint32_t size) {
    PutBE32(out, size);
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, data, size);  // zlib answers 0 for a null buffer
    PutBE32(out, uint32_t(crc));
}

struct Made {
    Bytes file;
    uint32_t filterCounts[5] = {};
};

// A photograph-like picture: smooth gradients with noise (alpha mostly opaque with soft edges;
// palette indices from a dithered gradient over a 256-colour ramp). Each row takes the filter with
// the smallest sum of absolute differences, as common encoders do, so all five filters occur.
// Rows are deflated one by one: no full raw image is ever held.
Made MakePng(uint32_t width, uint32_t height, uint8_t colorType) {
    const uint32_t channels = colorType == 6 ? 4 : colorType == 2 ? 3 : 1;
    const uint32_t rowBytes = width * channels;
    Made made;
    Bytes& file = made.file;
    const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    file.assign(signature, signature + 8);
    uint8_t ihdr[13] = {};
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = uint8_t(width >> (24 - 8 * i));
        ihdr[4 + i] = uint8_t(height >> (24 - 8 * i));
    }
    ihdr[8] = 8;
    ihdr[9] = colorType;
    PutChunk(file, "IHDR", ihdr, 13);
    if (colorType == 3) {
        uint8_t plte[768];
        for (int i = 0; i < 256; ++i) plte[3 * i] = uint8_t(i), plte[3 * i + 1] = uint8_t(255 - i), plte[3 * i + 2] = uint8_t(i / 2 + 64);
        PutChunk(file, "PLTE", plte, 768);
    }

    z_stream zs{};
    if (deflateInit(&zs, 6) != Z_OK) throw std::runtime_error("deflateInit");
    Bytes out(1 << 16);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    auto flushIdat = [&] {
        PutChunk(file, "IDAT", out.data(), uint32_t(out.size() - zs.avail_out));
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
    };
    Bytes prior(rowBytes, 0), row(rowBytes), filtered[5];
    for (auto& f : filtered) f.resize(rowBytes + 1);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) & 7) - 3;
            uint8_t* p = &row[x * channels];
            if (colorType == 3) {
                p[0] = uint8_t(std::clamp(int((x + y) * 255 / (width + height)) + noise / 2, 0, 255));
                continue;
            }
            p[0] = uint8_t(std::clamp(int(x * 255 / width) + noise, 0, 255));
            p[1] = uint8_t(std::clamp(int(y * 255 / height) + noise, 0, 255));
            p[2] = uint8_t(std::clamp(int(((x ^ y) >> 4) & 0xFF) + noise, 0, 255));
            if (channels == 4) {
                const uint32_t edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
                p[3] = edge >= 64 ? 255 : uint8_t(edge * 4);
            }
        }
        int best = 0;
        uint64_t bestSum = UINT64_MAX;
        // Palette rows are filtered with type 0 by common encoders; the others compete.
        const int last = colorType == 3 ? 0 : 4;
        for (int f = 0; f <= last; ++f) {
            filtered[f][0] = uint8_t(f);
            PngFilterRow(uint8_t(f), row.data(), prior.data(), rowBytes, channels, filtered[f].data() + 1);
            uint64_t sum = 0;
            for (uint32_t i = 1; i <= rowBytes; ++i) {
                const uint8_t v = filtered[f][i];
                sum += v < 128 ? v : 256 - v;
            }
            if (sum < bestSum) bestSum = sum, best = f;
        }
        ++made.filterCounts[best];
        zs.next_in = filtered[best].data();
        zs.avail_in = rowBytes + 1;
        while (zs.avail_in > 0) {
            deflate(&zs, Z_NO_FLUSH);
            if (zs.avail_out == 0) flushIdat();
        }
        prior.swap(row);
    }
    for (;;) {
        const int r = deflate(&zs, Z_FINISH);
        if (zs.avail_out == 0) flushIdat();
        if (r == Z_STREAM_END) break;
    }
    if (zs.avail_out < out.size()) flushIdat();
    deflateEnd(&zs);
    PutChunk(file, "IEND", nullptr, 0);
    return made;
}

// Inflates every IDAT chunk's data of the file in turn into one reused 64 KiB buffer, or, given
// the inflated size, into one fresh buffer of that size (which pays, as a decoder's pixel memory
// does, for first touching that much memory); gives the bytes produced.
uint64_t BareInflate(const Bytes& file, uint64_t freshSize = 0) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw std::runtime_error("inflateInit");
    std::unique_ptr<uint8_t[]> fresh(freshSize ? new uint8_t[size_t(freshSize)] : nullptr);
    Bytes out(1 << 16);
    uint64_t total = 0;
    int r = Z_OK;
    for (size_t at = 8; at + 12 <= file.size() && r != Z_STREAM_END;) {
        const uint32_t len = (uint32_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
            zs.next_in = const_cast<Bytef*>(&file[at + 8]);
            zs.avail_in = len;
            while (zs.avail_in > 0 && r != Z_STREAM_END) {
                const uInt room = uInt(fresh ? std::min<uint64_t>(out.size(), freshSize - total) : out.size());
                zs.next_out = fresh ? fresh.get() + total : out.data();
                zs.avail_out = room;
                r = inflate(&zs, Z_NO_FLUSH);
                if (r != Z_OK && r != Z_STREAM_END) throw std::runtime_error("inflate");
                total += room - zs.avail_out;
            }
        }
        at += 12 + len;
    }
    inflateEnd(&zs);
    return total;
}

void LoadOurs(const Bytes& file) {
    TVsPngImage image;
    TBytesStream stream(file);
    image.LoadFromStream(stream);
}

void LoadStb(const Bytes& file) {
    int x = 0, y = 0, comp = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &x, &y, &comp, 0);
    if (!pixels) throw std::runtime_error(std::string("stb_image: ") + stbi_failure_reason());
    stbi_image_free(pixels);
}

void ReportLarge(const char* name, const Made& made, uint32_t width, uint32_t height, uint8_t colorType) {
    const Bytes& file = made.file;
    std::printf("%s: %ux%u, file %.1f MiB, row filters none/sub/up/average/paeth %u/%u/%u/%u/%u\n", name, width,
                height, MiB(file.size()), made.filterCounts[0], made.filterCounts[1], made.filterCounts[2],
                made.filterCounts[3], made.filterCounts[4]);
    const uint64_t inflated = PngFilteredSize(colorType, 8, width, height, false);
    double ours = 1e9, stb = 1e9, inflate = 1e9, inflateFresh = 1e9;
    // Interleaved, so that each side sees the same machine load.
    for (int r = 0; r < kRuns; ++r) {
        ours = std::min(ours, Best(1, [&] { LoadOurs(file); }));
        stb = std::min(stb, Best(1, [&] { LoadStb(file); }));
        inflate = std::min(inflate, Best(1, [&] { BareInflate(file); }));
        inflateFresh = std::min(inflateFresh, Best(1, [&] { BareInflate(file, inflated); }));
    }
    std::printf("  picture %.1f ms, stb_image %.1f ms, bare inflate %.1f ms, bare inflate into fresh memory %.1f ms "
                "(best of %d)\n",
                ours * 1000, stb * 1000, inflate * 1000, inflateFresh * 1000, kRuns);
    std::printf("  ratio to stb_image %.3f (target at most 1.0), to bare inflate %.3f (target at most 1.3), "
                "to bare inflate into fresh memory %.3f\n",
                ours / stb, ours / inflate, ours / inflateFresh);
}

void ReportCorpus(const std::wstring& folder, bool pictureOnly) {
    std::vector<Bytes> files;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*.png").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) throw std::runtime_error("no corpus");
    do {
        if (found.cFileName[0] != L'x') files.push_back(ReadFileBytes(folder + L"\\" + found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    auto all = [&](void (*load)(const Bytes&)) {
        for (int round = 0; round < kCorpusRounds; ++round)
            for (const Bytes& f : files) load(f);
    };
    double ours = 1e9, stb = 1e9, inflate = 1e9;
    for (int r = 0; r < kRuns; ++r) {
        ours = std::min(ours, Best(1, [&] { all(LoadOurs); }));
        if (pictureOnly) continue;
        stb = std::min(stb, Best(1, [&] { all(LoadStb); }));
        inflate = std::min(inflate, Best(1, [&] { all([](const Bytes& f) { BareInflate(f); }); }));
    }
    const double n = double(files.size()) * kCorpusRounds;
    std::printf("PngSuite: %zu valid files, each decoded %d times\n", files.size(), kCorpusRounds);
    std::printf("  picture %.1f us, stb_image %.1f us, bare inflate %.1f us an image (best of %d)\n", ours / n * 1e6,
                stb / n * 1e6, inflate / n * 1e6, kRuns);
    std::printf("  ratio to stb_image %.3f (target at most 1.0)\n", ours / stb);
}

using UnfilterForm = void (*)(uint8_t, uint8_t*, const uint8_t*, uint32_t, uint32_t);

// One unfilter form on its own over 4 MiB of rows of noise, in ns a byte.
double UnfilterNsPerByte(UnfilterForm form, uint8_t filterType, uint32_t bpp) {
    const uint32_t rowBytes = 4096 * bpp;
    const uint32_t rows = (4u << 20) / rowBytes;
    Bytes a(rowBytes), b(rowBytes);
    uint32_t seed = 1;
    for (auto& v : a) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    for (auto& v : b) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    const double t = Best(kRuns, [&] {
        for (uint32_t y = 0; y < rows; ++y) {
            form(filterType, a.data(), b.data(), rowBytes, bpp);
            a.swap(b);
        }
    });
    return t * 1e9 / (double(rowBytes) * rows);
}

// Peak memory of one decode of the large RGBA image, in a process that has not decoded it before.
void ReportMemory(const Bytes& file) {
    const PROCESS_MEMORY_COUNTERS before = Memory();
    uint64_t pixelMemory = 0;
    {
        TVsPngImage image;
        TBytesStream stream(file);
        image.LoadFromStream(stream);
        const TChunkIHDR& h = image.Header();
        pixelMemory = uint64_t(h.BytesPerRow) * h.Height() + h.ImageAlpha.size() + h.ExtraImageData.size();
    }
    const PROCESS_MEMORY_COUNTERS after = Memory();
    std::printf("memory of one 4096x4096 RGBA decode: peak working set %.1f MiB above the state before, "
                "pagefile %.1f MiB (pixel memory %.1f MiB)\n",
                MiB(after.PeakWorkingSetSize - before.WorkingSetSize),
                MiB(after.PeakPagefileUsage - before.PagefileUsage), MiB(pixelMemory));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_png_decode PNGSUITE-FOLDER [rgba|rgb|palette|corpus|corpus-picture|unfilter]\n");
        return 2;
    }
    // One part alone when it is named, for profiling.
    const std::wstring only = argc > 2 ? argv[2] : L"";
    auto runs = [&](const wchar_t* part) { return only.empty() || only == part; };
    return RunBench([&] {
        InitializeImagesLibrary();
        // Made once for both reports: making it takes seconds.
        if (runs(L"rgba")) {
            const Made rgba = MakePng(4096, 4096, 6);
            if (only.empty()) ReportMemory(rgba.file);
            ReportLarge("RGBA 8-bit", rgba, 4096, 4096, 6);
        }
        if (runs(L"rgb")) ReportLarge("RGB 8-bit", MakePng(2048, 2048, 2), 2048, 2048, 2);
        if (runs(L"palette")) ReportLarge("palette 8-bit", MakePng(2048, 2048, 3), 2048, 2048, 3);
        if (runs(L"corpus")) ReportCorpus(argv[1], false);
        if (only == L"corpus-picture") ReportCorpus(argv[1], true);
        if (runs(L"unfilter")) {
            std::printf("unfilter alone, ns a byte, chosen form (byte-wise form) for sub / up / average / paeth:\n");
            for (uint32_t bpp : {1u, 2u, 3u, 4u, 6u, 8u}) {
                std::printf("  %u bytes a pixel:", bpp);
                for (uint8_t type = 1; type <= 4; ++type)
                    std::printf(" %.3f (%.3f)", UnfilterNsPerByte(PngUnfilterRow, type, bpp),
                                UnfilterNsPerByte(PngUnfilterRowPlain, type, bpp));
                std::printf("\n");
            }
        }
        FinalizeImagesLibrary();
    });
}
