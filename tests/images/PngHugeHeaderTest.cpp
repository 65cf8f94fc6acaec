// A header alone must not decide how much memory a load takes: tiny files declaring huge pictures
// are refused before their pixel memory is asked for, and large real pictures still load.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "images/png/uVsPngImage.h"
#include "platform/rtl/Classes.h"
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
