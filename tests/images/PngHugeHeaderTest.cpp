// A header alone must not decide how much memory a load takes: tiny files declaring huge pictures
// are refused before their pixel memory is asked for, and large real pictures still load.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "images/png/uVsPngImage.h"
#include "platform/rtl/Classes.h"
#include "tests/images/support/ImageMemory.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngTestCodec.h"
#include "tests/support/ExpectError.h"

using namespace pngtest;
using testsupport::ExpectError;

namespace {

struct HugeCase {
    uint8_t colorType, depth;
    uint32_t width, height;
    bool imageData;
};

std::string HugeCaseName(const ::testing::TestParamInfo<HugeCase>& info) {
    const HugeCase& c = info.param;
    return "type" + std::to_string(c.colorType) + "_depth" + std::to_string(c.depth) + "_" + std::to_string(c.width) +
           "x" + std::to_string(c.height) + (c.imageData ? "_shortImageData" : "_noImageData");
}

void PrintTo(const HugeCase& c, std::ostream* os) { *os << HugeCaseName({c, 0}); }

// Each colour type at two sizes, and the two files first seen asking for a 508 MiB section and a
// 2 GiB alpha plane: sizes a 32-bit process may well be able to give, so only the refusal stops them.
std::vector<HugeCase> HugeCases() {
    const std::pair<uint8_t, uint8_t> kinds[] = {{0, 1}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 4},
                                                 {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    std::vector<HugeCase> cases;
    for (bool imageData : {false, true}) {
        for (auto [type, depth] : kinds)
            for (uint32_t size : {65535u, 32768u}) cases.push_back({type, depth, size, size, imageData});
        cases.push_back({0, 4, 32520, 32768, imageData});
        cases.push_back({4, 8, 65312, 32768, imageData});
    }
    return cases;
}

size_t PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PeakWorkingSetSize;
}

class PngHugeHeader : public ::testing::TestWithParam<HugeCase> {};

// The load stops at the header with the out-of-resources error and leaves the picture empty,
// before anything beyond the header is read and without the memory the header declares.
TEST_P(PngHugeHeader, IsRefusedAtTheHeader) {
    const HugeCase c = GetParam();
    std::vector<Bytes> chunks = {Chunk("IHDR", IhdrData(c.width, c.height, c.depth, c.colorType))};
    if (c.colorType == 3) chunks.push_back(Chunk("PLTE", Bytes(6, 0)));
    if (c.imageData) chunks.push_back(Chunk("IDAT", Zlib(Bytes(64, 0))));
    chunks.push_back(Chunk("IEND", {}));
    const Bytes file = PngFile(chunks);
    ASSERT_LT(file.size(), 300u);

    const size_t before = PeakWorkingSet();
    rtl::TMemoryStream stream;
    stream.WriteBuffer(file.data(), int32_t(file.size()));
    stream.SetPosition(0);
    TVsPngImage png;
    ExpectError<EVsPngOutOfResources>([&] { png.LoadFromStream(stream); }, EPngOutOfResourcesText);
    EXPECT_TRUE(png.Empty());
    EXPECT_EQ(stream.Position(), 8 + 25);
    EXPECT_LT(PeakWorkingSet() - before, size_t(4) << 20);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngHugeHeader, ::testing::ValuesIn(HugeCases()), HugeCaseName);

// A file written straight into a memory stream (a padding of 100 MB is not copied about):
// the header, then a chunk of Pad zero bytes of type PadType before the image data or after it,
// the image data of a few rows and the end.
struct PaddedCase {
    const char* name;
    uint32_t width, height;
    uint8_t depth, colorType;
    const char* padType;
    size_t pad;
    bool padAfterImageData;
    int64_t refusedAt;  // the stream's position when the load stops
};

void WriteChunk(rtl::TMemoryStream& stream, const char* type, const Bytes& data, size_t zeros = 0) {
    const uint32_t length = uint32_t(data.size() + zeros);
    const uint8_t head[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
                             uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(type[3])};
    stream.WriteBuffer(head, 8);
    uLong crc = crc32(0, head + 4, 4);
    stream.WriteBuffer(data.data(), int32_t(data.size()));
    crc = crc32(crc, data.data(), uInt(data.size()));
    const Bytes block(1 << 20, 0);
    for (size_t left = zeros; left > 0;) {
        const size_t n = std::min(left, block.size());
        stream.WriteBuffer(block.data(), int32_t(n));
        crc = crc32(crc, block.data(), uInt(n));
        left -= n;
    }
    const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    stream.WriteBuffer(tail, 4);
}

void PrintTo(const PaddedCase& c, std::ostream* os) { *os << c.name; }

class PngPaddedFile : public ::testing::TestWithParam<PaddedCase> {};

// Chunks beside the image data buy no memory: the file is refused, at the header or at the
// padding, and the load commits next to nothing.
TEST_P(PngPaddedFile, IsRefusedWithoutCommittingWhatThePaddingWouldAllow) {
    const PaddedCase& c = GetParam();
    rtl::TMemoryStream stream;
    stream.WriteBuffer(PngSignature, 8);
    WriteChunk(stream, "IHDR", IhdrData(c.width, c.height, c.depth, c.colorType));
    const Bytes text = {'P', 'a', 'd', 0};
    const Bytes padStart = std::string(c.padType) == "tEXt" ? text : Bytes{};
    if (!c.padAfterImageData) WriteChunk(stream, c.padType, padStart, c.pad);
    WriteChunk(stream, "IDAT", Zlib(Bytes(64, 0)));
    if (c.padAfterImageData) WriteChunk(stream, c.padType, padStart, c.pad);
    WriteChunk(stream, "IEND", {});
    stream.SetPosition(0);

    imagetest::TCommitGrowth growth;
    TVsPngImage png;
    ExpectError<EVsPngOutOfResources>([&] { png.LoadFromStream(stream); }, EPngOutOfResourcesText);
    EXPECT_LT(growth.Peak(), size_t(16) << 20);
    EXPECT_EQ(stream.Position(), c.refusedAt);
}

constexpr size_t kPadding = size_t(100) << 20;

INSTANTIATE_TEST_SUITE_P(
    Cases, PngPaddedFile,
    ::testing::Values(
        // A header that its image data could never fill, however much padding stands beside it:
        // refused at the header. 8192 x 8192 RGBA fits the picture limits; 65535 x 65535 does not.
        PaddedCase{"LargestHeaderWithAHundredMegabyteChunk", 65535, 65535, 8, 6, "zzZz", kPadding, false, 8 + 25},
        PaddedCase{"HeaderWithAHundredMegabyteChunk", 8192, 8192, 8, 6, "zzZz", kPadding, false, 8 + 25},
        PaddedCase{"HeaderWithAHundredMegabyteText", 8192, 8192, 8, 6, "tEXt", kPadding, false, 8 + 25},
        PaddedCase{"HeaderWithTheChunkAfterTheImageData", 8192, 8192, 8, 6, "zzZz", kPadding, true, 8 + 25},
        PaddedCase{"GreyHeaderWithAHundredMegabyteChunk", 32768, 4096, 8, 0, "zzZz", kPadding, false, 8 + 25},
        // A small picture with more beside it than the ancillary allowance: refused at that chunk.
        PaddedCase{"SmallPictureWithAHundredMegabyteChunk", 16, 16, 8, 6, "zzZz", kPadding, false, 8 + 25 + 8},
        PaddedCase{"SmallPictureWithAHundredMegabyteText", 16, 16, 8, 6, "tEXt", kPadding, false, 8 + 25 + 8},
        PaddedCase{"SmallPictureWithTheChunkAfterTheImageData", 16, 16, 8, 6, "zzZz", kPadding, true,
                   8 + 25 + 12 + int64_t(Zlib(Bytes(64, 0)).size()) + 8}),
    [](const ::testing::TestParamInfo<PaddedCase>& info) { return std::string(info.param.name); });

TEST(PngPaddedFile, ChunksWithinTheAllowanceAreKept) {
    const Bytes file = PngFile({Chunk("IHDR", IhdrData(2, 2, 8, 0)), Chunk("zzZz", Bytes(size_t(7) << 20, 5)),
                                Chunk("IDAT", Zlib(Bytes(6, 0))), Chunk("IEND", {})});
    TVsPngImage png;
    LoadFromBytes(png, file);
    const Bytes saved = SaveToBytes(png);
    ASSERT_EQ(SplitChunks(saved).at(1).type, "zzZz");
    EXPECT_EQ(SplitChunks(saved).at(1).data, Bytes(size_t(7) << 20, 5));
}

// An RGBA picture whose byte i of row y (filter type 0) is i + y: rows repeat every 256 bytes, so
// the data compresses close to zlib's limit, the case the refusal above must never catch.
Bytes LargeRgbaFile(uint32_t w, uint32_t h) {
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, 9), Z_OK);
    Bytes compressed, row(size_t(w) * 4 + 1), out(1 << 16);
    auto drain = [&](int flush) {
        do {
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            deflate(&zs, flush);
            compressed.insert(compressed.end(), out.data(), out.data() + (out.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    for (uint32_t y = 0; y < h; ++y) {
        row[0] = 0;
        for (uint32_t i = 1; i < row.size(); ++i) row[i] = uint8_t(i - 1 + y);
        zs.next_in = row.data();
        zs.avail_in = uInt(row.size());
        drain(Z_NO_FLUSH);
    }
    zs.next_in = nullptr;
    zs.avail_in = 0;
    drain(Z_FINISH);
    deflateEnd(&zs);
    return PngFile({Chunk("IHDR", IhdrData(w, h, 8, 6)), Chunk("IDAT", compressed), Chunk("IEND", {})});
}

TEST(PngLargePicture, EightThousandSquareRgbaStillLoads) {
    const uint32_t size = 8192;
    const Bytes file = LargeRgbaFile(size, size);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(file.data(), int32_t(file.size()));
    stream.SetPosition(0);
    TVsPngImage png;
    png.LoadFromStream(stream);
    ASSERT_EQ(png.Width(), int(size));
    ASSERT_EQ(png.Height(), int(size));
    for (uint32_t y : {0u, 1u, 4097u, size - 1}) {
        for (uint32_t x : {0u, 5u, size - 1}) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            const uint8_t r = uint8_t(4 * x + y);
            EXPECT_EQ(png.Pixels(int(x), int(y)), vcl::TColor(RGB(r, uint8_t(r + 1), uint8_t(r + 2))));
            EXPECT_EQ(png.AlphaScanline(int32_t(y))[x], uint8_t(r + 3));
        }
    }
}

}  // namespace
