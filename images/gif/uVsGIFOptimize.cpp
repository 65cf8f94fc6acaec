// TVsGIFImage's optimisations: Optimize, which drops what an animation does not need and
// optimises the colour maps one by one, and OptimizeColorMap, which merges them into one.
#include "images/gif/uVsGIFOptimize.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "images/gif/uVsGIFLiveness.h"

namespace {

int Distance(uint32_t a, uint32_t b) noexcept {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

void SortByCount(std::vector<TVsGIFOptimizeEntry*>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TVsGIFOptimizeEntry* a, const TVsGIFOptimizeEntry* b) { return a->Count > b->Count; });
}

bool HasPixel(const TVsGIFFrame& frame, uint8_t index) {
    return !frame.Empty() && std::memchr(frame.Data(), index, frame.DataSize()) != nullptr;
}

bool Covers(const RECT& outer, const RECT& inner) noexcept {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

bool DisposalIn(const TVsGIFFrame& frame, TVsGIFDisposalMethod a, TVsGIFDisposalMethod b) noexcept {
    const TVsGIFGraphicControlExtension* gce = frame.GraphicControlExtension();
    return gce && (gce->Disposal() == a || gce->Disposal() == b);
}

// A comment, a plain text or an application block nothing reads.
bool Disposable(const TVsGIFExtension& e) noexcept {
    const TGIFExtensionClass c = e.ClassType();
    return c == TVsGIFCommentExtension::StaticClass() || c == TVsGIFTextExtension::StaticClass() ||
           c == TVsGIFUnknownAppExtension::StaticClass();
}

bool IsLoop(const TVsGIFExtension& e) noexcept { return dynamic_cast<const TVsGIFLoopExtension*>(&e) != nullptr; }

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// TVsGIFColorMapHistogram

TVsGIFColorMapHistogram::TVsGIFColorMapHistogram(TVsGIFColorMap& AColorMap)
    : PHistogram(std::make_unique<TVsGIFOptimizeEntry[]>(size_t(AColorMap.Count()))),
      FCount(AColorMap.Count()),
      FColorMap(&AColorMap) {
    FList.reserve(size_t(FCount));
    for (int i = 0; i < FCount; ++i) {
        PHistogram[size_t(i)] = {0, uint32_t(i), 256, uint32_t(TVsGIFColorMap::RGB2Color(AColorMap.Data()[i])), nullptr};
        FList.push_back(&PHistogram[size_t(i)]);
    }
}

bool TVsGIFColorMapHistogram::ProcessFrame(TVsGIFFrame& Image) {
    if (Image.Empty()) return false;
    FImages.push_back(&Image);
    TVsGIFGraphicControlExtension* gce = Image.GraphicControlExtension();
    const bool transparent = Image.Transparent();
    const int t = transparent ? gce->TransparentColorIndex() : -1;
    bool used = false, outside = false;
    uint8_t* p = Image.Data();
    for (uint32_t i = 0, n = Image.DataSize(); i < n; ++i) {
        if (p[i] == t) {
            used = true;
            continue;
        }
        if (p[i] >= FCount) {
            p[i] = 0;
            outside = true;
        }
        TVsGIFOptimizeEntry& e = PHistogram[p[i]];
        if (e.Count == INT32_MAX) break;
        ++e.Count;
    }
    // Once a frame, not once a pixel: a damaged frame may have millions of them.
    if (outside) Image.Warning(gsWarning, sColorNotInColorTable);
    if (transparent && !used) {
        gce->SetTransparentColorIndex(0);
        gce->SetTransparent(false);
    }
    return used;
}

int TVsGIFColorMapHistogram::Prune() {
    SortByCount(FList);
    const auto unused = std::find_if(FList.begin(), FList.end(), [](const TVsGIFOptimizeEntry* e) { return e->Count == 0; });
    for (auto it = unused; it != FList.end(); ++it) (*it)->Count = -1;
    FList.erase(unused, FList.end());
    FCount = int(FList.size());
    return FCount;
}

void TVsGIFColorMapHistogram::MapImages(bool UseTransparency, uint8_t NewTransparentColorIndex) {
    std::array<uint8_t, 256> map{};
    for (const TVsGIFOptimizeEntry* e : FList) map[e->Index] = uint8_t(e->NewIndex);
    for (TVsGIFFrame* frame : FImages) {
        int t = -1;
        if (UseTransparency && frame->Transparent()) {
            TVsGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
            t = gce->TransparentColorIndex();
            gce->SetTransparentColorIndex(NewTransparentColorIndex);
        }
        uint8_t* p = frame->Data();
        for (uint32_t i = 0, n = frame->DataSize(); i < n; ++i) p[i] = p[i] == t ? NewTransparentColorIndex : map[p[i]];
    }
}

// ---------------------------------------------------------------------------------------------------------
// TVsGIFColorMapOptimizer

void TVsGIFColorMapOptimizer::ProcessImages() {
    FUseTransparency = false;
    TVsGIFFrameList& frames = FImage->Images();
    if (FImage->GlobalColorMap().Count() > 0) {
        auto global = std::make_unique<TVsGIFColorMapHistogram>(FImage->GlobalColorMap());
        bool counted = false;
        for (int i = 0; i < frames.Count(); ++i) {
            TVsGIFFrame& frame = *frames.Frames(i);
            if (frame.Empty() || frame.ColorMap().Count() > 0) continue;
            FUseTransparency = global->ProcessFrame(frame) || FUseTransparency;
            counted = true;
        }
        if (counted) FHistogramList.push_back(std::move(global));
    }
    for (int i = 0; i < frames.Count(); ++i) {
        TVsGIFFrame& frame = *frames.Frames(i);
        if (frame.Empty() || frame.ColorMap().Count() == 0) continue;
        FHistogramList.push_back(std::make_unique<TVsGIFColorMapHistogram>(frame.ColorMap()));
        FUseTransparency = FHistogramList.back()->ProcessFrame(frame) || FUseTransparency;
    }
}

void TVsGIFColorMapOptimizer::MergeColors() {
    if (FHistogram.empty()) return;
    std::stable_sort(FHistogram.begin(), FHistogram.end(),
                     [](const TVsGIFOptimizeEntry* a, const TVsGIFOptimizeEntry* b) { return a->Color > b->Color; });
    TVsGIFOptimizeEntry* run = FHistogram.front();
    for (size_t i = 1; i < FHistogram.size(); ++i) {
        TVsGIFOptimizeEntry* e = FHistogram[i];
        if (e->Color != run->Color) {
            run = e;
            continue;
        }
        run->Count += e->Count;
        e->Count = 0;
        e->Link = run;
    }
}

void TVsGIFColorMapOptimizer::BuildColorMap() {
    SortByCount(FHistogram);
    const int limit = FUseTransparency ? 255 : 256;
    FFinalCount = 0;
    while (FFinalCount < limit && size_t(FFinalCount) < FHistogram.size() && FHistogram[size_t(FFinalCount)]->Count > 0)
        ++FFinalCount;
    FColorMap.fill({});
    for (int i = 0; i < FFinalCount; ++i) {
        FHistogram[size_t(i)]->NewIndex = uint32_t(i);
        FColorMap[size_t(i)] = TVsGIFColorMap::Color2RGB(vcl::TColor(FHistogram[size_t(i)]->Color));
    }
    // Merged entries come after every counted one, so their links have their places by then.
    for (size_t i = size_t(FFinalCount); i < FHistogram.size(); ++i) {
        TVsGIFOptimizeEntry* e = FHistogram[i];
        if (e->Count == 0) {
            e->NewIndex = e->Link->NewIndex;
            continue;
        }
        int best = 3 * 255 * 255, nearest = 0;
        for (int k = 0; k < FFinalCount; ++k) {
            const int d = Distance(e->Color, FHistogram[size_t(k)]->Color);
            if (d < best) {
                best = d;
                nearest = k;
            }
        }
        e->NewIndex = uint32_t(nearest);
    }
    if (FUseTransparency) {
        FNewTransparentColorIndex = uint8_t(FFinalCount);
        FColorMap[size_t(FFinalCount)] = TVsGIFColorMap::Color2RGB(GIFTransparentPlaceholderColor);
        ++FFinalCount;
    }
}

void TVsGIFColorMapOptimizer::ApplyColorMap() {
    TVsGIFFrameList& frames = FImage->Images();
    for (int i = 0; i < frames.Count(); ++i) frames.Frames(i)->ColorMap().Clear();
    TVsGIFGlobalColorMap& global = FImage->GlobalColorMap();
    global.ImportColorMap(FColorMap.data(), FFinalCount);
    global.FOptimized = true;
}

void TVsGIFColorMapOptimizer::Optimize() {
    GIFOperation(FImage->Life(), false, [&] { Run(); });
}

void TVsGIFColorMapOptimizer::Run() {
    TVsGIFDrawSuspension suspension(*FImage);
    FImage->StopDraw();
    ProcessImages();
    for (const auto& h : FHistogramList) h->Prune();
    FHistogram.clear();
    for (const auto& h : FHistogramList) FHistogram.insert(FHistogram.end(), h->List().begin(), h->List().end());
    MergeColors();
    BuildColorMap();
    ApplyColorMap();
    for (const auto& h : FHistogramList) h->MapImages(FUseTransparency, FNewTransparentColorIndex);
    TVsGIFFrameList& frames = FImage->Images();
    for (int i = 0; i < frames.Count(); ++i) {
        frames.Frames(i)->SetHasBitmap(false);
        frames.Frames(i)->SetPalette(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------------
// TVsGIFImage

void TVsGIFImage::OptimizeColorMap() {
    GIFOperation(FLife, false, [&] {
        TVsGIFColorMapOptimizer(this).Optimize();
        Changed(this);
    });
}

namespace {

// The steps of Optimize over one picture's frames, each with a progress call after every frame
// (or pair of frames) it goes through. A frame that a step frees leaves the list when the step ends,
// all together: freed one by one, each would move the rest of a long list. The frames a step has
// doomed no longer count as the picture's.
//
// A frame without graphic control keeps what it drew, as one with disposal dmNone does; a clearing
// frame clears its own rectangle and a restoring one returns to what lay under it: a step leaves a
// frame's disposal and its rectangle alone wherever changing them would change what a later frame shows.
class FrameSteps {
public:
    explicit FrameSteps(TVsGIFImage& image)
        : image_(image), frames_(image.Images()), steps_(8 * int64_t(frames_.Count())) {}

    void ColorMaps() {
        if (image_.GlobalColorMap().Count() > 0) image_.GlobalColorMap().Optimize();
        for (int i = 0; i < frames_.Count(); ++i) {
            if (Frame(i).ColorMap().Count() > 0) Frame(i).ColorMap().Optimize();
            Done();
        }
    }

    // A transparent index no pixel uses; a clearing that the next frame hides.
    void CleanupSettings() {
        for (int i = 0; i < frames_.Count(); ++i) {
            TVsGIFFrame& f = Frame(i);
            if (f.Transparent() && !HasPixel(f, f.GraphicControlExtension()->TransparentColorIndex()))
                f.GraphicControlExtension()->SetTransparent(false);
            Done();
        }
        for (int i = 0; i + 1 < frames_.Count(); ++i) {
            TVsGIFFrame &f = Frame(i), &next = Frame(i + 1);
            // A next frame that restores what lay under it would bring back what the clearing hid.
            if (DisposalIn(f, dmBackground, dmPrevious) && !next.Empty() && !next.Transparent() &&
                !DisposalIn(next, dmPrevious, dmPrevious) && Covers(next.BoundsRect(), f.BoundsRect()))
                f.GraphicControlExtension()->SetDisposal(dmNone);
            Done();
        }
    }

    // Each frame against the one it is drawn over (frames that restore what lay under them skipped).
    void Merge() {
        const int n = frames_.Count();
        // under[c]: the frame that lies under frame c once the restoring frames before it are skipped.
        std::vector<int> under(size_t(std::max(n, 1)), 0);
        for (int c = 1, kept = 0; c < n; ++c) {
            under[size_t(c)] = kept;
            if (!DisposalIn(Frame(c), dmPrevious, dmPrevious)) kept = c;
        }
        // The transparent frames without a map of their own, whose index a frame of the global map may share.
        std::set<int> sharing;
        for (int i = 0; i < n; ++i)
            if (SharesGlobalIndex(Frame(i))) sharing.insert(i);
        const auto bits = image_.KeepEncodingBits(image_.BitsPerPixel());
        for (int c = n - 1; c >= 1; --c) {
            TVsGIFFrame& frame = Frame(c);
            int shared = -1;
            for (int i : sharing)
                if (i != c) {
                    shared = Frame(i).GraphicControlExtension()->TransparentColorIndex();
                    break;
                }
            MergeIfSmaller(frame, Frame(under[size_t(c)]), shared);
            if (SharesGlobalIndex(frame))
                sharing.insert(c);
            else
                sharing.erase(c);
            Done();
        }
    }

    // Comments, plain text and unknown application blocks; a loop anywhere but on frame 0 of an animation.
    void CleanupBlocks() {
        for (int i = frames_.Count() - 1; i >= 0; --i) {
            TVsGIFFrame& f = Frame(i);
            TVsGIFExtensionList& list = f.Extensions();
            for (int j = list.Count() - 1; j >= 0; --j) {
                const TVsGIFExtension& e = *list.Extensions(j);
                if (Disposable(e) || (IsLoop(e) && !(i == 0 && Live() > 1))) list.Delete(j);
            }
            DoomIfNothing(f);
            Done();
        }
        FreeDoomed();
    }

    // Transparent frames shrink to their other pixels; one left with none goes, and its delay to
    // the frame before. A clearing frame keeps its rectangle, which is what it clears.
    void Crop() {
        for (int i = frames_.Count() - 1; i >= 0; --i) {
            TVsGIFFrame& f = Frame(i);
            if (f.Empty() || !f.Transparent() || DisposalIn(f, dmBackground, dmBackground)) continue;
            const int delay = f.GraphicControlExtension()->Delay();
            f.Crop(Live());
            if (f.Empty()) {
                if (i > 0 && Frame(i - 1).Transparent()) {
                    TVsGIFGraphicControlExtension* before = Frame(i - 1).GraphicControlExtension();
                    const int sum = before->Delay() + delay;
                    if (sum > 0xFFFF) throw rtl::ERangeError(L"Range check error");
                    before->SetDelay(uint16_t(sum));
                }
                Doom(f);
            }
            Done();
        }
        FreeDoomed();
    }

    // A graphic control that says nothing: no transparency, no user input, and (in an animation) no
    // delay and a disposal that keeps the frame, as a frame without one does.
    void CleanupControls() {
        for (int i = frames_.Count() - 1; i >= 0; --i) {
            TVsGIFFrame& f = Frame(i);
            const bool single = Live() == 1;
            if (const TVsGIFGraphicControlExtension* g = f.GraphicControlExtension())
                if ((single || g->Delay() == 0) && !g->Transparent() && !g->UserInput() &&
                    (single || g->Disposal() == dmNone || g->Disposal() == dmNoDisposal))
                    delete g;
            DoomIfNothing(f);
            Done();
        }
        FreeDoomed();
    }

private:
    TVsGIFFrame& Frame(int i) { return *frames_.Frames(i); }
    void Done() { image_.Progress(&image_, vcl::psRunning, GIFPercent(++done_, steps_), false, RECT{}, L"Optimizing"); }
    int Live() const noexcept { return frames_.Count() - int(doomed_.size()); }

    static bool SharesGlobalIndex(const TVsGIFFrame& f) noexcept { return f.Transparent() && f.ColorMap().Count() == 0; }

    void Doom(TVsGIFFrame& f) { doomed_.insert(&f); }
    void DoomIfNothing(TVsGIFFrame& f) {
        if (f.Empty() && f.Extensions().Count() == 0) Doom(f);
    }
    void FreeDoomed() {
        if (doomed_.empty()) return;
        frames_.DeleteIf([this](TVsGIFItem* item) { return doomed_.count(static_cast<TVsGIFFrame*>(item)) > 0; });
        doomed_.clear();
    }

    static size_t EncodedSize(TVsGIFFrame& f) {
        rtl::TMemoryStream stream;
        f.SaveToStream(stream);
        return size_t(stream.Size());
    }

    // A merge that makes the picture need more bits a pixel, or the frame's blocks longer, is undone.
    // Only the frame's own map or the global map can grow, so the picture's bits are taken once.
    void MergeIfSmaller(TVsGIFFrame& c, TVsGIFFrame& p, int shared) {
        const std::vector<uint8_t> pixels(c.Data(), c.Data() + c.DataSize());
        TVsGIFGraphicControlExtension* gce = c.GraphicControlExtension();
        const bool transparent = c.Transparent();
        const uint8_t index = gce ? gce->TransparentColorIndex() : 0;
        TVsGIFColorMap& map = c.ActiveColorMap();
        const int colours = map.Count(), bits = image_.EncodingBitsPerPixel();
        const size_t size = EncodedSize(c);
        c.Merge(&p, shared);
        if (map.BitsPerPixel() <= bits && EncodedSize(c) <= size) return;
        std::copy(pixels.begin(), pixels.end(), c.Data());
        if (!gce) {
            delete c.GraphicControlExtension();
        } else {
            gce->StoreTransparentColorIndex(index);
            gce->SetTransparent(transparent);
        }
        if (map.Count() > colours) map.Delete(map.Count() - 1);
        c.Dormant();
    }

    TVsGIFImage& image_;
    TVsGIFFrameList& frames_;
    int64_t steps_, done_ = 0;
    std::set<TVsGIFFrame*> doomed_;
};

}  // namespace

void TVsGIFImage::Optimize(TVsGIFOptimizeOptions Options) {
    if (Empty()) return;
    GIFOperation(FLife, false, [&] {
        TVsGIFDrawSuspension suspension(*this);
        StopDraw();
        auto has = [Options](TVsGIFOptimizeOption o) { return ((Options >> o) & 1u) != 0; };
        // A step that raises leaves the suspension to its scope's end, after the ending progress call.
        Reported(
            L"Optimizing", false,
            [&] {
                FrameSteps steps(*this);
                if (has(ooColorMap)) steps.ColorMaps();
                if (has(ooCleanup)) steps.CleanupSettings();
                if (has(ooMerge)) steps.Merge();
                if (has(ooCleanup)) steps.CleanupBlocks();
                if (has(ooCrop)) steps.Crop();
                if (has(ooCleanup)) steps.CleanupControls();
            },
            [] {});
        suspension.Resume();
        Changed(this);
    });
}
