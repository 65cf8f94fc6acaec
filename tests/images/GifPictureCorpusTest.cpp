// The GIF corpus through the picture class: frame count, delays, disposals, loop count and the
// screen after each frame (both 32-bit targets, in order and out of it) against the reference composed from giflib's
// reading (tests/images/data, made by make_gif_reference.sh); and every file that loads saved and
// loaded again with its frames, maps, extensions and pixels.
#include <gtest/gtest.h>

#include "images/gif/uVsGIFExtensions.h"
#include "platform/gr32/Bitmap32.h"
#include "tests/images/support/GifPictureFixture.h"
#include "tests/support/ExpectError.h"
#include "tests/support/TestFiles.h"

using namespace giftest;

namespace {

// The 32-bit bitmap's hash, and the platform bitmap's.
using giftest::Hash;
// Declaring this overload hides the Hash that the using directive would find, so the using
// declaration above is needed for the calls on a TBitmap32 to resolve.
uint64_t Hash(vcl::TBitmap& b) {
    const std::vector<uint32_t> pixels = Pixels(b);
    // Four bytes for each pixel go in, in memory order, so a 2 x 1 bitmap hashes 8 bytes.
    return Fnv1a64(reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
}

// Loop extensions hang on frames, so every frame's list is searched in order. The first one found
// gives the count; a picture with none gives -1, which the reference must also hold.
int LoopCount(TVsGIFImage& image) {
    for (int i = 0; i < image.Images().Count(); ++i) {
        const TVsGIFExtensionList& list = image.Images().Frames(i)->Extensions();
        for (int j = 0; j < list.Count(); ++j)
            if (const auto* loop = dynamic_cast<const TVsGIFLoopExtension*>(list.Extensions(j))) return loop->Loops();
    }
    return -1;
}

// The parameter is the file's UTF-8 name, the key into both references.
class GifPictureCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(GifPictureCorpus, FramesAndTheirCompositionMatchTheReference) {
    const RefComposite& want = CompositeReference().at(GetParam());
    const RefFile& read = Reference().at(GetParam());
    Loaded loaded = LoadGif(CorpusFile(rtl::Utf8ToWide(GetParam())));
    ASSERT_FALSE(loaded.error) << *loaded.error;
    TVsGIFImage& image = *loaded.image;
    // Stops the test on a mismatch, because the loops below use the reference's count to index the
    // picture's frames.
    ASSERT_EQ(image.Images().Count(), want.frames);
    EXPECT_EQ(image.Width(), want.screenWidth);
    EXPECT_EQ(image.Height(), want.screenHeight);
    EXPECT_EQ(LoopCount(image), want.loops);
    for (int k = 0; k < want.frames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const TVsGIFGraphicControlExtension* gce = image.Images().Frames(k)->GraphicControlExtension();
        const RefImage& frame = read.images[size_t(k)];
        // A frame must have a graphic control block exactly where giflib read one; delay and
        // disposal are compared only then.
        ASSERT_EQ(gce != nullptr, frame.hasGce);
        if (gce) {
            EXPECT_EQ(gce->Delay(), frame.delay);
            // Only the low two bits count here, so a disposal of 5 compares as 1.
            EXPECT_EQ(gce->Disposal() & 3, frame.disposal);
        }
        gr32::TBitmap32 composed;
        ASSERT_TRUE(image.GetBitmap32(k, composed));
        EXPECT_EQ(Hash(composed), want.hashes[size_t(k)]);
        vcl::TBitmap platform;
        ASSERT_TRUE(image.GetBitmap32(k, platform));
        EXPECT_EQ(platform.PixelFormat(), vcl::pf32bit);
        EXPECT_EQ(Hash(platform), want.hashes[size_t(k)]) << "platform bitmap";
    }
    // Backwards, each frame composed again from the start; then the last after the first.
    std::vector<int> order;
    // Three frames give the order 2, 1, 0, 2. A result wrongly carried over from a later frame
    // would change a hash.
    for (int k = want.frames - 1; k >= 0; --k) order.push_back(k);
    order.push_back(want.frames - 1);
    for (int k : order) {
        gr32::TBitmap32 composed;
        ASSERT_TRUE(image.GetBitmap32(k, composed));
        EXPECT_EQ(Hash(composed), want.hashes[size_t(k)]) << "frame " << k << " out of order";
    }
}

INSTANTIATE_TEST_SUITE_P(Giflib, GifPictureCorpus, ::testing::ValuesIn(ComposedCorpusFiles()),
                         testsupport::FileStemName());

// These files load without an error; it is composing frame 0 that must throw, for both kinds of
// target.
TEST(GifPictureCorpusDetail, FilesThatCannotBeComposedFailWithThePicturesError) {
    for (const char* name : {"no_colour_table.gif", "screen_65535.gif"}) {
        SCOPED_TRACE(name);
        Loaded loaded = LoadGif(CorpusFile(rtl::Utf8ToWide(name)));
        ASSERT_FALSE(loaded.error);
        // The reference's status chooses the text: "toolarge" expects the out-of-memory message,
        // any other status the missing table's.
        const std::wstring message = CompositeReference().at(name).status == "toolarge"
                                         ? std::wstring(sOutOfMemory)
                                         : L"No global or local color table defined";
        gr32::TBitmap32 composed;
        vcl::TBitmap platform;
        testsupport::ExpectError<EVsGIFException>([&] { loaded.image->GetBitmap32(0, composed); }, message);
        testsupport::ExpectError<EVsGIFException>([&] { loaded.image->GetBitmap32(0, platform); }, message);
    }
}

// Every frame's blocks as the picture writes them: its extensions, descriptor, map and indices.
struct FrameBlocks {
    Bytes extensions;
    TVsImageDescriptor descriptor;
    std::vector<TVsGIFColor> map;
    Bytes indices;
};

// Copies everything out, so two pictures can be compared block by block. The extensions go through
// their own SaveToStream, which makes one byte comparison cover their order and contents. A frame
// without a local map gives an empty vector.
std::vector<FrameBlocks> Blocks(TVsGIFImage& image) {
    std::vector<FrameBlocks> out;
    for (int i = 0; i < image.Images().Count(); ++i) {
        TVsGIFFrame& f = *image.Images().Frames(i);
        rtl::TMemoryStream ext;
        f.Extensions().SaveToStream(ext);
        out.push_back({ext.Bytes(), f.ImageDescriptor(),
                       std::vector<TVsGIFColor>(f.ColorMap().Data(), f.ColorMap().Data() + f.ColorMap().Count()),
                       FrameIndices(f)});
    }
    return out;
}

class GifPictureRoundTrip : public ::testing::TestWithParam<std::wstring> {};

TEST_P(GifPictureRoundTrip, SavedAndLoadedAgainKeepsEveryBlock) {
    // A load that ends with an error keeps the frames read before it; those are saved too.
    Loaded first = LoadGif(CorpusFile(GetParam()));
    // With no frame read there is nothing to write, and the save must refuse.
    if (first.image->Empty()) {
        testsupport::ExpectError<EVsGIFException>([&] { SaveGif(*first.image); }, L"Cannot save empty GIF");
        return;
    }
    if (GetParam() == L"no_colour_table.gif") {
        // Without any colour table an index has no colour to be written with.
        testsupport::ExpectError<EVsGIFException>([&] { SaveGif(*first.image); }, L"Color not in color table");
        return;
    }
    const Bytes saved = SaveGif(*first.image);
    EXPECT_FALSE(first.image->Modified());
    Loaded second = LoadGif(saved);
    // The first load may have ended with an error, but what was saved from it must load without
    // one.
    ASSERT_FALSE(second.error) << *second.error;
    // Both are taken after the save, so anything saving changes in the first picture is in a as
    // well.
    const auto a = Blocks(*first.image), b = Blocks(*second.image);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(a[i].extensions, b[i].extensions);
        EXPECT_EQ(a[i].descriptor.Left, b[i].descriptor.Left);
        EXPECT_EQ(a[i].descriptor.Top, b[i].descriptor.Top);
        EXPECT_EQ(a[i].descriptor.Width, b[i].descriptor.Width);
        EXPECT_EQ(a[i].descriptor.Height, b[i].descriptor.Height);
        // Of the packed bits only the interlace flag is compared. Those describing the local
        // colour table are left out; the map itself is compared next.
        EXPECT_EQ(a[i].descriptor.PackedFields & 0x40, b[i].descriptor.PackedFields & 0x40);
        EXPECT_EQ(a[i].map, b[i].map);
        EXPECT_EQ(a[i].indices, b[i].indices);
    }
    const auto& g1 = first.image->GlobalColorMap();
    const auto& g2 = second.image->GlobalColorMap();
    EXPECT_EQ(std::vector<TVsGIFColor>(g1.Data(), g1.Data() + g1.Count()),
              std::vector<TVsGIFColor>(g2.Data(), g2.Data() + g2.Count()));
    EXPECT_EQ(first.image->Width(), second.image->Width());
    EXPECT_EQ(first.image->Height(), second.image->Height());
    // The first save may differ from the corpus file's bytes, but from then on loading and saving
    // must change nothing.
    EXPECT_EQ(SaveGif(*second.image), saved) << "a second save writes the same bytes";
}

// This runs over CorpusFiles(), not the composed list above, so the test body has to handle empty
// pictures and the file without a colour table itself.
INSTANTIATE_TEST_SUITE_P(Corpus, GifPictureRoundTrip, ::testing::ValuesIn(CorpusFiles()), testsupport::FileStemName());

}  // namespace
