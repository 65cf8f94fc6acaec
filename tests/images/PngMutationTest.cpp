// Every corpus file cut short, with bytes flipped (with and without a repaired CRC) and with
// hostile chunk lengths: each load ends in a picture or in one of the PNG exceptions, and a
// picture that loads can be written and read back; and pictures drawn into hostile rectangles.
// ctest's timeout is the guard against a hang.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngImage.h"
#include "platform/rtl/SysUtils.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngSurface.h"
#include "tests/images/support/PngTestCodec.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/TestFiles.h"

using namespace pngtest;

namespace {

struct ChunkSpan {
    size_t at;      // offset of the length field
    uint32_t size;  // data length
};

// The chunks as far as their lengths stay inside the file.
std::vector<ChunkSpan> Spans(const Bytes& file) {
    std::vector<ChunkSpan> spans;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t len = (uint32_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (len > file.size() - at - 12) break;
        spans.push_back({at, len});
        at += 12 + size_t(len);
    }
    return spans;
}

struct Mutant {
    std::string what;
    Bytes file;
};

std::vector<Mutant> Mutants(const Bytes& file) {
    std::vector<Mutant> out;
    const std::vector<ChunkSpan> spans = Spans(file);

    // Cut at every chunk boundary and just around it, and at spread positions.
    std::vector<size_t> cuts = {0, 4, 8, 12, 16};
    for (const ChunkSpan& s : spans)
        for (size_t c : {s.at, s.at + 3, s.at + 8, s.at + 8 + s.size / 2, s.at + 8 + s.size + 2}) cuts.push_back(c);
    for (int k = 1; k < 8; ++k) cuts.push_back(file.size() * k / 8);
    for (size_t c : cuts)
        if (c < file.size()) out.push_back({"cut at " + std::to_string(c), Bytes(file.begin(), file.begin() + long(c))});

    // Flipped bytes at spread positions; where the byte lies in a chunk, also with its CRC repaired
    // so that the change reaches the chunk's own checks and the decoder.
    const uint8_t masks[] = {0x01, 0x80, 0xFF, 0x10};
    for (int k = 0; k < 32; ++k) {
        const size_t pos = file.size() * size_t(k) / 32;
        Bytes flipped = file;
        flipped[pos] ^= masks[k % 4];
        out.push_back({"flip at " + std::to_string(pos), flipped});
        for (const ChunkSpan& s : spans) {
            if (pos >= s.at + 4 && pos < s.at + 8 + s.size) {
                FixCrc(flipped, s.at);
                out.push_back({"flip with CRC at " + std::to_string(pos), flipped});
            }
        }
    }
    // Every chunk's data: each byte of the header, and bytes of the image data, with CRC repaired.
    for (const ChunkSpan& s : spans) {
        const bool header = std::memcmp(&file[s.at + 4], "IHDR", 4) == 0;
        const uint32_t step = header ? 1 : std::max<uint32_t>(1, s.size / 6);
        for (uint32_t i = 0; i < s.size; i += step) {
            for (uint8_t mask : {uint8_t(0xFF), uint8_t(0x04)}) {
                Bytes changed = file;
                changed[s.at + 8 + i] ^= mask;
                FixCrc(changed, s.at);
                out.push_back({"data byte " + std::to_string(i) + " of chunk at " + std::to_string(s.at), changed});
            }
        }
    }

    // Hostile lengths for every chunk.
    for (const ChunkSpan& s : spans) {
        for (uint32_t len : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, s.size + 1, s.size ? s.size - 1 : 0u, 0u,
                             uint32_t(file.size())}) {
            Bytes changed = file;
            for (int i = 0; i < 4; ++i) changed[s.at + i] = uint8_t(len >> (24 - 8 * i));
            out.push_back({"length " + std::to_string(len) + " at " + std::to_string(s.at), changed});
        }
    }
    return out;
}

bool IsPngError(const rtl::Exception& e) { return e.ClassName().rfind("EVsPng", 0) == 0; }

class PngMutation : public ::testing::TestWithParam<std::wstring> {};

TEST_P(PngMutation, EndsInAPictureOrAPngError) {
    const Bytes file = CorpusFile(GetParam());
    ASSERT_FALSE(file.empty());
    int loaded = 0, refused = 0;
    for (const Mutant& m : Mutants(file)) {
        SCOPED_TRACE(m.what);
        TVsPngChunkOwner owner;
        bool ok = false;
        try {
            LoadFromBytes(owner, m.file);
            ok = true;
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(IsPngError(e)) << e.ClassName() << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a PNG error: " << e.what();
        }
        if (ok) {
            ++loaded;
            // What loaded is written as a file that loads again with the same pixels.
            TVsPngChunkOwner again;
            try {
                LoadFromBytes(again, SaveToBytes(owner));
                EXPECT_TRUE(Snapshot(again) == Snapshot(owner));
            } catch (const std::exception& e) {
                ADD_FAILURE() << "written file does not load: " << e.what();
            }
        } else {
            ++refused;
            if (const TChunkIHDR* h = owner.FindHeader()) {
                EXPECT_NE(h->ImageData, nullptr);
            }
        }
        ASSERT_TRUE(testsupport::HeapsValid());
    }
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, PngMutation, ::testing::ValuesIn(CorpusFiles()), testsupport::FileStemName());

// Rectangles out to the edges of the 32-bit plane, forwards and backwards, and a picture drawn at
// a physical size beyond 32 bits from a point near the edge: on every road the drawing is clipped
// to the canvas or ends in one of the PNG exceptions, and no size is counted where it overflows.
TEST(PngHostileRectangle, DrawsClippedOrRaisesAPngError) {
    const Bytes pHYs = {0, 0, 0, 1, 0, 0, 0, 1, 1};
    const Bytes files[] = {
        EncodeWithChunks(RandomImage(6, 8, 6, 5, 40), {Chunk("pHYs", pHYs)}),
        EncodeWithChunks(RandomImage(2, 16, 6, 5, 41), {Chunk("tRNS", Bytes{0, 1, 0, 2, 0, 3}), Chunk("pHYs", pHYs)}),
        EncodeWithChunks(RandomImage(3, 4, 6, 5, 42), {Chunk("tRNS", Bytes{0}), Chunk("pHYs", pHYs)}),
        EncodeWithChunks(RandomImage(0, 8, 6, 5, 43), {Chunk("pHYs", pHYs)}),
    };
    const RECT rects[] = {{INT_MIN + 2, INT_MIN + 2, INT_MAX - 2, INT_MAX - 2},
                          {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                          {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
                          {INT_MIN, 3, INT_MAX, 4},
                          {-1, INT_MIN, 1, INT_MAX}};
    for (const Bytes& file : files) {
        TVsPngImage png;
        LoadFromBytes(png, file);
        pngtest::Surface s(12, 10);
        auto draw = [&](const char* what, const std::function<void()>& f) {
            SCOPED_TRACE(what);
            try {
                f();
            } catch (const rtl::Exception& e) {
                EXPECT_TRUE(IsPngError(e)) << e.ClassName() << ": " << e.what();
            }
        };
        for (const RECT& r : rects) draw("rectangle", [&] { s.Canvas().StretchDraw(r, png); });
        for (POINT p : {POINT{INT_MAX, INT_MAX}, POINT{INT_MIN, INT_MIN}, POINT{-5, -5}})
            draw("physical size", [&] { png.DrawUsingPixelInformation(s.Canvas(), p); });
        ASSERT_TRUE(testsupport::HeapsValid());
    }
}

}  // namespace
