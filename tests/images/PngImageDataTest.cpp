/*
 * Decodes generated images of fifteen colour type and depth pairs through the chunk owner and
 * compares the planes with the image they were encoded from. One test only decodes, over several
 * sizes with and without interlacing. The other also saves, has a second decoder read the saved
 * bytes, then loads them again. Since saving is lossy for some depths, that test compares with the
 * result of AfterSave, not with the source image.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngImageData.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngTestCodec.h"

using namespace pngtest;

namespace {

struct Kind {
    uint8_t colorType, depth;
};
constexpr Kind kAllKinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                              {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
// The widths are odd, so rows below 8 bits end in a part-filled byte. A 1x1 image leaves six of
// the seven Adam7 passes empty.
constexpr uint32_t kSizes[][2] = {{1, 1}, {3, 5}, {7, 1}, {1, 9}, {13, 11}, {37, 17}};

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    return "type" + std::to_string(info.param.colorType) + "_depth" + std::to_string(info.param.depth);
}

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of Kind.
// The casts keep the bytes from being printed as characters.
void PrintTo(const Kind& k, std::ostream* os) { *os << "colour type " << int(k.colorType) << ", depth " << int(k.depth); }

class PngKindTest : public ::testing::TestWithParam<Kind> {};

// What a save followed by a load must give for an image: 16-bit samples lose their low byte,
// 2-bit images come back as 4-bit ones (grey rescaled to the same shade).
Image AfterSave(Image im) {
    // A sample of 0x1234 is expected back as 0x1200.
    if (im.depth == 16)
        for (auto& s : im.samples) s &= 0xFF00;
    if (im.depth == 2) {
        im.depth = 4;
        // Shades 0, 1, 2, 3 become 0, 5, 10, 15, so 2 of 3 equals 10 of 15. Palette samples are
        // indices and keep their value.
        if (im.colorType == 0)
            for (auto& s : im.samples) s = uint16_t(s * 5);
    }
    return im;
}

TEST_P(PngKindTest, DecodesEveryFilterPlainAndInterlacedAtOddSizes) {
    const Kind k = GetParam();
    for (bool adam7 : {false, true}) {
        for (auto [w, h] : kSizes) {
            SCOPED_TRACE(::testing::Message() << (adam7 ? "Adam7 " : "plain ") << w << "x" << h);
            Image ref = RandomImage(k.colorType, k.depth, w, h, w * 31 + h);
            EncodeOptions opt;
            opt.adam7 = adam7;
            opt.idatSplit = 7;  // many image-data chunks, split at arbitrary points
            TVsPngChunkOwner owner;
            LoadFromBytes(owner, EncodePng(ref, opt));
            EXPECT_EQ(ComparePlanes(owner, ref), "");
        }
    }
}

TEST_P(PngKindTest, SaveAndLoadKeepThePixels) {
    const Kind k = GetParam();
    for (bool adam7 : {false, true}) {
        SCOPED_TRACE(adam7 ? "Adam7" : "plain");
        Image ref = RandomImage(k.colorType, k.depth, 29, 19, 7);
        TVsPngChunkOwner first;
        EncodeOptions opt;
        opt.adam7 = adam7;
        LoadFromBytes(first, EncodePng(ref, opt));
        first.fFilters = {pfNone, pfSub, pfUp, pfAverage, pfPaeth};
        const Bytes saved = SaveToBytes(first);

        // The written file is a valid PNG of the expected kind for an independent decoder.
        const Image expected = AfterSave(ref);
        Image independent = DecodePng(saved);
        EXPECT_EQ(independent.depth, expected.depth);
        EXPECT_EQ(independent.samples, expected.samples);

        TVsPngChunkOwner second;
        LoadFromBytes(second, saved);
        EXPECT_EQ(second.fInterlaceMethod, adam7 ? imAdam7 : imNone);
        EXPECT_EQ(ComparePlanes(second, expected), "");
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, PngKindTest, ::testing::ValuesIn(kAllKinds), KindName);

}  // namespace
