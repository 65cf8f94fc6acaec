/*
 * Turns known samples into PNG bytes and PNG bytes back into samples, so that files can be made
 * and checked without the library's codec. Encoding walks the passes, packs each row, filters it
 * against the row before, compresses all rows as one stream and frames it in chunks; decoding runs
 * the same steps backwards. Both directions share the pass table, the row size arithmetic and the
 * filter predictor, so a change to one of these changes both alike. Failures are reported as
 * std::runtime_error.
 */
#include "tests/images/support/PngTestCodec.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "tests/support/TestFiles.h"

namespace pngtest {
namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Each entry is (y0, x0, dy, dx), row values first; PassesOf swaps them. The second pass, {0, 4,
// 8, 8}, starts at x 4, y 0.
constexpr uint32_t kPass[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                  {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};

void PutBE32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
// The first byte is widened before the shift because a promoted int cannot hold 0x80 << 24.
uint32_t GetBE32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// A palette image has one channel, its index. An unknown colour type throws here, which stops both
// the writer and the decoder.
int ChannelsOf(uint8_t colorType) {
    switch (colorType) {
        case 0: case 3: return 1;
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: throw std::runtime_error("colour type");
    }
}
size_t BitsPerPixel(const Image& im) { return size_t(ChannelsOf(im.colorType)) * im.depth; }
// Rows end on a whole byte: 3 pixels of 4 bits are 12 bits, (12 + 7) / 8 = 2 bytes.
size_t RowBytesFor(const Image& im, uint32_t w) { return (w * BitsPerPixel(im) + 7) / 8; }
// Filters look back whole bytes. Below 8 bits per pixel the quotient is 0, so the distance is
// raised to 1, the byte just before.
size_t FilterBpp(const Image& im) { return std::max<size_t>(1, BitsPerPixel(im) / 8); }

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For a = 12, b = 9, c =
// 10 the estimate is 11 and the distances are 1, 2, 1, so a wins.
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// What a filter type predicts from the bytes left (a), above (b) and above-left (c).
int Predictor(uint8_t f, int a, int b, int c) {
    switch (f) {
        case 1: return a;
        case 2: return b;
        // The sum is taken in int, so 255 and 254 give 254 instead of wrapping at 256.
        case 3: return (a + b) / 2;
        case 4: return Paeth(a, b, c);
        // Type 0 and types above 4 predict 0, so their rows are stored as they are.
        default: return 0;
    }
}

// Passes as (x0, y0, dx, dy); one full pass when not interlaced.
std::vector<std::array<uint32_t, 4>> PassesOf(bool adam7) {
    if (!adam7) return {{0, 0, 1, 1}};
    std::vector<std::array<uint32_t, 4>> v;
    for (auto& p : kPass) v.push_back({p[1], p[0], p[3], p[2]});
    return v;
}

}  // namespace

int Image::Channels() const { return ChannelsOf(colorType); }

// The sample count is not checked here: it must be w * h * channels, since Sample indexes without
// a bounds check.
Image Pixels(uint8_t colorType, uint8_t depth, uint32_t w, uint32_t h, std::vector<uint16_t> samples, Bytes palette) {
    Image im;
    im.width = w;
    im.height = h;
    im.colorType = colorType;
    im.depth = depth;
    im.samples = std::move(samples);
    im.palette = std::move(palette);
    return im;
}

// The same arguments give the same image, as the sequence of mt19937 is fixed for a seed. The
// palette is drawn first, from the same generator as the samples.
Image RandomImage(uint8_t colorType, uint8_t depth, uint32_t width, uint32_t height, uint32_t seed) {
    Image im;
    im.width = width;
    im.height = height;
    im.colorType = colorType;
    im.depth = depth;
    std::mt19937 rng(seed);
    uint32_t limit = depth == 16 ? 65536u : 1u << depth;
    if (colorType == 3) {
        uint32_t entries = std::min<uint32_t>(1u << depth, 256);
        for (uint32_t i = 0; i < entries * 3; ++i) im.palette.push_back(uint8_t(rng()));
        limit = entries;
    }
    // The predecessor repeated below is the one in the flat list: in an RGB image a green sample
    // may repeat the red one of its own pixel.
    im.samples.resize(size_t(width) * height * im.Channels());
    // Runs of equal values alongside noise, so that every filter has something to do.
    for (size_t i = 0; i < im.samples.size(); ++i)
        im.samples[i] = (rng() % 4 == 0 && i > 0) ? im.samples[i - 1] : uint16_t(rng() % limit);
    return im;
}

// The 12 extra bytes are length, type and CRC, 4 each. The CRC covers type and data but not the
// length.
Bytes Chunk(const char* type, const Bytes& data) {
    Bytes out(12 + data.size());
    const uint32_t n = uint32_t(data.size());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // Given a null buffer, crc32 returns its start value and would lose the CRC of the type, so
    // empty data, as in IEND, is skipped.
    if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
    for (int i = 0; i < 4; ++i) {
        out[i] = uint8_t(n >> (24 - 8 * i));
        out[4 + i] = uint8_t(type[i]);
        out[8 + data.size() + i] = uint8_t(crc >> (24 - 8 * i));
    }
    if (n) std::memcpy(out.data() + 8, data.data(), n);
    return out;
}

Bytes PngFile(const std::vector<Bytes>& chunks) {
    Bytes out(kSignature, kSignature + 8);
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

Bytes IhdrData(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t compression,
               uint8_t filter, uint8_t interlace) {
    Bytes d;
    PutBE32(d, width);
    PutBE32(d, height);
    d.insert(d.end(), {depth, colorType, compression, filter, interlace});
    return d;
}

Bytes Zlib(const Bytes& raw, int level) {
    // compressBound gives the worst case size; compress2 then puts the real length in size, to
    // which the buffer is cut.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes z(size);
    if (compress2(z.data(), &size, raw.data(), uLong(raw.size()), level) != Z_OK)
        throw std::runtime_error("compress2");
    z.resize(size);
    return z;
}

Bytes ZlibWithDictionary(const Bytes& raw, const Bytes& dictionary, int level) {
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK) throw std::runtime_error("deflateInit");
    // The dictionary has to be set before the first deflate call, so that the stream header
    // announces it. DecodePng refuses such a stream, because inflate stops with Z_NEED_DICT.
    deflateSetDictionary(&zs, dictionary.data(), uInt(dictionary.size()));
    Bytes out(deflateBound(&zs, uLong(raw.size())));
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = uInt(raw.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // One call can finish the stream because the buffer has the size deflateBound gave. The state
    // is freed before the result is tested, so a throw does not leak it.
    const int result = deflate(&zs, Z_FINISH);
    deflateEnd(&zs);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(out.size() - zs.avail_out);
    return out;
}

// The length field must still be right, as it locates the CRC. For a 13-byte IHDR at 8, bytes 12
// to 28 are summed and the CRC goes to 29 to 32.
void FixCrc(Bytes& file, size_t at) {
    const uint32_t len = GetBE32(&file[at]);
    const uLong crc = crc32(0, &file[at + 4], 4 + len);
    for (int i = 0; i < 4; ++i) file[at + 8 + len + i] = uint8_t(crc >> (24 - 8 * i));
}

Bytes EncodePng(const Image& im, const EncodeOptions& options) {
    Bytes raw;
    size_t rowIndex = 0;
    const size_t bpp = FilterBpp(im);
    for (auto [x0, y0, dx, dy] : PassesOf(options.adam7)) {
        // A small image has no pixels in some passes, and those write no rows at all. Without this
        // test the unsigned subtraction below could wrap.
        if (x0 >= im.width || y0 >= im.height) continue;
        // Rounds up: width 5 with x0 4 and dx 8 gives (5 - 4 + 7) / 8 = 1 pixel.
        const uint32_t pw = (im.width - x0 + dx - 1) / dx;
        const size_t rb = RowBytesFor(im, pw);
        // Every pass starts with a row of zeros above it, never with the last row of the pass
        // before.
        Bytes prior(rb, 0);
        for (uint32_t y = y0; y < im.height; y += dy) {
            Bytes row(rb, 0);
            size_t bit = 0;
            for (uint32_t k = 0; k < pw; ++k) {
                for (int c = 0; c < im.Channels(); ++c) {
                    uint16_t s = im.Sample(x0 + k * dx, y, c);
                    if (im.depth == 16) {
                        row[bit / 8] = uint8_t(s >> 8);
                        row[bit / 8 + 1] = uint8_t(s);
                    } else {
                        // Samples fill a byte from its high bits: the second 2-bit sample is
                        // shifted by 8 - 2 - 2 = 4. A sample wider than the depth would spill into
                        // its neighbours.
                        row[bit / 8] |= uint8_t(s << (8 - im.depth - bit % 8));
                    }
                    bit += im.depth;
                }
            }
            // The cycle runs on across passes, and filters must not be empty.
            const uint8_t f = options.filters[rowIndex++ % options.filters.size()];
            raw.push_back(f);
            for (size_t i = 0; i < rb; ++i) {
                // Predicts from unfiltered bytes, which the decoder has rebuilt by then.
                // Differences wrap at 256: 3 - 10 is stored as 249, and 249 + 10 gives 3 again.
                const int p = Predictor(f, i >= bpp ? row[i - bpp] : 0, prior[i], i >= bpp ? prior[i - bpp] : 0);
                raw.push_back(uint8_t(row[i] - p));
            }
            prior = row;
        }
    }
    uLongf zsize = compressBound(uLong(raw.size()));
    Bytes z(zsize);
    if (compress2(z.data(), &zsize, raw.data(), uLong(raw.size()), options.level) != Z_OK)
        throw std::runtime_error("compress2");
    z.resize(zsize);

    Bytes out(kSignature, kSignature + 8);
    Bytes ihdr;
    PutBE32(ihdr, im.width);
    PutBE32(ihdr, im.height);
    ihdr.insert(ihdr.end(), {im.depth, im.colorType, 0, 0, uint8_t(options.adam7 ? 1 : 0)});
    auto append = [&](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    append(Chunk("IHDR", ihdr));
    if (im.colorType == 3) append(Chunk("PLTE", im.palette));
    for (const Bytes& c : options.extraChunks) append(c);
    // With a split of 1000, 2500 bytes become chunks of 1000, 1000 and 500. The step cannot be 0,
    // since a zlib stream is never empty.
    const size_t split = options.idatSplit ? options.idatSplit : z.size();
    for (size_t at = 0; at < z.size(); at += split)
        append(Chunk("IDAT", Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + split))));
    append(Chunk("IEND", {}));
    return out;
}

std::vector<RawChunk> SplitChunks(const Bytes& file) {
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) throw std::runtime_error("signature");
    std::vector<RawChunk> chunks;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t len = GetBE32(&file[at]);
        // Compared with what is left after the 12 framing bytes; the loop condition keeps that
        // subtraction from wrapping.
        if (len > file.size() - at - 12) throw std::runtime_error("chunk length");
        RawChunk c{std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                   Bytes(file.begin() + at + 8, file.begin() + at + 8 + len)};
        uLong crc = crc32(0, &file[at + 4], 4 + len);
        if (crc != GetBE32(&file[at + 8 + len])) throw std::runtime_error("crc of " + c.type);
        at += 12 + len;
        chunks.push_back(std::move(c));
        if (chunks.back().type == "IEND") break;
    }
    return chunks;
}

Bytes EncodeWithChunks(const Image& image, std::vector<Bytes> extraChunks) {
    EncodeOptions options;
    options.extraChunks = std::move(extraChunks);
    return EncodePng(image, options);
}

Image DecodePng(const Bytes& file) {
    Image im;
    Bytes z;
    bool interlaced = false;
    for (const RawChunk& c : SplitChunks(file)) {
        if (c.type == "IHDR") {
            if (c.data.size() != 13) throw std::runtime_error("IHDR size");
            im.width = GetBE32(&c.data[0]);
            im.height = GetBE32(&c.data[4]);
            im.depth = c.data[8];
            im.colorType = c.data[9];
            interlaced = c.data[12] == 1;
        } else if (c.type == "PLTE") {
            im.palette = c.data;
        } else if (c.type == "IDAT") {
            // The IDAT chunks carry one stream that may be cut anywhere, so they are joined before
            // inflating.
            z.insert(z.end(), c.data.begin(), c.data.end());
        }
    }
    im.samples.assign(size_t(im.width) * im.height * im.Channels(), 0);

    Bytes raw;
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = z.data();
    zs.avail_in = uInt(z.size());
    Bytes piece(1 << 16);
    int r;
    // Inflates in pieces of 65536 bytes for as long as zlib reports progress. A truncated stream
    // ends the loop with another code than Z_STREAM_END and is refused below.
    do {
        zs.next_out = piece.data();
        zs.avail_out = uInt(piece.size());
        r = inflate(&zs, Z_NO_FLUSH);
        raw.insert(raw.end(), piece.begin(), piece.end() - zs.avail_out);
    } while (r == Z_OK);
    inflateEnd(&zs);
    if (r != Z_STREAM_END) throw std::runtime_error("inflate");

    size_t at = 0;
    const size_t bpp = FilterBpp(im);
    for (auto [x0, y0, dx, dy] : PassesOf(interlaced)) {
        if (x0 >= im.width || y0 >= im.height) continue;
        const uint32_t pw = (im.width - x0 + dx - 1) / dx;
        const size_t rb = RowBytesFor(im, pw);
        Bytes prior(rb, 0);
        for (uint32_t y = y0; y < im.height; y += dy) {
            if (at + 1 + rb > raw.size()) throw std::runtime_error("short image data");
            const uint8_t f = raw[at++];
            Bytes row(raw.begin() + at, raw.begin() + at + rb);
            at += rb;
            for (size_t i = 0; i < rb; ++i) {
                const int p = Predictor(f, i >= bpp ? row[i - bpp] : 0, prior[i], i >= bpp ? prior[i - bpp] : 0);
                // Rebuilt in place from left to right, so row[i - bpp] already holds its final
                // value when it is used.
                row[i] = uint8_t(row[i] + p);
            }
            size_t bit = 0;
            for (uint32_t k = 0; k < pw; ++k) {
                for (int ch = 0; ch < im.Channels(); ++ch) {
                    uint16_t s = im.depth == 16 ? uint16_t((row[bit / 8] << 8) | row[bit / 8 + 1])
                                                : uint16_t((row[bit / 8] >> (8 - im.depth - bit % 8)) &
                                                           ((1u << im.depth) - 1));
                    // Maps the pass pixel back to the full image: k = 1 in the pass with x0 4 and
                    // dx 8 is column 12.
                    im.samples[(size_t(y) * im.width + x0 + k * dx) * im.Channels() + ch] = s;
                    bit += im.depth;
                }
            }
            prior = row;
        }
    }
    return im;
}

Bytes ReadFileBytes(const std::wstring& path) {
    const std::optional<std::string> bytes = testsupport::ReadFileBytes(path);
    if (!bytes) throw std::runtime_error("cannot open test file");
    return Bytes(bytes->begin(), bytes->end());
}

}  // namespace pngtest
