#include "images/png/uVsPngRowKernels.h"

#include <emmintrin.h>
#include <tmmintrin.h>
#include <windows.h>

#include <cstring>

void PngBgrAlphaToBgraPlain(const uint8_t* Bgr, const uint8_t* Alpha, uint32_t* Out, uint32_t Count) {
    for (uint32_t x = 0; x < Count; ++x, Bgr += 3)
        Out[x] = uint32_t(Alpha[x]) << 24 | uint32_t(Bgr[2]) << 16 | uint32_t(Bgr[1]) << 8 | Bgr[0];
}

// Sixteen alpha bytes in the top bytes of four times four 32-bit lanes: unpacked twice below zeros.
__attribute__((target("sse2"))) inline void SpreadAlpha(const uint8_t* Alpha, __m128i Out[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Alpha));
    const __m128i low = _mm_unpacklo_epi8(zero, alpha), high = _mm_unpackhi_epi8(zero, alpha);
    Out[0] = _mm_unpacklo_epi16(zero, low), Out[1] = _mm_unpackhi_epi16(zero, low);
    Out[2] = _mm_unpacklo_epi16(zero, high), Out[3] = _mm_unpackhi_epi16(zero, high);
}

// Two 8-byte reads, at the first and the third of four pixels, put two pixels in the low six
// bytes of each 64-bit half; the second pixel of each half moves up one byte.
__attribute__((target("sse2"))) inline __m128i FourColors(const uint8_t* p) {
    const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i second = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
    const __m128i pixels = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 6)));
    return _mm_or_si128(_mm_and_si128(pixels, first), _mm_and_si128(_mm_slli_epi64(pixels, 8), second));
}

// Sixteen pixels a step.
__attribute__((target("sse2"))) void PngBgrAlphaToBgraSse2(const uint8_t* Bgr, const uint8_t* Alpha, uint32_t* Out,
                                                           uint32_t Count) {
    uint32_t x = 0;
    // A step's last read ends 14 bytes after its thirteenth pixel: inside the row while 17 pixels remain.
    for (; x + 17 <= Count; x += 16) {
        __m128i alpha[4];
        SpreadAlpha(Alpha + x, alpha);
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + x) + k,
                             _mm_or_si128(FourColors(Bgr + size_t(x + 4 * k) * 3), alpha[k]));
    }
    PngBgrAlphaToBgraPlain(Bgr + size_t(x) * 3, Alpha + x, Out + x, Count - x);
}

bool HasSse2() noexcept {
    static const bool has = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;
    return has;
}

bool HasSsse3() noexcept {
    static const bool has = IsProcessorFeaturePresent(PF_SSSE3_INSTRUCTIONS_AVAILABLE) != FALSE;
    return has;
}

// One byte shuffle spreads four pixels' twelve bytes over four 32-bit lanes, their top bytes zero.
__attribute__((target("ssse3"))) void PngBgrAlphaToBgraSsse3(const uint8_t* Bgr, const uint8_t* Alpha, uint32_t* Out,
                                                             uint32_t Count) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    uint32_t x = 0;
    // A step's last read ends 16 bytes after its thirteenth pixel: inside the row while 18 pixels remain.
    for (; x + 18 <= Count; x += 16) {
        __m128i alpha[4];
        SpreadAlpha(Alpha + x, alpha);
        for (int k = 0; k < 4; ++k) {
            const __m128i colors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bgr + size_t(x + 4 * k) * 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + x) + k,
                             _mm_or_si128(_mm_shuffle_epi8(colors, spread), alpha[k]));
        }
    }
    PngBgrAlphaToBgraPlain(Bgr + size_t(x) * 3, Alpha + x, Out + x, Count - x);
}

void PngBgrAlphaToBgra(const uint8_t* Bgr, const uint8_t* Alpha, uint32_t* Out, uint32_t Count) {
    if (HasSsse3()) return PngBgrAlphaToBgraSsse3(Bgr, Alpha, Out, Count);
    if (HasSse2()) return PngBgrAlphaToBgraSse2(Bgr, Alpha, Out, Count);
    PngBgrAlphaToBgraPlain(Bgr, Alpha, Out, Count);
}

void PngBlendRowPlain(uint8_t* Target, const uint32_t* Source, uint32_t Count) {
    for (uint32_t x = 0; x < Count; ++x, Target += 4) {
        const uint32_t s = Source[x], a = s >> 24, na = 255 - a;
        if (a == 0) continue;
        Target[0] = uint8_t((na * Target[0] + a * (s & 255) + 127) / 255);
        Target[1] = uint8_t((na * Target[1] + a * ((s >> 8) & 255) + 127) / 255);
        Target[2] = uint8_t((na * Target[2] + a * ((s >> 16) & 255) + 127) / 255);
        Target[3] = uint8_t(255 - ((255 - Target[3]) * na + 127) / 255);
    }
}

namespace {

// Two pixels in 16-bit lanes. The fourth byte is the channel formula with a source of 255:
// ((255 - a) t + 255 a + 127) div 255 = 255 - ((255 - t)(255 - a) + 127) div 255. The sums stay
// below 65153, and v div 255 is exactly the high half of v x 0x8081 shifted right by 7.
__attribute__((target("sse2"))) inline __m128i BlendTwo(__m128i target, __m128i source) {
    const __m128i opaque = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(127);
    const __m128i by255 = _mm_set1_epi16(short(0x8081));
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    const __m128i s = _mm_or_si128(source, opaque);
    const __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), target), _mm_mullo_epi16(a, s)), half);
    return _mm_srli_epi16(_mm_mulhi_epu16(v, by255), 7);
}

}  // namespace

__attribute__((target("sse2"))) void PngBlendRowSse2(uint8_t* Target, const uint32_t* Source, uint32_t Count) {
    const __m128i zero = _mm_setzero_si128();
    uint32_t x = 0;
    for (; x + 4 <= Count; x += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Target + size_t(x) * 4));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + x));
        const __m128i low = BlendTwo(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(s, zero));
        const __m128i high = BlendTwo(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(s, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + size_t(x) * 4), _mm_packus_epi16(low, high));
    }
    PngBlendRowPlain(Target + size_t(x) * 4, Source + x, Count - x);
}

void PngBlendRow(uint8_t* Target, const uint32_t* Source, uint32_t Count) {
    if (HasSse2()) return PngBlendRowSse2(Target, Source, Count);
    PngBlendRowPlain(Target, Source, Count);
}

namespace {

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// 8-bit RGBA rows without gamma, RGBA in, BGR and alpha out; with SSE2 four pixels per step.
void PngSplitRgbaRowPlain(const uint8_t* src, uint8_t* bgr, uint8_t* alpha, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k, src += 4, bgr += 3) {
        bgr[0] = src[2], bgr[1] = src[1], bgr[2] = src[0];
        alpha[k] = src[3];
    }
}

__attribute__((target("sse2"))) void PngSplitRgbaRowSse2(const uint8_t* src, uint8_t* bgr, uint8_t* alpha,
                                                         uint32_t count) {
    const __m128i green = _mm_set1_epi32(0x0000FF00), low = _mm_set1_epi32(0x000000FF);
    const __m128i firstOfPair = _mm_set_epi32(0, -1, 0, -1), firstHalf = _mm_set_epi32(0, 0, -1, -1);
    uint32_t k = 0;
    for (; k + 4 <= count; k += 4, src += 16, bgr += 12, alpha += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        // Each lane R G B A becomes B G R 0.
        const __m128i q = _mm_or_si128(_mm_or_si128(_mm_and_si128(p, green), _mm_and_si128(_mm_srli_epi32(p, 16), low)),
                                       _mm_slli_epi32(_mm_and_si128(p, low), 16));
        // Close the gaps: 3 + 3 bytes in each half, then the upper half moved down against the lower.
        const __m128i pairs = _mm_or_si128(_mm_and_si128(q, firstOfPair), _mm_srli_epi64(_mm_andnot_si128(firstOfPair, q), 8));
        const __m128i packed = _mm_or_si128(_mm_and_si128(pairs, firstHalf), _mm_srli_si128(_mm_andnot_si128(firstHalf, pairs), 2));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bgr), packed);
        Store32(bgr + 8, uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8))));
        const __m128i a = _mm_srli_epi32(p, 24);
        Store32(alpha, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(a, a), a))));
    }
    PngSplitRgbaRowPlain(src, bgr, alpha, count - k);
}

void PngSplitRgbaRow(const uint8_t* src, uint8_t* bgr, uint8_t* alpha, uint32_t count) {
    if (HasSse2()) return PngSplitRgbaRowSse2(src, bgr, alpha, count);
    PngSplitRgbaRowPlain(src, bgr, alpha, count);
}

// 8-bit RGB rows without gamma, RGB in, BGR out; with SSSE3 five pixels per shuffle. Each step
// writes a sixteenth byte that the next step writes again.
void PngSwapRgbRowPlain(const uint8_t* src, uint8_t* bgr, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k, src += 3, bgr += 3) bgr[0] = src[2], bgr[1] = src[1], bgr[2] = src[0];
}

__attribute__((target("ssse3"))) void PngSwapRgbRowSsse3(const uint8_t* src, uint8_t* bgr, uint32_t count) {
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    uint32_t k = 0;
    for (; 3 * k + 16 <= 3 * count; k += 5, src += 15, bgr += 15)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), swap));
    PngSwapRgbRowPlain(src, bgr, count - k);
}

void PngSwapRgbRow(const uint8_t* src, uint8_t* bgr, uint32_t count) {
    if (HasSsse3()) return PngSwapRgbRowSsse3(src, bgr, count);
    PngSwapRgbRowPlain(src, bgr, count);
}
