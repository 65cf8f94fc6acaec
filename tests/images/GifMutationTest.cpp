// Every corpus file re-encoded and decoded again gives its indices; and cut short, with bytes
// flipped, with hostile lengths and code sizes, every load ends in frames or a GIF error, the
// frames' memory bounded by the file, what loads plays as an animation, is optimised and merges
// its colour maps (or fails with a GIF error), and can be written and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "images/gif/uVsGIFCodec.h"
#include "tests/images/support/GifDrivenClock.h"
#include "tests/images/support/GifTestCodec.h"
#include "tests/images/support/PngSurface.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/TestFiles.h"

using namespace giftest;

namespace {

class GifRoundTrip : public ::testing::TestWithParam<std::wstring> {};

TEST_P(GifRoundTrip, EveryFrameReEncodedDecodesToTheSameIndices) {
    Loaded loaded = LoadGif(CorpusFile(GetParam()));
    for (TVsGIFFrame* frame : PixelFrames(*loaded.image)) {
        const Bytes indices = FrameIndices(*frame);
        const int bits = std::max(1, 32 - __builtin_clz(uint32_t(*std::max_element(indices.begin(), indices.end())) | 1));
        const Bytes coded = LibraryLzw(indices, frame->Width(), frame->Height(), frame->Interlaced(), bits);
        EXPECT_EQ(coded, ReferenceLzw(indices, frame->Width(), frame->Height(), frame->Interlaced(), bits));
        EXPECT_EQ(DecodeFrame(coded, frame->Width(), frame->Height(), frame->Interlaced()).indices, indices);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GifRoundTrip, ::testing::ValuesIn(CorpusFiles()), testsupport::FileStemName());

struct Mutant {
    std::string what;
    Bytes file;
};

// Where the blocks of a file start, as far as they can be followed.
struct Layout {
    std::vector<size_t> lengthBytes;  // sub-block and extension size bytes
    std::vector<size_t> codeSizes;    // LZW code-size bytes
    std::vector<size_t> descriptors;  // image separators
    std::vector<size_t> blocks;       // block starts
};

Layout Follow(const Bytes& f) {
    Layout l;
    if (f.size() < 13) return l;
    size_t p = 13 + ((f[10] & 0x80) ? size_t(3) << ((f[10] & 7) + 1) : 0);
    auto subBlocks = [&](size_t q) {
        while (q < f.size() && f[q] != 0) {
            l.lengthBytes.push_back(q);
            q += size_t(f[q]) + 1;
        }
        return q + 1;
    };
    while (p < f.size()) {
        l.blocks.push_back(p);
        if (f[p] == 0x21 && p + 2 < f.size()) {
            p = subBlocks(p + 2);
        } else if (f[p] == 0x2C && p + 10 < f.size()) {
            l.descriptors.push_back(p);
            size_t q = p + 10 + ((f[p + 9] & 0x80) ? size_t(3) << ((f[p + 9] & 7) + 1) : 0);
            l.codeSizes.push_back(q);
            p = subBlocks(q + 1);
        } else {
            break;
        }
    }
    return l;
}

std::vector<Mutant> Mutants(const Bytes& file) {
    std::vector<Mutant> out;
    const Layout l = Follow(file);
    auto put = [&](std::string what, size_t at, uint8_t value) {
        if (at >= file.size()) return;
        Bytes m = file;
        m[at] = value;
        out.push_back({std::move(what) + " at " + std::to_string(at), std::move(m)});
    };

    std::vector<size_t> cuts = {0, 3, 6, 10, 13};
    for (size_t b : l.blocks)
        for (size_t c : {b, b + 1, b + 2, b + 5, b + 11}) cuts.push_back(c);
    for (int k = 1; k < 16; ++k) cuts.push_back(file.size() * size_t(k) / 16);
    for (size_t c : cuts)
        if (c < file.size()) out.push_back({"cut at " + std::to_string(c), Bytes(file.begin(), file.begin() + long(c))});

    for (int k = 0; k < 48; ++k) {
        const size_t at = file.size() * size_t(k) / 48;
        put("flip", at, uint8_t(file[at] ^ (k % 3 == 0 ? 0xFF : 1u << (k % 8))));
    }
    put("global table size", 10, uint8_t(file.size() > 10 ? file[10] | 0x87 : 0));
    // Every size byte of a small file; a spread of them in a large one.
    const size_t step = std::max<size_t>(1, l.lengthBytes.size() / 24);
    for (size_t i = 0; i < l.lengthBytes.size(); i += step)
        for (uint8_t v : {0, 1, 254, 255}) put("length " + std::to_string(v), l.lengthBytes[i], v);
    for (size_t at : l.codeSizes)
        for (uint8_t v : {0, 1, 7, 11, 12, 13, 255}) put("code size " + std::to_string(v), at, v);
    for (size_t at : l.descriptors) {
        for (size_t field = 1; field <= 7; field += 2) {
            Bytes m = file;
            if (at + field + 1 >= m.size()) continue;
            m[at + field] = m[at + field + 1] = 0xFF;
            out.push_back({"descriptor field " + std::to_string(field) + " 65535 at " + std::to_string(at), m});
        }
        Bytes both = file;
        if (at + 8 < both.size()) {
            std::fill(both.begin() + long(at) + 5, both.begin() + long(at) + 9, uint8_t(0xFF));
            out.push_back({"65535 x 65535 at " + std::to_string(at), both});
        }
        put("local table size", at + 9, uint8_t(at + 9 < file.size() ? file[at + 9] | 0x87 : 0));
    }
    return out;
}

bool IsGIFError(const std::string& error) { return error.rfind("EVsGIFException:", 0) == 0; }

// The picture the bytes load as, played through on a driven clock (drawn, each frame stepped to),
// then optimised with every option and its maps merged. Gives the error that ended it, if any.
std::optional<std::string> PlayAndOptimize(const Bytes& file) {
    DrivenClock clock;
    DrivenImage image(clock);
    return ErrorOf([&] {
        BytesStream stream(file);
        image.LoadFromStream(stream);
        image.SetAnimate(true);
        pngtest::Surface surface(16, 16);
        const RECT rect{0, 0, 16, 16};
        surface.Canvas().StretchDraw(rect, image);
        for (int i = 0; i <= image.Images().Count() && clock.Fire(); ++i) surface.Canvas().StretchDraw(rect, image);
        image.Optimize(GIFAllOptimizeOptions);
        image.OptimizeColorMap();
        surface.Canvas().StretchDraw(rect, image);
    });
}

class GifMutation : public ::testing::TestWithParam<std::wstring> {};

TEST_P(GifMutation, EndsInFramesOrAGIFError) {
    const Bytes file = CorpusFile(GetParam());
    ASSERT_FALSE(file.empty());
    for (const Mutant& m : Mutants(file)) {
        SCOPED_TRACE(m.what);
        testsupport::ScopedHeapCheck heaps;
        Loaded loaded;
        try {
            loaded = LoadGif(m.file);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a GIF error: " << e.what();
            continue;
        }
        if (loaded.error) {
            EXPECT_TRUE(IsGIFError(*loaded.error)) << *loaded.error;
        }
        uint64_t pixels = 0;
        for (int i = 0; i < loaded.image->Images().Count(); ++i) pixels += loaded.image->Images().Frames(i)->DataSize();
        // A byte of codes yields at most 8 codes of at most 4096 pixels.
        EXPECT_LE(pixels, uint64_t(m.file.size()) * 8 * 4096);
        if (loaded.error || loaded.image->Empty()) continue;
        if (const auto error = PlayAndOptimize(m.file)) {
            EXPECT_TRUE(IsGIFError(*error)) << *error;
        }
        // What loaded is written as a file that reads back to the same indices, or refused with a GIF error.
        Bytes saved;
        try {
            saved = SaveGif(*loaded.image);
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(IsGIFError(std::string(e.ClassName()) + ":")) << e.ClassName() << ": " << e.what();
            continue;
        }
        Loaded again = LoadGif(saved);
        EXPECT_FALSE(again.error) << *again.error;
        const auto before = PixelFrames(*loaded.image), after = PixelFrames(*again.image);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(FrameIndices(*before[i]), FrameIndices(*after[i])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GifMutation, ::testing::ValuesIn(CorpusFiles()), testsupport::FileStemName());

}  // namespace
