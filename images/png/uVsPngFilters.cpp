// The PNG row filters: undoing them while decoding, applying them and choosing one while encoding.
#include "images/png/uVsPngFilters.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "images/png/uVsPngRowKernels.h"

namespace {

inline int PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// The same choice without branches: on noisy rows a branch per byte is mispredicted half the time.
inline int PaethBranchless(int a, int b, int c) {
    auto absolute = [](int v) { return (v ^ (v >> 31)) - (v >> 31); };
    const int pa = absolute(b - c), pb = absolute(a - c), pc = absolute(a + b - 2 * c);
    const int useB = -int(pb <= pc);
    const int t = (b & useB) | (c & ~useB), pm = (pb & useB) | (pc & ~useB);
    const int useA = -int(pa <= pm);
    return (a & useA) | (t & ~useA);
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
// Four byte-wise sums in one 32-bit word.
inline uint32_t AddBytes(uint32_t x, uint32_t y) {
    return ((x & 0x7F7F7F7Fu) + (y & 0x7F7F7F7Fu)) ^ ((x ^ y) & 0x80808080u);
}

// The byte distance is a constant here, so each pixel's channels form independent chains the
// compiler can interleave; the generic form below serves the rest.
template <uint32_t Bpp>
void UnfilterFixed(uint8_t FilterType, uint8_t* row, const uint8_t* prior, uint32_t n) {
    if (n < Bpp) return;
    uint32_t i = 0;
    switch (FilterType) {
        case 1:
            if constexpr (Bpp == 4) {
                for (i = 4; i + 4 <= n; i += 4) Store32(row + i, AddBytes(Load32(row + i), Load32(row + i - 4)));
            } else {
                for (i = Bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - Bpp]);
            }
            break;
        case 2:
            for (; i + 4 <= n; i += 4) Store32(row + i, AddBytes(Load32(row + i), Load32(prior + i)));
            for (; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
            break;
        case 3:
            for (uint32_t k = 0; k < Bpp; ++k) row[k] = uint8_t(row[k] + (prior[k] >> 1));
            for (i = Bpp; i + Bpp <= n; i += Bpp)
                for (uint32_t k = 0; k < Bpp; ++k)
                    row[i + k] = uint8_t(row[i + k] + ((row[i + k - Bpp] + prior[i + k]) >> 1));
            break;
        case 4:
            for (uint32_t k = 0; k < Bpp; ++k) row[k] = uint8_t(row[k] + prior[k]);
            for (i = Bpp; i + Bpp <= n; i += Bpp)
                for (uint32_t k = 0; k < Bpp; ++k)
                    row[i + k] = uint8_t(row[i + k] + PaethBranchless(row[i + k - Bpp], prior[i + k], prior[i + k - Bpp]));
            break;
        default: break;
    }
}


inline uint32_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// One pixel of Bpp bytes in the low bytes of a register. Whole reads and writes take Wide bytes
// (4 or 8), so for 2, 3 and 6 bytes a pixel they reach into the next pixel; the exact forms, for
// the last pixels of a row, touch no byte beyond the pixel.
template <uint32_t Bpp>
struct PixelIo {
    static constexpr uint32_t Wide = Bpp <= 4 ? 4 : 8;

    __attribute__((target("sse2"))) static __m128i LoadWide(const uint8_t* p) {
        if constexpr (Wide == 4)
            return _mm_cvtsi32_si128(int(Load32(p)));
        else
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
    __attribute__((target("sse2"))) static void StoreWide(uint8_t* p, __m128i v) {
        if constexpr (Wide == 4)
            Store32(p, uint32_t(_mm_cvtsi128_si32(v)));
        else
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    }
    __attribute__((target("sse2"))) static __m128i LoadExact(const uint8_t* p) {
        if constexpr (Bpp == 2) return _mm_cvtsi32_si128(int(Load16(p)));
        if constexpr (Bpp == 3) return _mm_cvtsi32_si128(int(Load16(p) | uint32_t(p[2]) << 16));
        if constexpr (Bpp == 6) return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(Load32(p))), _mm_cvtsi32_si128(int(Load16(p + 4))));
        return LoadWide(p);
    }
    __attribute__((target("sse2"))) static void StoreExact(uint8_t* p, __m128i v) {
        const uint32_t low = uint32_t(_mm_cvtsi128_si32(v));
        if constexpr (Bpp == 2 || Bpp == 3) {
            const uint16_t half = uint16_t(low);
            std::memcpy(p, &half, 2);
            if constexpr (Bpp == 3) p[2] = uint8_t(low >> 16);
        } else if constexpr (Bpp == 6) {
            Store32(p, low);
            const uint16_t high = uint16_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 4)));
            std::memcpy(p + 4, &high, 2);
        } else {
            StoreWide(p, v);
        }
    }
};

__attribute__((target("sse2"))) inline __m128i Absolute16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}
__attribute__((target("sse2"))) inline __m128i Select(__m128i mask, __m128i t, __m128i e) {
    return _mm_or_si128(_mm_and_si128(mask, t), _mm_andnot_si128(mask, e));
}

// Sub, Average and Paeth carry a dependency from pixel to pixel, so they run one pixel at a time,
// all of its bytes in one register. Predict gives the predictor bytes from a (the pixel to the
// left, already unfiltered), b (above) and c (above left); bytes past the pixel are don't-cares.
// The raw bytes of the next pixel are read before this pixel is written: a read that overlapped an
// earlier, wider write would wait for it. What a wide write puts past the pixel is overwritten by
// the next pixel's own write.
template <uint32_t Bpp, class Predict>
__attribute__((target("sse2"))) inline void UnfilterPixels(uint8_t* row, const uint8_t* prior, uint32_t n,
                                                           Predict predict) {
    using Io = PixelIo<Bpp>;
    constexpr uint32_t W = Io::Wide;
    if (n < Bpp) return;
    __m128i a = _mm_setzero_si128(), c = a;
    __m128i x = W <= n ? Io::LoadWide(row) : Io::LoadExact(row);
    uint32_t i = 0;
    for (; i + Bpp + W <= n; i += Bpp) {
        const __m128i next = Io::LoadWide(row + i + Bpp);
        const __m128i b = Io::LoadWide(prior + i);
        a = _mm_add_epi8(x, predict(a, b, c));
        Io::StoreWide(row + i, a);
        c = b;
        x = next;
    }
    for (; i + Bpp <= n; i += Bpp) {
        const __m128i b = Io::LoadExact(prior + i);
        a = _mm_add_epi8(x, predict(a, b, c));
        Io::StoreExact(row + i, a);
        c = b;
        if (i + 2 * Bpp <= n) x = Io::LoadExact(row + i + Bpp);
    }
}

struct SubPredictor {
    __attribute__((target("sse2"))) __m128i operator()(__m128i a, __m128i, __m128i) const { return a; }
};

struct AveragePredictor {
    __attribute__((target("sse2"))) __m128i operator()(__m128i a, __m128i b, __m128i) const {
        // pavgb rounds up; taking off the low bit where a and b differ in it gives the floor.
        return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
    }
};

// In 16-bit lanes, so that the distances cannot overflow; ties go to a, then b, then c.
struct PaethPredictorSse2 {
    __attribute__((target("sse2"))) __m128i operator()(__m128i a8, __m128i b8, __m128i c8) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_unpacklo_epi8(a8, zero), b = _mm_unpacklo_epi8(b8, zero), c = _mm_unpacklo_epi8(c8, zero);
        const __m128i da = _mm_sub_epi16(b, c), db = _mm_sub_epi16(a, c);
        const __m128i pa = Absolute16(da), pb = Absolute16(db), pc = Absolute16(_mm_add_epi16(da, db));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i predictor = Select(_mm_cmpeq_epi16(pa, smallest), a, Select(_mm_cmpeq_epi16(pb, smallest), b, c));
        return _mm_packus_epi16(predictor, predictor);
    }
};

template <uint32_t Bpp>
__attribute__((target("sse2"))) bool UnfilterSse2(uint8_t FilterType, uint8_t* row, const uint8_t* prior, uint32_t n) {
    switch (FilterType) {
        case 1: UnfilterPixels<Bpp>(row, prior, n, SubPredictor{}); return true;
        case 3: UnfilterPixels<Bpp>(row, prior, n, AveragePredictor{}); return true;
        case 4: UnfilterPixels<Bpp>(row, prior, n, PaethPredictorSse2{}); return true;
        default: return false;
    }
}

void UnfilterGeneric(uint8_t FilterType, uint8_t* row, const uint8_t* prior, uint32_t n, uint32_t bpp) {
    switch (FilterType) {
        case 1:
            for (uint32_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
            break;
        case 2:
            for (uint32_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
            break;
        case 3:
            for (uint32_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
            for (uint32_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prior[i]) >> 1));
            break;
        case 4:
            for (uint32_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + prior[i]);
            for (uint32_t i = bpp; i < n; ++i)
                row[i] = uint8_t(row[i] + PaethPredictor(row[i - bpp], prior[i], prior[i - bpp]));
            break;
        default: break;
    }
}

}  // namespace

void PngUnfilterRowPlain(uint8_t FilterType, uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp) {
    // Rows of whole pixels take the fixed forms; a row shorter than one pixel cannot occur for
    // the kinds with a routine but is handled by the generic form all the same.
    const uint32_t bpp = std::min(Bpp, RowBytes);
    if (bpp == 0) return;
    if (RowBytes % bpp == 0) {
        switch (bpp) {
            case 1: return UnfilterFixed<1>(FilterType, Row, Prior, RowBytes);
            case 2: return UnfilterFixed<2>(FilterType, Row, Prior, RowBytes);
            case 3: return UnfilterFixed<3>(FilterType, Row, Prior, RowBytes);
            case 4: return UnfilterFixed<4>(FilterType, Row, Prior, RowBytes);
            case 6: return UnfilterFixed<6>(FilterType, Row, Prior, RowBytes);
            case 8: return UnfilterFixed<8>(FilterType, Row, Prior, RowBytes);
            default: break;
        }
    }
    UnfilterGeneric(FilterType, Row, Prior, RowBytes, bpp);
}

void PngUnfilterRowSse2(uint8_t FilterType, uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp) {
    const uint32_t bpp = std::min(Bpp, RowBytes);
    // Up has no chain, and one byte a pixel leaves nothing to do side by side: the plain forms are
    // as fast there.
    if (bpp > 1 && RowBytes % bpp == 0 && FilterType != 2) {
        bool done = false;
        switch (bpp) {
            case 2: done = UnfilterSse2<2>(FilterType, Row, Prior, RowBytes); break;
            case 3: done = UnfilterSse2<3>(FilterType, Row, Prior, RowBytes); break;
            case 4: done = UnfilterSse2<4>(FilterType, Row, Prior, RowBytes); break;
            case 6: done = UnfilterSse2<6>(FilterType, Row, Prior, RowBytes); break;
            case 8: done = UnfilterSse2<8>(FilterType, Row, Prior, RowBytes); break;
            default: break;
        }
        if (done) return;
    }
    PngUnfilterRowPlain(FilterType, Row, Prior, RowBytes, Bpp);
}

void PngUnfilterRow(uint8_t FilterType, uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp) {
    if (HasSse2())
        PngUnfilterRowSse2(FilterType, Row, Prior, RowBytes, Bpp);
    else
        PngUnfilterRowPlain(FilterType, Row, Prior, RowBytes, Bpp);
}

void PngFilterRow(uint8_t FilterType, const uint8_t* Row, const uint8_t* Prior, uint32_t RowBytes, uint32_t Bpp,
                  uint8_t* Out) {
    for (uint32_t i = 0; i < RowBytes; ++i) {
        const int x = Row[i];
        const int a = i >= Bpp ? Row[i - Bpp] : 0;
        const int b = Prior[i];
        const int c = i >= Bpp ? Prior[i - Bpp] : 0;
        int pred = 0;
        switch (FilterType) {
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) >> 1; break;
            case 4: pred = PaethPredictor(a, b, c); break;
            default: break;
        }
        Out[i] = uint8_t(x - pred);
    }
}


uint8_t PngChooseFilter(TVsPngFilters Filters, const uint8_t* const Results[5], uint32_t RowBytes) {
    if (Filters.IsEmpty() || Filters == TVsPngFilters{pfNone}) return 0;
    uint8_t chosen = 0;
    uint32_t best = 0;
    for (uint8_t f = 0; f <= 4; ++f) {
        const auto filter = static_cast<TVsPngFilter>(f);
        if (!Filters.Contains(filter)) continue;
        if (Filters == TVsPngFilters{filter}) return f;
        uint32_t score = 0;
        const uint8_t* r = Results[f];
        for (uint32_t j = 2; j < RowBytes; ++j)
            if (r[j] == r[j - 1] || r[j] == r[j - 2]) ++score;
        if (score > best) {
            best = score;
            chosen = f;
        }
    }
    return chosen;
}

