// TVsGIFFrame: content from platform bitmaps and other graphics, with their transparency; and the
// two optimisations of an animation's frames, Crop and Merge.
#include <algorithm>
#include <cstring>

#include "images/gif/uVsGIFColorReduction.h"
#include "images/gif/uVsGIFDIB.h"
#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFFrame.h"
#include "images/gif/uVsGIFImage.h"
#include "platform/gr32/Bitmap32.h"

namespace {

// Fills a frame from a platform bitmap or another graphic, and trims the frames of an animation. A
// conversion clears the frame, then either keeps the indices of a palette bitmap or reduces deeper
// pixels to few colours and looks each one up in the local map; transparency comes last, as an
// index in the graphic control extension. Other graphics are first turned into a bitmap and take
// the same path. Crop and Merge rewrite the finished index buffer inside GIFOperation and drop the
// cached bitmap, which would show the old pixels. Merging before cropping gives Crop more
// transparent border to cut.
constexpr int ProgressRows = 32;

// Bits per pixel of a bitmap's pixels as they are held.
int BitsOf(const vcl::TBitmap& bitmap) { return vcl::PixelFormatBits(bitmap.PixelFormat()); }

// Every depth other than 1, 4 and 8 is read as 24 bits, so the default case of the row loop in
// AssignFromBitmap can rely on three bytes per pixel.
vcl::TPixelFormat FormatOfBits(int bits) {
    switch (bits) {
        case 1: return vcl::pf1bit;
        case 4: return vcl::pf4bit;
        case 8: return vcl::pf8bit;
        default: return vcl::pf24bit;
    }
}

// Non-zero where the bitmap shows its transparent colour.
std::vector<uint8_t> TransparencyMask(const vcl::TBitmap& source) {
    gr32::TBitmap32 pixels;
    pixels.Assign(&source);
    // ColorToRGB turns a system colour into real components. A COLORREF holds red in its low byte
    // and a TColor32 holds it in bits 16 to 23, so the key is rebuilt in the other order: pure
    // red, 0x0000FF, becomes 0xFF0000.
    const COLORREF key = vcl::ColorToRGB(source.TransparentColor());
    const uint32_t want = uint32_t(GetRValue(key)) << 16 | uint32_t(GetGValue(key)) << 8 | GetBValue(key);
    std::vector<uint8_t> mask(size_t(pixels.Width()) * size_t(pixels.Height()));
    const gr32::TColor32* p = pixels.Empty() ? nullptr : pixels.GetPixelPtr(0, 0);
    // The alpha byte is masked off, since the key has none. An empty bitmap gives a mask of size
    // 0, so the null pointer is not read.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = (p[i] & 0xFFFFFF) == want;
    return mask;
}

}  // namespace

TVsGIFGraphicControlExtension& TVsGIFFrame::ControlExtension() {
    // The pointer is not kept here: the constructor has to enter the new object in FGCE, which it
    // can reach as a friend, because the next line dereferences it.
    if (!FGCE) new TVsGIFGraphicControlExtension(this);
    return *FGCE;
}

void TVsGIFFrame::AssignFromBitmap(const vcl::TBitmap& Source) {
    Clear();
    if (Source.Empty()) return;
    SetBounds(Left(), Top(), Source.Width(), Source.Height());
    const int sourceBits = BitsOf(Source);
    // These depths already hold palette indices and are copied, which keeps their numbering.
    // Anything else must be reduced first, as an index has one byte.
    const bool copied = sourceBits == 1 || sourceBits == 4 || sourceBits == 8;
    std::unique_ptr<vcl::TBitmap> cached;
    if (copied) {
        cached = std::make_unique<vcl::TBitmap>();
        cached->Assign(&Source);
    } else {
        const TVsColorReduction method = FImage ? FImage->ColorReduction() : GIFDefaultColorReduction;
        cached = MakeReducedBitmap(Source, method, FImage ? FImage->DitherMode() : GIFDefaultDitherMode,
                                   method == rmPalette ? Source.Palette() : nullptr,
                                   FImage ? FImage->ReductionBits() : GIFDefaultReductionBits);
    }
    // The bitmap becomes the cached one and is also what the loop below reads, so the first
    // drawing needs no rendering unless a mask is wanted.
    FBitmap = std::move(cached);
    NewImage();
    Progress(vcl::psStarting, 0, false, L"Converting");
    uint8_t percent = 0;
    try {
        const int bits = BitsOf(*FBitmap);
        TVsDIBReader reader(*FBitmap, FormatOfBits(bits));
        const int width = Width(), height = Height();
        if (bits == 8)
            FColorMap.ImportDIBColors(FBitmap->Canvas().Handle());
        else if (bits == 4 || bits == 1)
            FColorMap.ImportPalette(FBitmap->Palette());
        // The last colours met, each with its index: neighbouring pixels tend to repeat them.
        struct Recent {
            // Pixel colours built below use 24 bits, so this start value matches none of them and
            // an unused slot is not taken for a hit.
            uint32_t Color = 0xFFFFFFFFu;
            int Index = 0;
        };
        // A ring of eight entries, where newest is the slot written last. A miss moves it forward
        // and overwrites the oldest entry; the search runs backwards from it, so with newest at 0
        // the slots are tried in the order 0, 7, 6 and so on.
        std::array<Recent, 8> recent{};
        size_t newest = 0;
        for (int y = 0; y < height; ++y) {
            const auto* src = static_cast<const uint8_t*>(reader.Scanline(y));
            uint8_t* dst = FData.get() + size_t(y) * size_t(width);
            switch (bits) {
                case 8:
                    // The cached copy's colour table has all 256 entries (the platform's sections are made
                    // so), so every index names one.
                    std::memcpy(dst, src, size_t(width));
                    break;
                case 4:
                    // Two pixels share a byte, the left one in the high half: byte 0x3A gives
                    // index 3 at an even x and 10 at the odd x after it.
                    for (int x = 0; x < width; ++x) dst[x] = (x & 1) ? src[x / 2] & 0x0F : src[x / 2] >> 4;
                    break;
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 lies in byte 1 and is shifted
                    // down by 7 - 2 = 5.
                    for (int x = 0; x < width; ++x) dst[x] = (src[x / 8] >> (7 - (x & 7))) & 1;
                    break;
                default:
                    for (int x = 0; x < width; ++x) {
                        const uint8_t* p = src + size_t(x) * 3;
                        // DIB pixels are stored blue, green, red, while TColor wants red lowest:
                        // the bytes 0x10, 0x20, 0x30 become 0x102030, with red 0x30.
                        const uint32_t color = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
                        int index = -1;
                        for (size_t k = 0; k < recent.size() && index < 0; ++k) {
                            const Recent& r = recent[(newest + recent.size() - k) % recent.size()];
                            if (r.Color == color) index = r.Index;
                        }
                        if (index < 0) {
                            // Only a miss in the ring pays for the search of the map. AddUnique
                            // gives the index of an equal colour or of a new entry.
                            index = FColorMap.AddUnique(vcl::TColor(color));
                            newest = (newest + 1) % recent.size();
                            recent[newest] = {color, index};
                        }
                        dst[x] = uint8_t(index);
                    }
                    break;
            }
            if ((y + 1) % ProgressRows == 0) {
                // Reported after each 32nd row: row 64 of 200 gives 32 percent. The value is kept
                // outside the try block so that a failure can end the progress at the last figure
                // reported.
                percent = uint8_t(int64_t(y + 1) * 100 / height);
                Progress(vcl::psRunning, percent, false, L"Converting");
            }
        }
        if (Source.Transparent()) {
            if (copied) {
                // The copied indices still follow the source's palette, so finding the transparent
                // colour in the map is enough. When the map lacks it, no pixel can show it and the
                // frame stays opaque.
                const int index = FColorMap.IndexOf(vcl::TColor(vcl::ColorToRGB(Source.TransparentColor())));
                if (index >= 0) {
                    TVsGIFGraphicControlExtension& gce = ControlExtension();
                    gce.SetTransparentColorIndex(index);
                    gce.SetTransparent(true);
                }
            } else {
                // Reduction may have moved the transparent colour or merged it with a near one, so
                // the pixels to clear are found in the unreduced source. ApplyMask gives them an
                // entry of their own under a placeholder colour, which is then replaced by the
                // source's transparent colour.
                ApplyMask(TransparencyMask(Source));
                if (Transparent())
                    ActiveColorMap().SetColor(FGCE->TransparentColorIndex(),
                                              vcl::TColor(vcl::ColorToRGB(Source.TransparentColor())));
            }
        }
    } catch (const EVsGIFOperationEnded&) {
        // Passed on without using any member of the frame, unlike the branch below, which calls
        // Progress and DiscardBitmap on it.
        throw;
    } catch (...) {
        Progress(vcl::psEnding, percent, false, L"Converting");
        // The indices may be only partly filled here, so the cached bitmap no longer stands for
        // them and must go.
        DiscardBitmap();
        throw;
    }
    Progress(vcl::psEnding, 100, false, L"Converting");
}

void TVsGIFFrame::AssignFromGraphic(const vcl::TGraphic& Source) {
    Clear();
    // The frame is cleared before this test, so assigning an empty graphic leaves an empty frame
    // and not the former picture.
    if (Source.Empty()) return;
    vcl::TBitmap bitmap;
    try {
        bitmap.Assign(&Source);
    } catch (const rtl::EConvertError&) {
        // A graphic that cannot be converted is painted instead. The 24-bit format keeps its
        // colours until AssignFromBitmap reduces them.
        bitmap.SetPixelFormat(vcl::pf24bit);
        bitmap.SetSize(Source.Width(), Source.Height());
        bitmap.Canvas().Draw(0, 0, const_cast<vcl::TGraphic&>(Source));
    }
    AssignFromBitmap(bitmap);
}

void TVsGIFFrame::ApplyMask(const std::vector<uint8_t>& Mask) {
    FColorMap.Optimize();
    // Tested after Optimize, so the count is that of the map it leaves. The transparent pixels
    // need an entry that no other pixel uses; with a full map there is no place for it and the
    // frame stays opaque.
    if (FColorMap.Count() == 0 || FColorMap.Count() >= TVsGIFColorMap::MaxColors) return;
    const int index = FColorMap.Add(GIFTransparentPlaceholderColor);
    bool changed = false;
    const size_t n = std::min<size_t>(Mask.size(), FDataSize);
    for (size_t i = 0; i < n; ++i)
        if (Mask[i]) {
            FData[i] = uint8_t(index);
            changed = true;
        }
    if (!changed) {
        // No pixel took the new entry, so it can be removed without renumbering any index.
        FColorMap.Delete(index);
        return;
    }
    DiscardBitmap();
    TVsGIFGraphicControlExtension& gce = ControlExtension();
    gce.SetTransparentColorIndex(index);
    gce.SetTransparent(true);
}

void TVsGIFFrame::Crop() { Crop(FImage ? FImage->Images().Count() : 1); }

void TVsGIFFrame::Crop(int FrameCount) {
    GIFOperation(Life(), false, [&] { CropTo(FrameCount); });
}

void TVsGIFFrame::CropTo(int FrameCount) {
    // Only transparent pixels can be cut off, so an opaque frame is left as it is.
    if (Empty() || !Transparent()) return;
    const uint8_t t = FGCE->TransparentColorIndex();
    const int width = Width(), height = Height();
    auto at = [&](int x, int y) { return FData[size_t(y) * size_t(width) + size_t(x)]; };
    auto columnUsed = [&](int x) {
        for (int y = 0; y < height; ++y)
            if (at(x, y) != t) return true;
        return false;
    };
    int left = 0;
    while (left < width && !columnUsed(left)) ++left;
    if (left == width) {
        // The delay matters even with nothing to show: clearing such a frame would take its
        // waiting time out of the animation.
        if (FrameCount == 1 || FGCE->Delay() != 0) {
            SetBounds(0, 0, 1, 1);
            FData[0] = t;
        } else {
            Clear();
        }
        return;
    }
    // Needs no lower limit: a used column exists, so the loop stops at left at the latest. The row
    // loops below end for the same reason.
    int right = width - 1;
    while (!columnUsed(right)) --right;
    // Only the columns from left to right are searched, as those outside are already known to be
    // transparent.
    auto rowUsed = [&](int y) {
        for (int x = left; x <= right; ++x)
            if (at(x, y) != t) return true;
        return false;
    };
    int top = 0;
    while (!rowUsed(top)) ++top;
    int bottom = height - 1;
    while (!rowUsed(bottom)) --bottom;
    const int w = right - left + 1, h = bottom - top + 1;
    if (w == width && h == height) return;
    // Allocated before anything changes, so running out of memory leaves the frame whole. Example:
    // in a 10 x 8 frame with visible pixels in columns 2 to 6 and rows 1 to 4, the new buffer has
    // 5 x 4 = 20 bytes and its first row is copied from offset 1 * 10 + 2 = 12.
    std::unique_ptr<uint8_t[]> data = NewIndices(uint64_t(w) * uint64_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(data.get() + size_t(y) * size_t(w), FData.get() + size_t(top + y) * size_t(width) + size_t(left),
                    size_t(w));
    SetIndices(std::move(data), uint32_t(w) * uint32_t(h));
    // Written directly because SetBounds would discard the new indices along with the old size.
    // The result lies inside the former rectangle, so the limits still hold and the logical screen
    // need not grow.
    FImageDescriptor.Left = uint16_t(Left() + left);
    FImageDescriptor.Top = uint16_t(Top() + top);
    FImageDescriptor.Width = uint16_t(w);
    FImageDescriptor.Height = uint16_t(h);
    DiscardBitmap();
}

void TVsGIFFrame::Merge(TVsGIFFrame* Previous) {
    // Frames without a local map use the picture's global one. Reusing the transparent entry of
    // such a frame saves adding another placeholder colour to the shared map for every frame
    // merged.
    int shared = -1;
    if (FImage)
        for (int i = 0; i < FImage->Images().Count() && shared < 0; ++i) {
            const TVsGIFFrame* other = FImage->Images().Frames(i);
            if (other != this && other->Transparent() && other->FColorMap.Count() == 0)
                shared = other->FGCE->TransparentColorIndex();
        }
    Merge(Previous, shared);
}

void TVsGIFFrame::Merge(TVsGIFFrame* Previous, int SharedTransparentIndex) {
    GIFOperation(Life(), false, [&] { MergeWith(Previous, SharedTransparentIndex); });
}

void TVsGIFFrame::MergeWith(TVsGIFFrame* Previous, int SharedTransparentIndex) {
    if (!Previous || Previous == this || Empty() || Previous->Empty()) return;
    if (const TVsGIFGraphicControlExtension* g = Previous->FGCE)
        if (g->Disposal() == dmBackground || g->Disposal() == dmPrevious) return;
    const RECT mine = BoundsRect(), theirs = Previous->BoundsRect();
    RECT overlap;
    if (!IntersectRect(&overlap, &mine, &theirs)) return;

    TVsGIFColorMap& map = ActiveColorMap();
    const TVsGIFColorMap& previousMap = Previous->ActiveColorMap();
    // With one map behind both frames equal indices mean equal colours, even for an index beyond
    // the map's entries, where colourOf fails.
    const bool sameArray = &map == &previousMap;
    int t = Transparent() ? FGCE->TransparentColorIndex() : -1;
    if (t < 0) {
        const bool room = FColorMap.Count() > 0 ? FColorMap.Count() < 256 : map.Count() >= 1 && map.Count() <= 255;
        if (!room) return;
    }
    const int previousT = Previous->Transparent() ? Previous->FGCE->TransparentColorIndex() : -1;
    auto colourOf = [](const TVsGIFColorMap& m, int i, TVsGIFColor& c) {
        if (i >= m.Count()) return false;
        c = m.Data()[i];
        return true;
    };
    bool chosen = false;
    // Runs at the first matching pixel only, so a frame that repeats nothing gains neither a map
    // entry nor an extension.
    auto choose = [&] {
        if (FColorMap.Count() == 0) t = SharedTransparentIndex;
        if (t < 0) t = (FColorMap.Count() > 0 ? static_cast<TVsGIFColorMap&>(FColorMap) : map).Add(GIFTransparentPlaceholderColor);
        chosen = true;
    };
    for (LONG y = overlap.top; y < overlap.bottom; ++y)
        for (LONG x = overlap.left; x < overlap.right; ++x) {
            // Both buffers are addressed from screen coordinates: for screen point (12, 6), a
            // frame at (10, 5) of width 20 uses offset 1 * 20 + 2 = 22, and a previous frame at
            // (0, 0) of width 40 uses 6 * 40 + 12 = 252.
            uint8_t& p = FData[size_t(y - Top()) * size_t(Width()) + size_t(x - Left())];
            const uint8_t q = Previous->FData[size_t(y - Previous->Top()) * size_t(Previous->Width()) +
                                              size_t(x - Previous->Left())];
            // Where Previous is transparent, what the screen shows comes from earlier frames and
            // cannot be compared here. An index of -1 equals no byte, so both tests also work for
            // opaque frames.
            if (p == t || q == previousT) continue;
            TVsGIFColor a, b;
            const bool same = (sameArray && p == q) ||
                              (colourOf(map, p, a) && colourOf(previousMap, q, b) && a == b);
            if (!same) continue;
            if (t < 0) choose();
            p = uint8_t(t);
        }
    // A frame that was transparent before keeps its extension unchanged; only a newly picked index
    // has to be recorded.
    if (chosen) {
        TVsGIFGraphicControlExtension& gce = ControlExtension();
        gce.SetTransparentColorIndex(t);
        gce.SetTransparent(true);
    }
    DiscardBitmap();
}
