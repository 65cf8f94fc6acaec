// Every form of the drawing and conversion loops against the formulas written out plainly.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <random>
#include <vector>

#include "images/png/uVsPngImageData.h"
#include "images/png/uVsPngRowKernels.h"

namespace {

using Convert = void (*)(const uint8_t*, const uint8_t*, uint32_t*, uint32_t);
using Blend = void (*)(uint8_t*, const uint32_t*, uint32_t);

// A conversion routine with its name for failure messages and a check that tells whether it can
// run here. The loops skip a form whose check is false, since calling it would execute
// instructions the processor lacks.
struct ConvertForm {
    const char* name;
    Convert convert;
    bool (*available)();
};
struct BlendForm {
    const char* name;
    Blend blend;
    bool (*available)();
};

bool Always() { return true; }
bool Sse2() { return HasSse2(); }
bool Ssse3() { return HasSsse3(); }

const ConvertForm kConverts[] = {{"plain", PngBgrAlphaToBgraPlain, Always},
                                 {"SSE2", PngBgrAlphaToBgraSse2, Sse2},
                                 {"SSSE3", PngBgrAlphaToBgraSsse3, Ssse3},
                                 {"chosen", PngBgrAlphaToBgra, Always}};
const BlendForm kBlends[] = {
    {"plain", PngBlendRowPlain, Always}, {"SSE2", PngBlendRowSse2, Sse2}, {"chosen", PngBlendRow, Always}};

// Bytes that end where a page no one may touch begins, so that a read past them faults.
class GuardedBytes {
public:
    // The size is rounded up to whole pages and one guard page is added. 120 bytes take (120 +
    // 4095) / 4096 + 1 = 2 pages, and the data starts at base_ + 4096 - 120 = base_ + 3976. Size 0
    // gives the guard page alone, so reading even one byte for an empty row faults.
    explicit GuardedBytes(size_t size) : size_(size) {
        const size_t pages = (size + 4095) / 4096 + 1;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, pages * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + (pages - 1) * 4096, 4096, PAGE_NOACCESS, &old);
        // Pushing the data against the guard page leaves its start at whatever alignment the size
        // gives, so the kernels also meet unaligned rows.
        data_ = base_ + (pages - 1) * 4096 - size;
    }
    ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    uint8_t* Data() { return data_; }

private:
    size_t size_;
    uint8_t* base_;
    uint8_t* data_;
};

// Every row length up to well past the SIMD steps, and a long one; rows end at a guard page.
TEST(PngRowKernels, ConversionGivesAlphaAboveTheStoredBytesAndReadsNoFurther) {
    std::mt19937 rng(7);
    std::vector<uint32_t> counts;
    for (uint32_t n = 0; n <= 40; ++n) counts.push_back(n);
    counts.push_back(1021);
    for (const ConvertForm& form : kConverts) {
        if (!form.available()) continue;
        for (uint32_t n : counts) {
            GuardedBytes bgr(size_t(n) * 3), alpha(n);
            for (uint32_t i = 0; i < 3 * n; ++i) bgr.Data()[i] = uint8_t(rng());
            for (uint32_t i = 0; i < n; ++i) alpha.Data()[i] = uint8_t(rng());
            // One extra word holds a marker, so that a write past the row shows up after the call.
            std::vector<uint32_t> out(n + 1, 0xDEADBEEF);
            form.convert(bgr.Data(), alpha.Data(), out.data(), n);
            for (uint32_t x = 0; x < n; ++x) {
                const uint8_t* p = bgr.Data() + 3 * x;
                // Alpha takes the top byte and the colours stay as stored, not multiplied by it:
                // bytes 10 20 30 with alpha 80 (hex) give 0x80302010.
                const uint32_t want = uint32_t(alpha.Data()[x]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                ASSERT_EQ(out[x], want) << form.name << ", " << n << " pixels, pixel " << x;
            }
            ASSERT_EQ(out[n], 0xDEADBEEFu) << form.name << " wrote past " << n << " pixels";
        }
    }
}

// Adding 127 before the division rounds to the nearest value; 255 is odd, so there are no ties.
// For a = 128, s = 100, t = 51 the sum is 6477 + 12800 + 127 = 19404, which gives 76, where
// truncation would give 75.
uint8_t Channel(uint32_t a, uint32_t s, uint32_t t) { return uint8_t(((255 - a) * t + a * s + 127) / 255); }
// The target's remaining transparency is scaled by the source's: a = 0 leaves t, a = 255 gives
// 255, and a = 128 over t = 0 gives 255 - 32512 / 255 = 255 - 127 = 128.
uint8_t Fourth(uint32_t a, uint32_t t) { return uint8_t(255 - ((255 - t) * (255 - a) + 127) / 255); }

// Every alpha over every pair of source and target values, in every channel and the fourth byte.
TEST(PngRowKernels, BlendIsTheFormulaForEveryAlphaSourceAndTarget) {
    std::vector<uint32_t> source(256);
    std::vector<uint8_t> target(256 * 4), start(256 * 4);
    for (const BlendForm& form : kBlends) {
        if (!form.available()) continue;
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t s = 0; s < 256; ++s) {
                for (uint32_t t = 0; t < 256; ++t) {
                    // The mappings differ by channel, so mixed-up channels fail, yet each is
                    // one-to-one over 256 values (7 is odd, so t * 7 is too). Every source value
                    // therefore meets every target value in each colour channel.
                    source[t] = a << 24 | s << 16 | (255 - s) << 8 | (s ^ 0x5A);
                    start[4 * t] = uint8_t(255 - t), start[4 * t + 1] = uint8_t(t * 7), start[4 * t + 2] = uint8_t(t),
                              start[4 * t + 3] = uint8_t(t ^ a);
                }
                target = start;
                form.blend(target.data(), source.data(), 256);
                for (uint32_t t = 0; t < 256; ++t) {
                    const uint8_t* was = &start[4 * t];
                    const uint8_t want[4] = {Channel(a, s ^ 0x5A, was[0]), Channel(a, 255 - s, was[1]),
                                             Channel(a, s, was[2]), Fourth(a, was[3])};
                    if (std::memcmp(&target[4 * t], want, 4) != 0)
                        FAIL() << form.name << ": alpha " << a << ", source " << s << ", target " << t;
                }
            }
        }
    }
}

// Rows of every length up to past two SIMD steps: the tail pixels blend too, nothing beyond them.
TEST(PngRowKernels, BlendCoversExactlyTheRow) {
    std::mt19937 rng(8);
    for (const BlendForm& form : kBlends) {
        if (!form.available()) continue;
        for (uint32_t n = 0; n <= 11; ++n) {
            std::vector<uint32_t> source(n);
            std::vector<uint8_t> target(4 * n + 4, 0x33);
            // Alpha is fixed at 128, so both source and target count in the result.
            for (uint32_t& v : source) v = 0x80000000u | (rng() & 0xFFFFFF);
            const std::vector<uint8_t> before = target;
            form.blend(target.data(), source.data(), n);
            for (uint32_t x = 0; x < n; ++x)
                ASSERT_EQ(target[4 * x + 2], Channel(128, (source[x] >> 16) & 255, 0x33)) << form.name << ", " << n;
            for (uint32_t i = 4 * n; i < 4 * n + 4; ++i) ASSERT_EQ(target[i], before[i]) << form.name << ", " << n;
        }
    }
}

}  // namespace
