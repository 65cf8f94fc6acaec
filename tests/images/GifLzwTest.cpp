// GIF image data: the encoder byte for byte against the reference encoder of the test tooling,
// the decoder on streams made to hit its edges, the sub-block streams and the code reader.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "images/gif/uVsGIFCodec.h"
#include "tests/images/support/GifTestCodec.h"

using namespace giftest;

namespace {

Bytes Random(size_t n, int colours, uint32_t seed) {
    // The generator is seeded with a fixed number, and the standard defines its sequence, so a
    // failing case gives the same data on the next run. The remainder keeps the values below the
    // number of colours, which must be 1 to 256 to fit a byte.
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b) v = uint8_t(rng() % uint32_t(colours));
    return b;
}

// Runs of random lengths: long strings, KwKwK codes and clears from filling the table.
Bytes Runs(size_t n, int colours, uint32_t seed) {
    std::mt19937 rng(seed);
    // Each run is 1 to 40 pixels long and is cut to the room left, so the result has exactly n
    // bytes, as the frame's width times height requires.
    Bytes b;
    while (b.size() < n) b.insert(b.end(), std::min<size_t>(n - b.size(), rng() % 40 + 1), uint8_t(rng() % colours));
    return b;
}

struct EncodeCase {
    const char* name;
    int width, height, bits;
    bool interlaced;
    Bytes indices;
};

std::vector<EncodeCase> EncodeCases() {
    std::vector<EncodeCase> cases = {
        {"one_colour", 5, 3, 1, false, Bytes(15, 0)},
        {"two_colours_1bit", 17, 9, 1, false, Random(17 * 9, 2, 1)},
        {"one_pixel", 1, 1, 8, false, {200}},
        {"fills_the_table_random_8bit", 200, 100, 8, false, Random(20000, 256, 2)},
        {"fills_the_table_runs_4bit", 300, 200, 4, false, Runs(60000, 16, 3)},
        {"uniform_large", 256, 256, 2, false, Bytes(65536, 3)},
        {"interlaced_photo_like", 64, 37, 8, true, Runs(64 * 37, 256, 4)},
    };
    // One frame per colour depth from 2 to 8 bits, with 1 << bits colours so that the highest
    // index of each depth can occur.
    for (int bits = 2; bits <= 8; ++bits)
        cases.push_back({"random_bits", 31, 7, bits, false, Random(31 * 7, 1 << bits, uint32_t(10 + bits))});
    // Interlacing stores rows 0, 8, ... first, then those from 4, from 2 and from 1. At height 1
    // the last three passes are empty; a pass from row 4 first has a row at height 5, and at
    // height 9 the first pass gets its second row.
    for (int h = 1; h <= 9; ++h) cases.push_back({"interlaced_height", 3, h, 4, true, Random(size_t(3 * h), 16, uint32_t(h))});
    return cases;
}

class GifEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(GifEncode, MatchesTheReferenceAndDecodesBack) {
    const EncodeCase& c = GetParam();
    const Bytes written = LibraryLzw(c.indices, c.width, c.height, c.interlaced, c.bits);
    EXPECT_EQ(written, ReferenceLzw(c.indices, c.width, c.height, c.interlaced, c.bits));
    // The first byte is the LZW code size. GIF does not allow less than 2, so images of 1 bit are
    // written with 2 as well.
    EXPECT_EQ(written[0], std::max(c.bits, 2));
    const Decoded back = DecodeFrame(written, c.width, c.height, c.interlaced);
    EXPECT_FALSE(back.error);
    EXPECT_EQ(back.image->Messages(), "");
    EXPECT_EQ(back.indices, c.indices);
}

std::string EncodeName(const ::testing::TestParamInfo<EncodeCase>& info) {
    // Size and depth are part of the name because the looped cases share one: random_bits differs
    // by depth and interlaced_height by height, and googletest wants unique names.
    return std::string(info.param.name) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height) + "_" + std::to_string(info.param.bits);
}

INSTANTIATE_TEST_SUITE_P(Lzw, GifEncode, ::testing::ValuesIn(EncodeCases()), EncodeName);

TEST(GifEncodeEdges, DataOfAWholeNumberOfSubBlocksEndsWithOneTerminator) {
    // Search for a frame whose coded data is exactly a multiple of 255 bytes.
    for (int n = 100; n < 4000; ++n) {
        const Bytes indices = Random(size_t(n), 16, uint32_t(n));
        const Bytes written = LibraryLzw(indices, n, 1, false, 4);
        // The output is the code size, then a length byte before each block of up to 255 bytes,
        // then the terminator. Without the first and last byte, a full block takes 256 bytes: 256
        // - (256 + 255) / 256 = 255 data bytes. An extra empty block would make it 257 - 2 = 255,
        // so such output is found here too and then fails the size check below.
        const size_t dataBytes = written.size() - 2 - (written.size() - 2 + 255) / 256;
        if (dataBytes % 255 != 0) continue;
        EXPECT_EQ(written, ReferenceLzw(indices, n, 1, false, 4));
        const size_t blocks = dataBytes / 255;
        ASSERT_EQ(written.size(), 1 + blocks * 256 + 1);
        for (size_t b = 0; b < blocks; ++b) EXPECT_EQ(written[1 + b * 256], 255) << b;
        EXPECT_EQ(written.back(), 0);
        EXPECT_EQ(DecodeFrame(written, n, 1).indices, indices);
        return;
    }
    // The search must hit at least once; running out of sizes is a failure, so the test cannot
    // pass without having checked anything.
    FAIL() << "no frame of a whole number of sub-blocks found";
}

TEST(GifEncodeEdges, EmptyDataIsTheEndCodeAlone) {
    // Code size 2: end code 5 in 3 bits.
    EXPECT_EQ(LibraryLzw({}, 0, 0, false, 1), (Bytes{2, 1, 5, 0}));
}

TEST(GifEncodeEdges, AnIndexOutsideTheColoursStopsWithTheBytesSoFar) {
    Bytes indices(600, 1);
    // The call below gives 4 as the number of colours, so 4 is the first index out of range. It
    // stands last, so 599 good pixels have been taken in before the error.
    indices[599] = 4;
    rtl::TMemoryStream stream;
    TVsGIFLZWEncoder encoder;
    try {
        encoder.Compress(stream, 2, 600, 1, false, indices.data(), 4);
        FAIL() << "no error";
    } catch (const EVsGIFException& e) {
        EXPECT_STREQ(e.what(), "Color not in color table");
    }
    ASSERT_GE(stream.Bytes().size(), 2u);
    EXPECT_EQ(stream.Bytes()[0], 2);
    // Those equal pixels shrink to a few dozen codes and fit one sub-block. Two bytes come before
    // the codes, the code size and this length, so the length equals the stream size less 2 only
    // if no terminator follows.
    EXPECT_EQ(stream.Bytes()[1], stream.Bytes().size() - 2);  // the codes so far, as one sub-block
}

TEST(GifHashTable, AFullProbePathEndsTheWalk) {
    TVsGIFHashTable table;
    int inserted = 0;
    // Far more keys than the table can hold. Insert must return false once it finds no free slot
    // rather than loop for ever, and the refusals keep the count within Size. Values are kept to
    // 12 bits, the range of a GIF code.
    for (uint32_t key = 0; key < 20000; ++key) inserted += table.Insert(key, int(key & 0xFFF)) ? 1 : 0;
    EXPECT_GT(inserted, 4000);
    EXPECT_LE(inserted, TVsGIFHashTable::Size);
    EXPECT_EQ(table.Lookup(0), 0);
    // This key was not inserted and the table is crowded, so the lookup may meet no empty slot to
    // stop at; it must still end and report -1.
    EXPECT_EQ(table.Lookup(0xFFFFE), -1);
    table.Clear();
    EXPECT_EQ(table.Lookup(0), -1);
}

// ---------------------------------------------------------------------------------------------------------
// Decoder

struct DecodeCase {
    const char* name;
    Bytes data;
    int width, height;
    // The expected messages and error are empty strings when none should come; an error is given
    // with its class name in front.
    const char* warnings;
    const char* error;
    Bytes indices;  // empty: no pixel buffer
};

std::vector<DecodeCase> DecodeCases() {
    const Bytes sixteen = Random(16, 4, 7);
    const Bytes untouched(4, 0);  // a refused stream leaves the frame's buffer as it was
    // Each pair is a code and its width in bits. At code size 2, clear is 4, end is 5 and the
    // first free code is 6. In kwkwk, code 1 gives one pixel, 6 is used before it is defined and
    // gives 1 1, and the second 6 gives 1 1 again: five pixels, then the zero fill. Two entries
    // have been added by then, so the next free code is 8 and the end code is 4 bits wide.
    return {
        {"no_initial_clear", PackCodes(2, {{1, 3}, {2, 3}, {5, 3}}), 2, 1, "", "", {1, 2}},
        {"kwkwk", PackCodes(2, {{4, 3}, {1, 3}, {6, 3}, {6, 3}, {5, 4}}), 8, 1, "", "", {1, 1, 1, 1, 1, 0, 0, 0}},
        {"clear_then_end_only", PackCodes(2, {{4, 3}, {5, 3}}), 2, 2, "", "", {0, 0, 0, 0}},
        // No end code, and the last code fills the last byte: it is still read.
        {"last_code_on_the_last_bit", PackCodes(2, {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}}), 4, 1,
         "Decoder bit buffer under-run", "", {1, 1, 1, 1}},
        {"surplus_pixels_dropped", ReferenceLzw(sixteen, 4, 4, false, 2), 4, 2, "Image data exceeds image size", "",
         Bytes(sixteen.begin(), sixteen.begin() + 8)},
        {"no_code_size", {}, 2, 2, "Premature end of data", "", untouched},
        {"code_size_12", Bytes{12, 1, 0, 0}, 2, 2, "Invalid GIF data", "", untouched},
        {"code_size_13", Bytes{13, 1, 0, 0}, 2, 2, "Invalid GIF data", "", untouched},
        {"code_size_255", Bytes{255, 0}, 2, 2, "Invalid GIF data", "", untouched},
        {"code_size_11", ReferenceLzw({7, 200, 7, 7}, 2, 2, false, 11), 2, 2, "", "", {7, 200, 7, 7}},
        // Code size 1: the first free code (4) already needs 3 bits, so the second code is 3 bits wide.
        {"code_size_1", PackCodes(1, {{2, 2}, {1, 2}, {0, 3}, {4, 3}, {3, 3}}), 2, 2, "", "", {1, 0, 1, 0}},
        // Code 9 is read when 8 is the next free code, so entry 9 becomes its own prefix.
        {"circular_entry", PackCodes(2, {{4, 3}, {0, 3}, {0, 3}, {0, 3}, {9, 4}, {0, 4}, {9, 4}}), 16, 1, "",
         "EVsGIFException: Circular decoder table entry", Bytes(16, 0)},
        // Entries 9 and 10 are made each other's prefix; the walk overflows the stack.
        {"prefix_loop", PackCodes(2, {{4, 3}, {0, 3}, {0, 3}, {0, 3}, {10, 4}, {9, 4}, {3, 4}, {9, 4}}), 16, 1, "",
         "EVsGIFException: Invalid GIF data", {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}},
    };
}

class GifDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(GifDecode, GivesTheIndicesAndWarnings) {
    const DecodeCase& c = GetParam();
    const Decoded d = DecodeFrame(c.data, c.width, c.height);
    // No error and an empty expectation compare as equal, so one check serves both kinds of case.
    EXPECT_EQ(d.error.value_or(""), c.error);
    EXPECT_EQ(d.image->Messages(), c.warnings);
    EXPECT_EQ(d.indices, c.indices);
}

std::string DecodeName(const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Lzw, GifDecode, ::testing::ValuesIn(DecodeCases()), DecodeName);

TEST(GifDecodeEdges, DataCutShortKeepsTheDecodedPixelsAndTheFill) {
    const Bytes indices = Random(64, 4, 9);
    Bytes data = ReferenceLzw(indices, 8, 8, false, 2);
    // The second byte is the length of the first sub-block. It must be above 8, or the cut would
    // take nothing away.
    ASSERT_GT(data[1], 8);
    data[1] = 8;  // the first sub-block ends after 8 bytes of codes, then the terminator
    data.resize(10);
    data.push_back(0);
    const Decoded d = DecodeFrame(data, 8, 8);
    EXPECT_EQ(d.image->Messages(), "Decoder bit buffer under-run");
    // Counts the leading pixels that match. A source pixel of 0 just after the cut also matches
    // the fill, so this may run slightly past what was really decoded.
    size_t decoded = 0;
    while (decoded < indices.size() && d.indices[decoded] == indices[decoded]) ++decoded;
    EXPECT_GT(decoded, 8u);
    EXPECT_LT(decoded, indices.size());
    // What follows must be the zero fill. The first differing pixel is exempt because it may come
    // from a last code that the cut has changed.
    for (size_t i = decoded; i < indices.size(); ++i) EXPECT_TRUE(d.indices[i] == 0 || i == decoded) << i;
}

// ---------------------------------------------------------------------------------------------------------
// Sub-block streams and the code reader

struct WarningLog {
    std::vector<std::wstring> messages;
    void Add(const void*, TVsGIFSeverity, const std::wstring& m) { messages.push_back(m); }
};

TEST(GifSubBlocks, WriterCutsBlocksOf255AndWritesTheRestOnFlush) {
    rtl::TMemoryStream out;
    {
        // The inner scope ends the writer before the bytes are examined; the last 90 would
        // otherwise still be waiting in it.
        TVsGIFWriter writer(out);
        const Bytes data = Random(600, 256, 5);
        writer.Write(data.data(), 300);
        writer.Write(data.data() + 300, 300);
    }  // destroyed unflushed: the rest goes out as a last block
    const Bytes& b = out.Bytes();
    // 600 = 255 + 255 + 90, and three length bytes make 603, which leaves no room for a
    // terminator: the writer does not add one. The second block starts inside the first Write and
    // ends inside the second, so blocks do not follow the calls.
    ASSERT_EQ(b.size(), 603u);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[256], 255);
    EXPECT_EQ(b[512], 90);
}

TEST(GifSubBlocks, ReaderJoinsBlocksAndStopsAtTheTerminator) {
    BytesStream in({3, 'a', 'b', 'c', 2, 'd', 'e', 0, 'X'});
    TVsGIFReader reader(in, 4096);
    // Zeroed so that the five bytes read are followed by a null and can be compared as a string.
    char buffer[16] = {};
    EXPECT_EQ(reader.Read(buffer, 16), 5);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_TRUE(reader.Eof());
    // 1 + 3 + 1 + 2 + 1 = 8: the terminator has been consumed and the X after it is left for
    // whoever reads the stream next.
    EXPECT_EQ(in.Position(), 8);
}

TEST(GifSubBlocks, ABlockLongerThanTheStreamWarnsAndGivesWhatIsThere) {
    // The second block claims 200 bytes but two are left, so 3 + 2 = 5 come back, with a warning
    // and no exception.
    BytesStream in({3, 'a', 'b', 'c', 200, 'd', 'e'});
    TVsGIFReader reader(in, 4096);
    WarningLog log;
    reader.OnWarning = rtl::MakeMethod<&WarningLog::Add>(&log);
    char buffer[16] = {};
    EXPECT_EQ(reader.Read(buffer, 16), 5);
    EXPECT_EQ(log.messages, std::vector<std::wstring>{L"Premature end of data"});
    EXPECT_EQ(in.Position(), in.Size());
}

TEST(GifSubBlocks, SkipDataGoesPastTheTerminatorAndNeverPastTheEnd) {
    BytesStream in({2, 1, 2, 0, 0, 7});
    TVsGIFReader reader(in, 4096);
    reader.SkipData();
    // Stops after the first terminator, at 1 + 2 + 1 = 4. The second zero belongs to what follows
    // and must stay unread.
    EXPECT_EQ(in.Position(), 4);
    // The last block claims 250 bytes and has one. Adding the claimed length blindly would put the
    // position far past the end.
    BytesStream cut({2, 1, 2, 250, 1});
    TVsGIFReader cutReader(cut, 4096);
    cutReader.SkipData();
    EXPECT_EQ(cut.Position(), cut.Size());
}

TEST(GifSubBlocks, UnsupportedOperationsRaise) {
    BytesStream in({0});
    TVsGIFReader reader(in, 4096);
    rtl::TMemoryStream out;
    TVsGIFWriter writer(out);
    const uint8_t b = 0;
    uint8_t r;
    // Sub-blocks go one way, so the reader refuses to write or seek and the writer to read. The
    // lambdas are wrapped in std::function because each has a type of its own and the list needs a
    // single one.
    for (auto op : {std::function<void()>([&] { reader.Write(&b, 1); }), std::function<void()>([&] { writer.Read(&r, 1); }),
                    std::function<void()>([&] { reader.Seek(0, rtl::TSeekOrigin::soBeginning); })}) {
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const EVsGIFException& e) {
            EXPECT_STREQ(e.what(), "Invalid stream operation");
        }
    }
}

TEST(GifCodeReader, ReadsCodesUpToTheLastBitThenUnderRuns) {
    BytesStream in({3, 0xAB, 0xCD, 0xEF, 0});
    TVsGIFCodeReader reader(in);
    WarningLog log;
    reader.OnWarning = rtl::MakeMethod<&WarningLog::Add>(&log);
    // Bits are taken from the low end of each byte, so the three bytes act as the number 0xEFCDAB:
    // its low 12 bits are 0xDAB and the next 12 are 0xEFC.
    EXPECT_EQ(reader.ReadBits(12), 0xDAB);
    EXPECT_EQ(reader.ReadBits(12), 0xEFC);
    EXPECT_TRUE(log.messages.empty());
    // The 24 bits are used up exactly, with no warning until then. One more bit gives -1, which no
    // code can be, and the warning.
    EXPECT_EQ(reader.ReadBits(1), -1);
    EXPECT_EQ(log.messages, std::vector<std::wstring>{L"Decoder bit buffer under-run"});
}

}  // namespace
