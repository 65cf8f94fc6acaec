#pragma once
// Test tooling for PNG: a plain writer that makes files from known samples, and a small
// reference decoder, both written independently of the library's codec.
#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

using Bytes = std::vector<uint8_t>;

// Samples of an image at the file's depth, channel by channel, rows top first.
struct Image {
    uint32_t width = 0, height = 0;
    uint8_t colorType = 0, depth = 0;
    std::vector<uint16_t> samples;
    Bytes palette;  // RGB triples (colour type 3)

    int Channels() const;
    uint16_t Sample(uint32_t x, uint32_t y, int c) const { return samples[(size_t(y) * width + x) * Channels() + c]; }
};

// An image of the given samples (and palette).
Image Pixels(uint8_t colorType, uint8_t depth, uint32_t w, uint32_t h, std::vector<uint16_t> samples,
             Bytes palette = {});

// Random samples (palette indices below the palette's size) and, for colour type 3, a random palette.
Image RandomImage(uint8_t colorType, uint8_t depth, uint32_t width, uint32_t height, uint32_t seed);

struct EncodeOptions {
    bool adam7 = false;
    // Filter types used for successive rows, cycling (values above 4 are written as they are).
    Bytes filters{0, 1, 2, 3, 4};
    // Bytes of compressed data per IDAT chunk (0: all in one).
    size_t idatSplit = 0;
    // Whole framed chunks put before the first IDAT.
    std::vector<Bytes> extraChunks;
    int level = 6;
};

Bytes EncodePng(const Image& image, const EncodeOptions& options = {});
// With these framed chunks before the first IDAT.
Bytes EncodeWithChunks(const Image& image, std::vector<Bytes> extraChunks);
// Decodes a non-corrupt file; throws std::runtime_error on anything it does not accept.
Image DecodePng(const Bytes& file);

// One framed chunk: length, type, data, CRC.
Bytes Chunk(const char* type, const Bytes& data);
// The signature followed by the given framed chunks.
Bytes PngFile(const std::vector<Bytes>& chunks);
// The 13 data bytes of a header.
Bytes IhdrData(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t compression = 0,
               uint8_t filter = 0, uint8_t interlace = 0);
// raw as one zlib stream.
Bytes Zlib(const Bytes& raw, int level = 6);
// raw as one zlib stream that needs the given preset dictionary.
Bytes ZlibWithDictionary(const Bytes& raw, const Bytes& dictionary, int level = 6);
// A framed chunk's data and CRC (the CRC recomputed) after its data was changed in place; at is
// the chunk's offset in the file.
void FixCrc(Bytes& file, size_t at);
Bytes ReadFileBytes(const std::wstring& path);
// The chunks of a file as (type, data) pairs, in order.
struct RawChunk {
    std::string type;
    Bytes data;
};
std::vector<RawChunk> SplitChunks(const Bytes& file);

}  // namespace pngtest
