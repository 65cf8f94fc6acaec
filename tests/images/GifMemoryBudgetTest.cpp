// What a GIF load may take: each frame no more indices than its own image data can decode to, all
// frames together no more than the stream's share and the picture library's limits. Files crafted
// to ask for far more load or fail with the picture's own error within a small commit; frames
// coded as tightly as LZW allows, and an ordinary animation, load as before.
#include <gtest/gtest.h>

#include <functional>

#include "images/gif/uVsGIFCodec.h"
#include "tests/images/support/GifPictureFixture.h"
#include "tests/images/support/GifTestCodec.h"
#include "tests/images/support/ImageMemory.h"
#include "tests/support/ExpectError.h"

using namespace giftest;

namespace {

constexpr size_t kMiB = size_t(1) << 20;

// Image data of a clear and an end code, then Extra bytes of further sub-blocks before the terminator.
Bytes ClearAndEnd(int codeSize, size_t extra = 0) {
    const int clear = 1 << codeSize;
    Bytes data = PackCodes(codeSize, {{clear, codeSize + 1}, {clear + 1, codeSize + 1}});
    data.pop_back();  // the terminator goes after the extra sub-blocks
    if (extra > 0) {
        const Bytes more = SubBlocks(Bytes(extra, 0x5A));
        data.insert(data.end(), more.begin(), more.end() - 1);
    }
    data.push_back(0);
    return data;
}

struct HostileCase {
    const char* name;
    std::function<Bytes()> make;
    bool outOfMemory;  // the load ends with the picture's out-of-memory error
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

// Frames of 12000 x 12000 that each hold only a clear and an end code, and 14 KB of sub-blocks after the last.
Bytes LargeScreenFrames(int n) {
    GifBuilder b;
    b.Header(12000, 12000, Greys(256));
    for (int i = 0; i < n; ++i) b.Image(0, 0, 12000, 12000, ClearAndEnd(8, i == n - 1 ? 14000 : 0));
    return b.Trailer();
}

const HostileCase hostileCases[] = {
    {"LargeScreen1Frame", [] { return LargeScreenFrames(1); }, false},
    {"LargeScreen4Frames", [] { return LargeScreenFrames(4); }, false},
    {"LargeScreen8Frames", [] { return LargeScreenFrames(8); }, false},
    {"LargeScreen12Frames", [] { return LargeScreenFrames(12); }, false},
    {"OneFrame17321Square",
     [] {
         // Code size 0 and 9 KB of codes: a third of a gigabyte asked for.
         Bytes data{0};
         const Bytes codes = SubBlocks(Bytes(9200, 0x00));
         data.insert(data.end(), codes.begin(), codes.end());
         return Bytes(GifBuilder().Header(17321, 17321, Greys(2)).Image(0, 0, 17321, 17321, data).Trailer());
     },
     false},
    {"WidthZeroFramesGrowTheScreen",
     [] {
         // Each frame of width 0 takes the screen's size at an offset, which grows the screen.
         GifBuilder b;
         b.Header(8, 8, Greys(4));
         for (int i = 0; i < 1200; ++i) b.Image(8, 8, 0, 0, ClearAndEnd(2));
         return Bytes(b.Trailer());
     },
     false},
    {"SmallFramesBeyondTheStreamsShare",
     [] {
         // Frames small enough to be kept whatever their data holds, more of them than the stream pays for.
         GifBuilder b;
         b.Header(256, 256, Greys(4));
         for (int i = 0; i < 1200; ++i) b.Image(0, 0, 256, 256, ClearAndEnd(2));
         return Bytes(b.Trailer());
     },
     true},
};

class GifHostileFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(GifHostileFile, LoadsOrFailsWithThePicturesErrorWithinASmallCommit) {
    const Bytes file = GetParam().make();
    imagetest::TCommitGrowth growth;
    Loaded loaded = LoadGif(file);
    EXPECT_LT(growth.Peak(), 64 * kMiB);
    if (GetParam().outOfMemory) {
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(*loaded.error, "EVsGIFOutOfMemory: " + rtl::WideToUtf8(std::wstring(sOutOfMemory)));
    } else {
        EXPECT_FALSE(loaded.error) << *loaded.error;
    }
    uint64_t pixels = 0;
    for (int i = 0; i < loaded.image->Images().Count(); ++i) pixels += loaded.image->Images().Frames(i)->DataSize();
    EXPECT_LE(pixels, uint64_t(file.size()) * GIFPixelsPerFileByte);
}

INSTANTIATE_TEST_SUITE_P(Crafted, GifHostileFile, ::testing::ValuesIn(hostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TightCase {
    const char* name;
    int width, height, bits;
    friend void PrintTo(const TightCase& c, std::ostream* os) { *os << c.name; }
};

class GifDecodablePixels : public ::testing::TestWithParam<TightCase> {};

TEST_P(GifDecodablePixels, BoundsAFrameOfOneColourAndLoadsIt) {
    // One colour gives LZW's longest strings: the most pixels a byte of codes can stand for.
    const TightCase& c = GetParam();
    const Bytes indices(size_t(c.width) * size_t(c.height), 0);
    const Bytes coded = LibraryLzw(indices, c.width, c.height, false, c.bits);
    uint64_t dataBytes = 0;
    for (size_t at = 1; at < coded.size() && coded[at] != 0; at += size_t(coded[at]) + 1) dataBytes += coded[at];
    const uint64_t bound = GIFDecodablePixels(dataBytes, coded[0]);
    EXPECT_GE(bound, indices.size());
    EXPECT_LE(bound, 2 * indices.size() + 64) << "close to what the data can hold";
    EXPECT_EQ(DecodeFrame(coded, c.width, c.height).indices, indices);
}

const TightCase tightCases[] = {
    {"Tiny", 3, 1, 2},     {"CodeSize2", 300, 200, 2},  {"CodeSize8", 640, 480, 8},
    {"Large", 4096, 2048, 8}, {"OneBit", 2000, 2000, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, GifDecodablePixels, ::testing::ValuesIn(tightCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifDecodablePixels, FewBytesDecodeToFewPixels) {
    EXPECT_EQ(GIFDecodablePixels(0, 8), 0u);
    EXPECT_EQ(GIFDecodablePixels(1, 8), 0u) << "not one 9-bit code";
    EXPECT_EQ(GIFDecodablePixels(2, 8), 1u);
    // Codes of 3 bits, then of 4 once the table reaches 8 entries: 1 + 2 + 3, then 4 + 5 + 6.
    EXPECT_EQ(GIFDecodablePixels(3, 2), 21u);
}

TEST(GifPictureBudget, AnAnimationOfLocalTablesAndEveryDisposalLoadsAsBefore) {
    TVsGIFImage image;
    AddAnimation(image, 300, 64, 48, 5);
    const Bytes file = SaveGif(image);
    Loaded loaded = LoadGif(file);
    ASSERT_FALSE(loaded.error) << *loaded.error;
    EXPECT_EQ(loaded.image->Messages(), "");
    ASSERT_EQ(loaded.image->Images().Count(), 300);
    for (int f = 0; f < 300; ++f)
        EXPECT_EQ(FrameIndices(*loaded.image->Images().Frames(f)), FrameIndices(*image.Images().Frames(f))) << f;
}

TEST(GifPictureBudget, AFrameBeyondTheLimitsIsRefusedAndLeftAsItWas) {
    TVsGIFImage image;
    TVsGIFFrame& frame = AddFrame(image, 0, 0, 2, 1, {0, 1}, {kRed, kGreen});
    testsupport::ExpectError<EVsGIFOutOfMemory>([&] { frame.SetBounds(0, 0, 65535, 65535); }, sOutOfMemory);
    EXPECT_EQ(frame.Width(), 2);
    EXPECT_EQ(FrameIndices(frame), (Bytes{0, 1}));
}

}  // namespace
