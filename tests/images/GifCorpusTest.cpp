// The GIF corpus read by the library against what giflib read from the same files (the committed
// reference of tests/images/data): every frame's geometry, graphic control values and indices.
#include <gtest/gtest.h>

#include <algorithm>

#include "images/gif/uVsGIFExtensions.h"
#include "tests/images/support/GifTestCodec.h"
#include "tests/support/TestFiles.h"

using namespace giftest;

namespace {

// Every file giflib reads, but those whose load the library ends with an error (tabled below).
std::vector<std::string> ReferencedFiles() {
    std::vector<std::string> names;
    for (const auto& [name, ref] : Reference())
        if (ref.ok && name != "app_size7.gif" && name != "left_width_overflow.gif") names.push_back(name);
    return names;
}

class GifCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(GifCorpus, FramesMatchTheReference) {
    const RefFile& ref = Reference().at(GetParam());
    const Bytes file = CorpusFile(rtl::Utf8ToWide(GetParam()));
    ASSERT_FALSE(file.empty());
    Loaded loaded = LoadGif(file);
    EXPECT_FALSE(loaded.error) << *loaded.error;
    const std::vector<TVsGIFFrame*> frames = PixelFrames(*loaded.image);
    ASSERT_GE(frames.size(), ref.images.size()) << loaded.image->Messages();
    for (size_t i = 0; i < ref.images.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const RefImage& want = ref.images[i];
        const TVsGIFFrame& got = *frames[i];
        EXPECT_EQ(got.Left(), want.left);
        EXPECT_EQ(got.Top(), want.top);
        ASSERT_EQ(got.Width(), want.width);
        ASSERT_EQ(got.Height(), want.height);
        EXPECT_EQ(got.Interlaced(), want.interlace);
        EXPECT_EQ(got.ColorMap().Count(), want.localCount);
        const TVsGIFGraphicControlExtension* gce = got.GraphicControlExtension();
        ASSERT_EQ(gce != nullptr, want.hasGce);
        if (gce) {
            EXPECT_EQ(gce->Delay(), want.delay);
            EXPECT_EQ(gce->Disposal() & 3, want.disposal);
            EXPECT_EQ(gce->Transparent() ? gce->TransparentColorIndex() : -1, want.transparent);
        }
        const Bytes indices = FrameIndices(got);
        if (!want.pixels.empty())
            EXPECT_EQ(indices, want.pixels);
        else
            EXPECT_EQ(Fnv1a64(indices.data(), indices.size()), want.hash);
    }
    EXPECT_EQ(loaded.image->GlobalColorMap().Count(), ref.globalCount);
}

INSTANTIATE_TEST_SUITE_P(Giflib, GifCorpus, ::testing::ValuesIn(ReferencedFiles()), testsupport::FileStemName());

// Files whose reading the library ends otherwise than giflib, or that giflib refuses: what the
// picture holds afterwards, the warnings in order and the error that ends the load.
struct BrokenCase {
    const char* file;
    const char* warnings;
    const char* error;  // "" when the load completes
    int frames;         // frames in the list, with or without indices
    int referenceFrames;  // leading frames that must still match the reference
};

const BrokenCase brokenCases[] = {
    {"app_size7.gif", "", "EVsGIFException: Unsupported Application Extension block size", 1, 1},
    {"code_size_12.gif", "Invalid GIF data | Unknown GIF block type | Invalid Image trailer", "", 0, 0},
    {"colour_table_truncated.gif", "Premature end of data", "", 0, 0},
    {"ext_only_frames.gif", "Frame contains multiple Graphic Control Extension blocks", "", 3, 2},
    {"ext_unknown_label.gif", "Unknown extension type", "", 2, 2},
    {"frame_larger_than_screen.gif", "Image exceeds Logical Screen size", "", 1, 1},
    {"frame_width_zero.gif", "Image exceeds Logical Screen size | Image exceeds Logical Screen size", "", 3, 0},
    {"left_width_overflow.gif", "Invalid image size | Image data exceeds image size",
     "EVsGIFException: Invalid image size", 1, 1},
    {"lzw_no_end_code.gif", "Decoder bit buffer under-run", "", 1, 1},
    {"lzw_no_terminator.gif", "Premature end of data", "", 1, 1},
    {"lzw_truncated.gif", "Decoder bit buffer under-run", "", 1, 0},
    {"no_trailer.gif", "", "", 2, 2},
    {"plain_text.gif", "Frame contains multiple Graphic Control Extension blocks", "", 1, 1},
    {"signature_lowercase.gif", "", "", 1, 1},
    {"truncated_in_frame2.gif", "Premature end of data | Decoder bit buffer under-run", "", 2, 1},
    {"unknown_block_0x99.gif", "Unknown GIF block type | Invalid Image trailer", "", 1, 1},
    {"zero_bytes_between_blocks.gif", "", "", 2, 2},
};

class GifBrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(GifBrokenFile, KeepsWhatWasCompleteAndWarns) {
    const BrokenCase& c = GetParam();
    Loaded loaded = LoadGif(CorpusFile(rtl::Utf8ToWide(c.file)));
    EXPECT_EQ(loaded.error.value_or(""), c.error);
    EXPECT_EQ(loaded.image->Messages(), c.warnings);
    for (const Warned& w : loaded.image->warnings) EXPECT_EQ(w.severity, gsWarning);
    EXPECT_EQ(loaded.image->Images().Count(), c.frames);
    const RefFile& ref = Reference().at(c.file);
    const std::vector<TVsGIFFrame*> frames = PixelFrames(*loaded.image);
    ASSERT_GE(frames.size(), size_t(c.referenceFrames));
    for (int i = 0; i < c.referenceFrames; ++i) EXPECT_EQ(FrameIndices(*frames[size_t(i)]), ref.images[size_t(i)].pixels) << i;
}

INSTANTIATE_TEST_SUITE_P(Corpus, GifBrokenFile, ::testing::ValuesIn(brokenCases), testsupport::FileStemName());

// What the table's counts cannot show.
TEST(GifBrokenFileDetail, PartialFramesKeepTheFillValue) {
    // Cut inside frame 2's data: the rows never decoded keep 0.
    Loaded cut = LoadGif(CorpusFile(L"truncated_in_frame2.gif"));
    const TVsGIFFrame& frame2 = *cut.image->Images().Frames(1);
    const Bytes indices = FrameIndices(frame2);
    ASSERT_EQ(indices.size(), size_t(32 * 32));
    EXPECT_TRUE(std::all_of(indices.end() - 32, indices.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_FALSE(std::all_of(indices.begin(), indices.begin() + 32, [](uint8_t v) { return v == 0; }));

    // A frame of width 0 takes the screen's size and holds the fill value.
    Loaded zero = LoadGif(CorpusFile(L"frame_width_zero.gif"));
    const TVsGIFFrame& wide = *zero.image->Images().Frames(1);
    EXPECT_EQ(wide.Width(), 8);
    EXPECT_EQ(wide.Height(), 8);
    const Bytes filled = FrameIndices(wide);
    EXPECT_TRUE(std::all_of(filled.begin(), filled.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(zero.image->Width(), 10);

    // The complete entries of a cut global table are kept.
    Loaded table = LoadGif(CorpusFile(L"colour_table_truncated.gif"));
    EXPECT_EQ(table.image->GlobalColorMap().Count(), 100 / 3);

    // The graphic control extension of a frame is the first in front of it.
    Loaded extOnly = LoadGif(CorpusFile(L"ext_only_frames.gif"));
    const TVsGIFFrame& second = *extOnly.image->Images().Frames(1);
    EXPECT_EQ(second.Extensions().Count(), 3);
    EXPECT_EQ(second.GraphicControlExtension(), second.Extensions().Extensions(0));
    EXPECT_TRUE(extOnly.image->Images().Frames(2)->Empty());
}

}  // namespace
