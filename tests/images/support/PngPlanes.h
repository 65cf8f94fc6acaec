#pragma once
// Compares the library's pixel memory with samples from the reference tooling.
#include <string>
#include <vector>

#include "images/png/uVsPngChunks.h"
#include "tests/images/support/PngTestCodec.h"

namespace pngtest {

// "" when every pixel of the header's planes holds what the layout prescribes for ref's samples
// (RGB through the owner's GammaTable); otherwise the first difference.
std::string ComparePlanes(const TVsPngChunkOwner& owner, const Image& ref);

void LoadFromBytes(TVsPngChunkOwner& owner, const Bytes& file);
Bytes SaveToBytes(TVsPngChunkOwner& owner);

}  // namespace pngtest

namespace pngtest {

// What a picture holds, as far as a save must keep it: size, layout, every pixel field (padding
// bits left out), the alpha plane, the colour table and the transparency chunk's values. The
// extra plane of 16-bit images is left out because a save writes no low bytes.
struct StoredPicture {
    uint32_t width = 0, height = 0;
    uint8_t colorType = 0;
    uint16_t bitCount = 0;
    std::vector<uint32_t> fields;
    std::vector<uint8_t> alpha;
    std::vector<uint32_t> colors;
    std::vector<uint8_t> transparency;
    bool operator==(const StoredPicture&) const = default;
};
StoredPicture Snapshot(const TVsPngChunkOwner& owner);
// The types of the chunks in the list, in order ("IHDR PLTE IDAT IEND").
std::string ChunkTypes(const TVsPngChunkOwner& owner);

// The files of the PNG corpus in tests/data (names only), sorted; and one file's bytes.
std::vector<std::wstring> CorpusFiles();
Bytes CorpusFile(const std::wstring& name);

}  // namespace pngtest
