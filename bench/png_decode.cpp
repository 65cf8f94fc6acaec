// Decode of a large RGBA PNG against the bare inflate of the same image data, in one process,
// with the process's peak memory set against the pixel memory the picture needs.
#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/BenchClock.h"
#include "images/uVsPngChunks.h"
#include "images/uVsPngImageData.h"
#include "platform/rtl/Classes.h"

namespace {

constexpr uint32_t kWidth = 4096, kHeight = 4096;
constexpr int kRuns = 5;

// A read-only stream over the file built in memory, so that the file is held once.
class TBytesStream : public rtl::TCustomMemoryStream {
public:
    TBytesStream(const void* data, int64_t size) { SetPointer(data, size); }
};

// Where the file goes: into bytes, or, without them, only counted.
struct Sink {
    std::vector<uint8_t>* bytes = nullptr;
    size_t size = 0;
    void Put(const uint8_t* data, size_t n) {
        if (bytes) bytes->insert(bytes->end(), data, data + n);
        size += n;
    }
    void PutBE32(uint32_t v) {
        const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        Put(b, 4);
    }
};

void PutChunk(Sink& out, const char* type, const uint8_t* data, uint32_t size) {
    out.PutBE32(size);
    out.Put(reinterpret_cast<const uint8_t*>(type), 4);
    out.Put(data, size);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, data, size);  // zlib answers 0 for a null buffer
    out.PutBE32(uint32_t(crc));
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// A photograph-like picture: smooth gradients with noise, alpha mostly opaque with soft edges.
// Each row takes the filter with the smallest sum of absolute differences, as common encoders do,
// so all five filters occur. Rows are deflated one by one: no full raw image is ever held.
// Run once to count the file's size and once into a buffer of exactly that size, so that building
// the file does not raise the peak memory beyond the file itself.
void MakePng(Sink& file, uint32_t filterCounts[5]) {
    const uint32_t rowBytes = kWidth * 4;
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    file.Put(signature, 8);
    uint8_t ihdr[13] = {};
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = uint8_t(kWidth >> (24 - 8 * i));
        ihdr[4 + i] = uint8_t(kHeight >> (24 - 8 * i));
    }
    ihdr[8] = 8;
    ihdr[9] = 6;
    PutChunk(file, "IHDR", ihdr, 13);

    z_stream zs{};
    if (deflateInit(&zs, 6) != Z_OK) throw std::runtime_error("deflateInit");
    std::vector<uint8_t> out(1 << 16);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    auto flushIdat = [&] {
        PutChunk(file, "IDAT", out.data(), uint32_t(out.size() - zs.avail_out));
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
    };
    std::vector<uint8_t> prior(rowBytes, 0), row(rowBytes), filtered[5];
    for (auto& f : filtered) f.resize(rowBytes + 1);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) & 7) - 3;
            uint8_t* p = &row[x * 4];
            p[0] = uint8_t(std::clamp(int(x * 255 / kWidth) + noise, 0, 255));
            p[1] = uint8_t(std::clamp(int(y * 255 / kHeight) + noise, 0, 255));
            p[2] = uint8_t(std::clamp(int(((x ^ y) >> 4) & 0xFF) + noise, 0, 255));
            const uint32_t edge = std::min(std::min(x, kWidth - 1 - x), std::min(y, kHeight - 1 - y));
            p[3] = edge >= 64 ? 255 : uint8_t(edge * 4);
        }
        int best = 0;
        uint64_t bestSum = UINT64_MAX;
        for (int f = 0; f < 5; ++f) {
            uint64_t sum = 0;
            filtered[f][0] = uint8_t(f);
            for (uint32_t i = 0; i < rowBytes; ++i) {
                const int a = i >= 4 ? row[i - 4] : 0, b = prior[i], c = i >= 4 ? prior[i - 4] : 0;
                const int pred = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? Paeth(a, b, c) : 0;
                const uint8_t v = uint8_t(row[i] - pred);
                filtered[f][i + 1] = v;
                sum += v < 128 ? v : 256 - v;
            }
            if (sum < bestSum) bestSum = sum, best = f;
        }
        ++filterCounts[best];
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
}

// Inflates every IDAT chunk's data of the file in turn, into one reused 64 KiB buffer, or, with
// whole set, into one new buffer of the full inflated size (which pays for first touching that
// much fresh memory, as the decoder does for its pixel memory); gives the bytes produced.
uint64_t BareInflate(const std::vector<uint8_t>& file, bool whole) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw std::runtime_error("inflateInit");
    std::unique_ptr<uint8_t[]> big(whole ? new uint8_t[size_t(kWidth) * 4 * kHeight + kHeight] : nullptr);
    std::vector<uint8_t> out(1 << 16);
    uint64_t total = 0;
    int r = Z_OK;
    for (size_t at = 8; at + 12 <= file.size() && r != Z_STREAM_END;) {
        const uint32_t len = (uint32_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
            zs.next_in = const_cast<Bytef*>(&file[at + 8]);
            zs.avail_in = len;
            while (zs.avail_in > 0 && r != Z_STREAM_END) {
                zs.next_out = whole ? big.get() + total : out.data();
                zs.avail_out = uInt(out.size());
                r = inflate(&zs, Z_NO_FLUSH);
                if (r != Z_OK && r != Z_STREAM_END) throw std::runtime_error("inflate");
                total += out.size() - zs.avail_out;
            }
        }
        at += 12 + len;
    }
    inflateEnd(&zs);
    return total;
}

PROCESS_MEMORY_COUNTERS Memory() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof(pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    return pmc;
}

// The unfilter loop on its own, over as many rows as the image has.
double TimeUnfilter(uint8_t filterType) {
    const uint32_t rowBytes = kWidth * 4;
    std::vector<uint8_t> a(rowBytes), b(rowBytes);
    uint32_t seed = 1;
    for (auto& v : a) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    const double t0 = Now();
    for (uint32_t y = 0; y < kHeight; ++y) {
        PngUnfilterRow(filterType, a.data(), b.data(), rowBytes, 4);
        a.swap(b);
    }
    return Now() - t0;
}

double MiB(uint64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

}  // namespace

int wmain() {
    try {
        InitializePngChunkRegistry();
        uint32_t filterCounts[5] = {};
        Sink counter;
        MakePng(counter, filterCounts);
        std::fill(filterCounts, filterCounts + 5, 0u);
        std::vector<uint8_t> file;
        file.reserve(counter.size);
        Sink writer{&file};
        MakePng(writer, filterCounts);
        const PROCESS_MEMORY_COUNTERS before = Memory();
        std::printf("image: %ux%u RGBA 8-bit, file %.1f MiB, row filters none/sub/up/average/paeth %u/%u/%u/%u/%u\n",
                    kWidth, kHeight, MiB(file.size()), filterCounts[0], filterCounts[1], filterCounts[2],
                    filterCounts[3], filterCounts[4]);

        // One decode first, so that the peak read after it belongs to decoding alone.
        uint64_t pixelMemory = 0;
        {
            TVsPngChunkOwner owner;
            TBytesStream stream(file.data(), int64_t(file.size()));
            owner.LoadChunksFromStream(stream);
            const TChunkIHDR& h = owner.Header();
            pixelMemory = uint64_t(h.BytesPerRow) * h.Height() + h.ImageAlpha.size() + h.ExtraImageData.size();
        }
        const PROCESS_MEMORY_COUNTERS after = Memory();

        double inflateBest = 1e9, inflateWholeBest = 1e9, decodeBest = 1e9;
        uint64_t inflated = 0;
        for (int run = 0; run < kRuns; ++run) {
            double t0 = Now();
            inflated = BareInflate(file, false);
            inflateBest = std::min(inflateBest, Now() - t0);
            t0 = Now();
            BareInflate(file, true);
            inflateWholeBest = std::min(inflateWholeBest, Now() - t0);

            TVsPngChunkOwner owner;
            TBytesStream stream(file.data(), int64_t(file.size()));
            t0 = Now();
            owner.LoadChunksFromStream(stream);
            decodeBest = std::min(decodeBest, Now() - t0);
        }
        std::printf("unfilter alone over the image's rows, ms: sub %.1f, up %.1f, average %.1f, paeth %.1f\n",
                    TimeUnfilter(1) * 1000, TimeUnfilter(2) * 1000, TimeUnfilter(3) * 1000, TimeUnfilter(4) * 1000);

        std::printf("bare inflate: %.1f ms (%.1f MiB out), best of %d\n", inflateBest * 1000, MiB(inflated), kRuns);
        std::printf("bare inflate into one fresh buffer of that size: %.1f ms, best of %d\n", inflateWholeBest * 1000,
                    kRuns);
        std::printf("decode:       %.1f ms, best of %d\n", decodeBest * 1000, kRuns);
        std::printf("ratio decode / inflate: %.3f (target at most 1.25)\n", decodeBest / inflateBest);
        std::printf("ratio decode / inflate into a fresh buffer: %.3f\n", decodeBest / inflateWholeBest);
        std::printf("pixel memory: %.1f MiB (24-bit section and alpha plane)\n", MiB(pixelMemory));
        std::printf("before decoding: working set %.1f MiB, pagefile %.1f MiB\n", MiB(before.WorkingSetSize),
                    MiB(before.PagefileUsage));
        std::printf("peak after one decode: working set %.1f MiB, pagefile %.1f MiB\n", MiB(after.PeakWorkingSetSize),
                    MiB(after.PeakPagefileUsage));
        std::printf("peak above the state before decoding: working set %.1f MiB, pagefile %.1f MiB "
                    "(pixel memory %.1f MiB)\n",
                    MiB(after.PeakWorkingSetSize - before.WorkingSetSize),
                    MiB(after.PeakPagefileUsage - before.PagefileUsage), MiB(pixelMemory));
        FinalizePngChunkRegistry();
        return 0;
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "failed: %s: %s\n", e.ClassName().c_str(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    return 1;
}
