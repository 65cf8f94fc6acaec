#pragma once
// Compares the library's pixel memory with samples from the reference tooling.
#include <string>

#include "images/uVsPngChunks.h"
#include "tests/images/support/PngTestCodec.h"

namespace pngtest {

// "" when every pixel of the header's planes holds what the layout prescribes for ref's samples
// (RGB through the owner's GammaTable); otherwise the first difference.
std::string ComparePlanes(const TVsPngChunkOwner& owner, const Image& ref);

void LoadFromBytes(TVsPngChunkOwner& owner, const Bytes& file);
Bytes SaveToBytes(TVsPngChunkOwner& owner);

}  // namespace pngtest
