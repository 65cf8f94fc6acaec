/*
 * Works out which source pixels a stretched picture shows at which target positions, in 64 bits so
 * that the extents of 32-bit rectangles do not overflow. TVsStretch normalises the rectangle and
 * gives each direction an Axis, which maps positions to source pixels and back. Visible cuts the
 * rectangle to the clip box; Spans widens such a part to whole source pixels, or splits it where
 * GDI cannot take the extent.
 */
#include "images/uVsImageGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

bool Within32Bits(int64_t v) noexcept { return v >= INT32_MIN && v <= INT32_MAX; }
// The 32-bit tests come first, so the difference is only taken where it cannot overflow.
bool GdiCanTake(int64_t from, int64_t to) noexcept {
    return Within32Bits(from) && Within32Bits(to) && std::abs(to - from) <= VsMaxGdiExtent;
}

}  // namespace

TVsRect64 VsRect64(const RECT& R) noexcept { return TVsRect64{R.left, R.top, R.right, R.bottom}; }

TVsRect64 VsNormalized(const TVsRect64& R) noexcept {
    return TVsRect64{std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
                     std::max(R.Top, R.Bottom)};
}

bool VsGdiCanTake(const TVsRect64& R) noexcept { return GdiCanTake(R.Left, R.Right) && GdiCanTake(R.Top, R.Bottom); }

TVsRect64 VsIntersection(const TVsRect64& A, const TVsRect64& B) noexcept {
    TVsRect64 r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                std::min(A.Bottom, B.Bottom)};
    if (r.Empty()) return TVsRect64{};
    return r;
}

TVsStretch::Axis::Axis(int64_t Start, int64_t End, uint32_t Count) noexcept
    : start_(Start), length_(End - Start), count_(Count), ratio_(Count ? double(End - Start) / Count : 1.0) {}

// With 3 pixels over 10 positions the ratio is about 3.33, so offset 4 gives pixel 1 and offset 9
// pixel 2. The minimum keeps rounding from reaching count_.
uint32_t TVsStretch::Axis::SourceOf(int64_t P) const noexcept {
    const int64_t offset = P - start_;
    if (!Scaled()) return uint32_t(offset);
    return std::min(static_cast<uint32_t>(std::trunc(double(offset) / ratio_)), count_ - 1);
}

// In the same example pixel 1 starts at offset (10 + 2) / 3 = 4.
int64_t TVsStretch::Axis::StartOf(uint32_t S) const noexcept {
    if (S == 0) return start_;
    if (S >= count_) return start_ + length_;
    if (!Scaled()) return start_ + S;
    // The exact start, ceil(S x length / count), then moved to where the rounded ratio puts it.
    int64_t p = start_ + (int64_t(S) * length_ + count_ - 1) / count_;
    while (p > start_ && SourceOf(p - 1) >= S) --p;
    while (p < start_ + length_ && SourceOf(p) < S) ++p;
    return p;
}

std::vector<TVsStretch::Span> TVsStretch::Axis::Spans(int64_t From, int64_t To) const {
    // To is exclusive. In that example, From 5 and To 6 fall in pixel 1 and give the span 4 to 7,
    // so the scale stays that of the whole picture.
    const uint32_t first = SourceOf(From), end = SourceOf(To - 1) + 1;
    const Span whole{StartOf(first), StartOf(end), first, end};
    if (GdiCanTake(whole.to0, whole.to1)) return {whole};
    // Each source pixel on its own, cut to the visible positions: however far it stretches, the
    // part that is drawn is one colour.
    std::vector<Span> spans;
    for (uint32_t s = first; s < end; ++s)
        spans.push_back(Span{std::max(StartOf(s), From), std::min(StartOf(s + 1), To), s, s + 1});
    return spans;
}

TVsStretch::TVsStretch(const TVsRect64& Rect, uint32_t Width, uint32_t Height) noexcept
    : fRect(Width && Height ? VsNormalized(Rect) : TVsRect64{}),
      fColumns(fRect.Left, fRect.Right, Width),
      fRows(fRect.Top, fRect.Bottom, Height) {}

RECT TVsStretch::Visible(HDC Dc) const noexcept {
    RECT clip{};
    if (fRect.Empty() || GetClipBox(Dc, &clip) == ERROR) return RECT{};
    // The result lies within the clip box, so its edges fit into LONG.
    const TVsRect64 v = VsIntersection(fRect, VsNormalized(clip));
    return RECT{LONG(v.Left), LONG(v.Top), LONG(v.Right), LONG(v.Bottom)};
}

RECT TVsStretch::SourceOf(const RECT& Visible) const noexcept {
    // An empty rectangle has no last position, so right - 1 and bottom - 1 would be meaningless.
    if (IsRectEmpty(&Visible)) return RECT{};
    return RECT{LONG(Column(Visible.left)), LONG(Row(Visible.top)), LONG(Column(Visible.right - 1) + 1),
                LONG(Row(Visible.bottom - 1) + 1)};
}
