#pragma once
// Rectangles of the picture library in 64 bits, and where a picture stretched into a rectangle
// lands on the part of it that a canvas can show.
// - TVsRect64: a rectangle whose width and height never overflow; VsNormalized orders its edges
//   (left not above right, top not above bottom).
// - TVsStretch: a picture of Width x Height pixels stretched into a rectangle. Target column x shows
//   source column trunc((x - left) / ratio), ratio = the rectangle's width / Width in floating
//   point, kept inside the picture (the offset itself at the picture's own width); rows alike.
// - Visible: the rectangle within the clip box of a device context, in 32 bits.
// - ForEachPart: the visible part as pieces GDI can take (VsGdiCanTake): a source part and the
//   target part it lands on, both aligned to where source pixels begin. Where a source pixel would
//   cover more than that, it is a piece of its own, cut to the visible part.
#include <windows.h>

#include <cstdint>
#include <vector>

struct TVsRect64 {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    int64_t Width() const noexcept { return Right - Left; }
    int64_t Height() const noexcept { return Bottom - Top; }
    bool Empty() const noexcept { return Right <= Left || Bottom <= Top; }
};

// What GDI is given to stretch in one call: beyond about 2^27 logical units the system's own
// coordinates give out.
inline constexpr int64_t VsMaxGdiExtent = int64_t(1) << 26;

TVsRect64 VsRect64(const RECT& R) noexcept;
TVsRect64 VsNormalized(const TVsRect64& R) noexcept;
inline TVsRect64 VsNormalized(const RECT& R) noexcept { return VsNormalized(VsRect64(R)); }
TVsRect64 VsIntersection(const TVsRect64& A, const TVsRect64& B) noexcept;
// Whether GDI can take the rectangle as it is, edges in 32 bits and extents within VsMaxGdiExtent.
bool VsGdiCanTake(const TVsRect64& R) noexcept;

class TVsStretch {
public:
    // Rect is taken normalised; a picture without pixels stretches to nothing.
    TVsStretch(const TVsRect64& Rect, uint32_t Width, uint32_t Height) noexcept;

    const TVsRect64& Rect() const noexcept { return fRect; }
    bool Scaled() const noexcept { return fColumns.Scaled() || fRows.Scaled(); }
    // For X and Y inside the rectangle.
    uint32_t Column(int64_t X) const noexcept { return fColumns.SourceOf(X); }
    uint32_t Row(int64_t Y) const noexcept { return fRows.SourceOf(Y); }

    // The part of the rectangle within Dc's clip box; empty when none of it can be seen.
    RECT Visible(HDC Dc) const noexcept;
    // The source pixels that land on Visible (a part of the rectangle).
    RECT SourceOf(const RECT& Visible) const noexcept;
    // Part(To, From) for each piece of Visible: To in target coordinates, From in source pixels.
    template <class F>
    void ForEachPart(const RECT& Visible, F&& Part) const {
        const std::vector<Span> columns = fColumns.Spans(Visible.left, Visible.right);
        const std::vector<Span> rows = fRows.Spans(Visible.top, Visible.bottom);
        for (const Span& r : rows)
            for (const Span& c : columns)
                Part(RECT{LONG(c.to0), LONG(r.to0), LONG(c.to1), LONG(r.to1)},
                     RECT{LONG(c.from0), LONG(r.from0), LONG(c.from1), LONG(r.from1)});
    }

private:
    struct Span {
        int64_t to0, to1;
        uint32_t from0, from1;
    };
    // Count source pixels over the target positions Start to End.
    class Axis {
    public:
        Axis(int64_t Start, int64_t End, uint32_t Count) noexcept;
        bool Scaled() const noexcept { return length_ != count_; }
        uint32_t SourceOf(int64_t P) const noexcept;
        // The first target position that shows source pixel S (S = count: the end).
        int64_t StartOf(uint32_t S) const noexcept;
        std::vector<Span> Spans(int64_t From, int64_t To) const;

    private:
        int64_t start_, length_;
        uint32_t count_;
        double ratio_;
    };

    TVsRect64 fRect;
    Axis fColumns, fRows;
};
