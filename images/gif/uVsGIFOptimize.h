#pragma once
// The merge of every colour map in use into one global map: a histogram of each map over the
// frames that use it, and the optimiser that joins them.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "images/gif/uVsGIFTypes.h"

class TVsGIFColorMap;
class TVsGIFFrame;
class TVsGIFImage;

// One colour of a map.
struct TVsGIFOptimizeEntry {
    int32_t Count;      // pixels that use the colour; -1 once cut off as unused
    uint32_t Index;     // in its own map
    uint32_t NewIndex;  // in the merged map; 256 until assigned
    uint32_t Color;     // red, green, blue from the low byte up
    // The entry of the same colour that took this one's count, once merged.
    TVsGIFOptimizeEntry* Link;
};
using POptimizeEntries = TVsGIFOptimizeEntry*;

class TVsGIFColorMapHistogram {
public:
    explicit TVsGIFColorMapHistogram(TVsGIFColorMap& AColorMap);
    TVsGIFColorMapHistogram(const TVsGIFColorMapHistogram&) = delete;
    TVsGIFColorMapHistogram& operator=(const TVsGIFColorMapHistogram&) = delete;

    // Counts the frame's pixels (none without pixel data) and takes the frame for MapImages. A
    // pixel beyond the map becomes 0 with the warning "Color not in color table"; a transparent
    // frame whose transparent index no pixel uses loses its transparency. True when the frame
    // uses its transparent index.
    bool ProcessFrame(TVsGIFFrame& Image);
    // Drops the unused entries and orders the rest by use, most used first; gives how many are left.
    int Prune();
    // Rewrites the counted frames' pixels (and transparent indices) to the merged map.
    void MapImages(bool UseTransparency, uint8_t NewTransparentColorIndex);

    const std::vector<TVsGIFOptimizeEntry*>& List() const noexcept { return FList; }

private:
    std::unique_ptr<TVsGIFOptimizeEntry[]> PHistogram;
    int FCount;
    TVsGIFColorMap* FColorMap;
    std::vector<TVsGIFOptimizeEntry*> FList;
    std::vector<TVsGIFFrame*> FImages;
};

class TVsGIFColorMapOptimizer {
public:
    explicit TVsGIFColorMapOptimizer(TVsGIFImage* AImage) noexcept : FImage(AImage) {}
    TVsGIFColorMapOptimizer(const TVsGIFColorMapOptimizer&) = delete;
    TVsGIFColorMapOptimizer& operator=(const TVsGIFColorMapOptimizer&) = delete;

    void Optimize();

protected:
    // The steps of Optimize, run as one operation of the picture.
    void Run();
    void ProcessImages();
    // Entries of one colour become one, with the sum of their counts.
    void MergeColors();
    // The most used colours (255 when a frame uses transparency, which takes the next entry);
    // every other colour goes to the nearest of them.
    void BuildColorMap();
    void ApplyColorMap();

private:
    TVsGIFImage* FImage;
    std::vector<std::unique_ptr<TVsGIFColorMapHistogram>> FHistogramList;
    std::vector<TVsGIFOptimizeEntry*> FHistogram;
    std::array<TVsGIFColor, 256> FColorMap{};
    int FFinalCount = 0;
    bool FUseTransparency = false;
    uint8_t FNewTransparentColorIndex = 0;
};
