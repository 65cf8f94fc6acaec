// The chunk list and chunk classes: placement, what is kept, rebuilt or dropped on writing, text
// chunks, gamma tables, and the image-data coding seen through whole files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngGammaStore.h"
#include "images/png/uVsPngImageData.h"
#include "platform/rtl/SysUtils.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngTestCodec.h"

using namespace pngtest;
using namespace std::string_literals;

namespace {

Bytes Ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
    return Chunk("IHDR", IhdrData(w, h, depth, colorType, 0, 0, interlace));
}
Bytes Data(const std::string& s) { return Bytes(s.begin(), s.end()); }
const Bytes kEnd = Chunk("IEND", {});

// A 3 x 2 8-bit grey image with the given chunks between header and image data.
Bytes Grey(const std::vector<Bytes>& middle, const std::vector<Bytes>& afterData = {}) {
    std::vector<Bytes> chunks = {Ihdr(3, 2, 8, 0)};
    chunks.insert(chunks.end(), middle.begin(), middle.end());
    chunks.push_back(Chunk("IDAT", Zlib({0, 1, 2, 3, 0, 4, 5, 6})));
    chunks.insert(chunks.end(), afterData.begin(), afterData.end());
    chunks.push_back(kEnd);
    return PngFile(chunks);
}

// The decompressed image data of a written file.
Bytes InflatedImageData(const Bytes& file) {
    Bytes z;
    for (const RawChunk& c : SplitChunks(file))
        if (c.type == "IDAT") z.insert(z.end(), c.data.begin(), c.data.end());
    Bytes out(1 << 20);
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, z.data(), uLong(z.size())), Z_OK);
    out.resize(size);
    return out;
}

std::vector<size_t> IdatSizes(const Bytes& file) {
    std::vector<size_t> sizes;
    for (const RawChunk& c : SplitChunks(file))
        if (c.type == "IDAT") sizes.push_back(c.data.size());
    return sizes;
}

TEST(PngChunks, UnknownAncillaryChunkIsWrittenBackByteForByte) {
    const Bytes unknown = Chunk("prIv", {0, 1, 2, 250, 251, 0});
    const Bytes file = Grey({unknown});
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, file);
    EXPECT_EQ(ChunkTypes(owner), "IHDR prIv IDAT IEND");
    const Bytes saved = SaveToBytes(owner);
    const size_t at = 8 + 25;
    ASSERT_GE(saved.size(), at + unknown.size());
    EXPECT_EQ(Bytes(saved.begin() + at, saved.begin() + at + unknown.size()), unknown);
}

TEST(PngChunks, ChromaticitiesAreDroppedAndExtraImageDataSkipped) {
    // An image-data chunk after the image data has been read is skipped unread, like cHRM.
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, Grey({Chunk("cHRM", Bytes(32, 7))}, {Chunk("IDAT", {1, 2, 3})}));
    EXPECT_EQ(ChunkTypes(owner), "IHDR IDAT IEND");
    const Bytes saved = SaveToBytes(owner);
    for (const RawChunk& c : SplitChunks(saved)) EXPECT_NE(c.type, "cHRM");
}

TEST(PngChunks, AddPlacesEachKindWhereItBelongs) {
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, PngFile({Ihdr(1, 1, 8, 3), Chunk("PLTE", {9, 9, 9}), Chunk("tIME", Bytes(7)),
                                  Chunk("IDAT", Zlib({0, 0})), kEnd}));
    owner.Chunks().Add<TChunktEXt>();
    EXPECT_EQ(ChunkTypes(owner), "IHDR PLTE tIME IDAT tEXt IEND");
    owner.Chunks().Add<TChunkgAMA>();
    EXPECT_EQ(ChunkTypes(owner), "IHDR gAMA PLTE tIME IDAT tEXt IEND");
    owner.Chunks().Add<TChunktRNS>();
    EXPECT_EQ(ChunkTypes(owner), "IHDR gAMA PLTE tRNS tIME IDAT tEXt IEND");
    owner.Chunks().Add<TChunkpHYs>();
    EXPECT_EQ(ChunkTypes(owner), "IHDR pHYs gAMA PLTE tRNS tIME IDAT tEXt IEND");

    // Without a palette the transparency chunk goes before the first image data.
    TVsPngChunkOwner grey;
    LoadFromBytes(grey, Grey({Chunk("tIME", Bytes(7))}));
    grey.Chunks().Add<TChunktRNS>();
    EXPECT_EQ(ChunkTypes(grey), "IHDR tIME tRNS IDAT IEND");
}

TEST(PngChunks, TextIsKeywordZeroByteAndText) {
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, Grey({}));
    auto* text = owner.Chunks().Add<TChunktEXt>();
    text->SetKeyword("Software");
    text->SetText("abc");
    const Bytes saved = SaveToBytes(owner);
    const Bytes expected = Chunk("tEXt", Data("Software\0abc"s));
    ASSERT_EQ(expected.size(), 24u);
    EXPECT_EQ(expected[3], 12);
    EXPECT_NE(std::search(saved.begin(), saved.end(), expected.begin(), expected.end()), saved.end());
}

// Texts whose data lacks the zero byte, is too short, or holds no valid compressed stream are
// read without reading past the data and without raising.
TEST(PngChunks, MalformedTextChunksLoad) {
    const std::string big(5000, 'x');
    const Bytes dictionary = {1, 2, 3};
    struct Case {
        const char* name;
        Bytes chunk;
        std::string keyword, text;
    } cases[] = {
        {"text without zero byte", Chunk("tEXt", Data("Title")), "Title", ""},
        {"text with zero as last byte", Chunk("tEXt", Data("Title\0"s)), "Title", ""},
        {"text too short to read", Chunk("tEXt", Data("ab")), "", ""},
        {"compressed without zero byte", Chunk("zTXt", Data("Titles")), "Titles", ""},
        {"compressed without method byte", Chunk("zTXt", Data("Titl\0"s)), "Titl", ""},
        {"compressed with method 1", Chunk("zTXt", [&] { Bytes d = Data("T\0\1"s); auto z = Zlib(Data("hi"), 9); d.insert(d.end(), z.begin(), z.end()); return d; }()), "T", ""},
        {"compressed garbage", Chunk("zTXt", Data("T\0\0garbage"s)), "T", ""},
        {"compressed stream cut short", Chunk("zTXt", [&] { Bytes d = Data("T\0\0"s); auto z = Zlib(Data(big), 9); d.insert(d.end(), z.begin(), z.begin() + long(z.size() / 2)); return d; }()), "T", ""},
        {"compressed with a dictionary", Chunk("zTXt", [&] { Bytes d = Data("T\0\0"s); auto z = ZlibWithDictionary(Data("hello"), dictionary, 9); d.insert(d.end(), z.begin(), z.end()); return d; }()), "T", ""},
        {"compressed", Chunk("zTXt", [&] { Bytes d = Data("T\0\0"s); auto z = Zlib(Data(big), 9); d.insert(d.end(), z.begin(), z.end()); return d; }()), "T", big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVsPngChunkOwner owner;
        ASSERT_NO_THROW(LoadFromBytes(owner, Grey({c.chunk})));
        const auto* text = owner.Chunks().FindChunk<TChunktEXt>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Keyword(), c.keyword);
        EXPECT_EQ(text->Text(), c.text);
    }
}

// A few kilobytes that inflate to hundreds of megabytes are given up on at a bounded size.
TEST(PngChunks, CompressedTextGrowthIsCapped) {
    Bytes d = Data("Bomb\0\0"s);
    const Bytes z = Zlib(Bytes(64u << 20, 'a'), 9);
    ASSERT_LT(z.size(), 100000u);
    d.insert(d.end(), z.begin(), z.end());
    TVsPngChunkOwner owner;
    ASSERT_NO_THROW(LoadFromBytes(owner, Grey({Chunk("zTXt", d)})));
    const auto* text = owner.Chunks().FindChunk<TChunkzTXt>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Keyword(), "Bomb");
    EXPECT_EQ(text->Text(), "");
}

TEST(PngChunks, CompressedTextOfMoreThan256BytesRoundTrips) {
    std::mt19937 rng(3);
    std::string text;
    for (int i = 0; i < 2000; ++i) text.push_back(char(' ' + rng() % 90));
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, Grey({}));
    auto* z = owner.Chunks().Add<TChunkzTXt>();
    z->SetKeyword("Comment");
    z->SetText(text);
    const Bytes saved = SaveToBytes(owner);
    size_t compressed = 0;
    for (const RawChunk& c : SplitChunks(saved))
        if (c.type == "zTXt") compressed = c.data.size();
    EXPECT_GT(compressed, 256u + 9);

    TVsPngChunkOwner back;
    LoadFromBytes(back, saved);
    const auto* read = back.Chunks().FindChunk<TChunkzTXt>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Keyword(), "Comment");
    EXPECT_EQ(read->Text(), text);

    // An empty text is written as one space.
    z->SetText("");
    TVsPngChunkOwner again;
    LoadFromBytes(again, SaveToBytes(owner));
    EXPECT_EQ(again.Chunks().FindChunk<TChunkzTXt>()->Text(), " ");
}

TEST(PngChunks, GammaTables) {
    struct Case {
        uint32_t gamma;
        std::vector<std::pair<int, int>> entries;
    } cases[] = {
        {100000, {{0, 0}, {1, 21}, {64, 136}, {128, 186}, {255, 255}}},
        {45455, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamma);
        TVsPngChunkOwner owner;
        owner.BuildGammaTables(c.gamma);
        for (auto [i, v] : c.entries) EXPECT_EQ(owner.GammaTable[i], v) << i;
        for (int i = 0; i < 256; ++i) {
            if (c.entries.empty()) {
                EXPECT_EQ(owner.GammaTable[i], i);
            }
            // The inverse leads back to an input with the same corrected value.
            EXPECT_EQ(owner.GammaTable[owner.InverseGamma[owner.GammaTable[i]]], owner.GammaTable[i]);
        }
    }
    // A gamma chunk of 0 leaves the identity; the tables are reset at every load.
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, Grey({Chunk("gAMA", {0, 1, 0x86, 0xA0})}));
    EXPECT_EQ(owner.GammaTable[1], 21);
    LoadFromBytes(owner, Grey({Chunk("gAMA", {0, 0, 0, 0})}));
    EXPECT_EQ(owner.GammaTable[1], 1);
    // Data of another length than 4 is read as the gamma 1 (1 / 100000), held and written in 4 bytes.
    LoadFromBytes(owner, Grey({Chunk("gAMA", {0, 1, 0x86})}));
    auto* gamma = owner.Chunks().FindChunk<TChunkgAMA>();
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(gamma->Gamma(), 1u);
    EXPECT_EQ(owner.GammaTable[254], 0);  // 255 x (254 / 255) ^ 45454.5
    EXPECT_EQ(owner.GammaTable[255], 255);
    for (const RawChunk& c : SplitChunks(SaveToBytes(owner))) {
        if (c.type == "gAMA") {
            EXPECT_EQ(c.data, (Bytes{0, 0, 0, 1}));
        }
    }
}

// Tables handed out by the shared store are the ones a picture builds alone, for more values
// than the store keeps at once and for values it has to build again.
TEST(PngChunks, SharedGammaTablesAreThoseBuiltAlone) {
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < 40; ++i) values.push_back(20000 + i * 7919);
    std::vector<std::array<uint8_t, 512>> alone;
    FinalizePngSharedTables();
    for (uint32_t g : values) {
        TVsPngChunkOwner owner;
        owner.BuildGammaTables(g);
        std::array<uint8_t, 512> t;
        std::memcpy(t.data(), owner.GammaTable, 256);
        std::memcpy(t.data() + 256, owner.InverseGamma, 256);
        alone.push_back(t);
    }
    InitializePngSharedTables();
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", gamma " << values[i]);
            TVsPngChunkOwner owner;
            owner.BuildGammaTables(values[i]);
            EXPECT_EQ(std::memcmp(owner.GammaTable, alone[i].data(), 256), 0);
            EXPECT_EQ(std::memcmp(owner.InverseGamma, alone[i].data() + 256, 256), 0);
        }
    }
}

// A legal empty image-data chunk anywhere in the sequence does not end the image.
TEST(PngImageData, EmptyImageDataChunksAreSkipped) {
    const Image ref = RandomImage(2, 8, 9, 7, 11);
    const Bytes z = Zlib(InflatedImageData(EncodePng(ref)));
    const Bytes empty = Chunk("IDAT", {});
    const Bytes first = Chunk("IDAT", Bytes(z.begin(), z.begin() + 10));
    const Bytes rest = Chunk("IDAT", Bytes(z.begin() + 10, z.end()));
    const std::vector<std::vector<Bytes>> layouts = {
        {empty, first, rest}, {first, empty, empty, rest}, {first, rest, empty}};
    for (const auto& layout : layouts) {
        std::vector<Bytes> chunks = {Ihdr(9, 7, 8, 2)};
        chunks.insert(chunks.end(), layout.begin(), layout.end());
        chunks.push_back(kEnd);
        TVsPngChunkOwner owner;
        ASSERT_NO_THROW(LoadFromBytes(owner, PngFile(chunks)));
        EXPECT_EQ(ComparePlanes(owner, ref), "");
        EXPECT_EQ(ChunkTypes(owner), "IHDR IDAT IEND");
    }
}

// Bytes after the end of the compressed stream in the last image-data chunk belong to that
// chunk's CRC, not to the next chunk.
TEST(PngImageData, BytesAfterTheImageInTheLastChunkAreNoError) {
    const Image ref = RandomImage(0, 8, 5, 4, 2);
    Bytes z = InflatedImageData(EncodePng(ref));
    z = Zlib(z);
    z.insert(z.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0});
    TVsPngChunkOwner owner;
    ASSERT_NO_THROW(LoadFromBytes(owner, PngFile({Ihdr(5, 4, 8, 0), Chunk("IDAT", z), kEnd})));
    EXPECT_EQ(ComparePlanes(owner, ref), "");
    EXPECT_EQ(ChunkTypes(owner), "IHDR IDAT IEND");
}

// Image data that ends before the last row is no error of its own: the missing rows stay zero.
TEST(PngImageData, ShortImageDataLeavesTheRestZero) {
    const Bytes rows = {0, 7, 7, 0, 8, 8};  // two of four rows of a 2-pixel grey image
    TVsPngChunkOwner owner;
    ASSERT_NO_THROW(LoadFromBytes(owner, PngFile({Ihdr(2, 4, 8, 0), Chunk("IDAT", Zlib(rows)), kEnd})));
    const TChunkIHDR& h = owner.Header();
    EXPECT_EQ(h.Scanline(1)[1], 8);
    EXPECT_EQ(h.Scanline(2)[0], 0);
    EXPECT_EQ(h.Scanline(3)[1], 0);
}

TEST(PngImageData, UnknownFilterTypeLeavesTheRowAsRead) {
    Image ref = RandomImage(6, 8, 6, 3, 4);
    EncodeOptions o;
    o.filters = {7};
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, EncodePng(ref, o));
    EXPECT_EQ(ComparePlanes(owner, ref), "");
}

// 2-bit grey is held in 4-bit fields scaled so that each keeps its shade: the samples 3, 2, 1, 0
// become 15, 10, 5, 0, and the 4-bit file written back shows white as white.
TEST(PngImageData, TwoBitGreyKeepsItsShadesThroughASave) {
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, PngFile({Ihdr(4, 1, 2, 0), Chunk("IDAT", Zlib({0, 228})), kEnd}));
    const uint8_t* row = owner.Header().Scanline(0);
    EXPECT_EQ(row[0], 0xFA);
    EXPECT_EQ(row[1], 0x50);
    const RGBQUAD* colors = owner.Header().BitmapInfo.bmiColors;
    EXPECT_EQ(colors[15].rgbRed, 255);
    EXPECT_EQ(colors[10].rgbRed, 170);
    EXPECT_EQ(colors[5].rgbRed, 85);

    const Image saved = DecodePng(SaveToBytes(owner));
    EXPECT_EQ(saved.depth, 4);
    EXPECT_EQ(saved.samples, (std::vector<uint16_t>{15, 10, 5, 0}));
}

// The transparent colour of a 16-bit image is its samples' high bytes, which is what the pixel
// memory holds; a colour set on such an image is written as the samples a save writes.
TEST(PngImageData, SixteenBitTransparentColorUsesTheHighBytes) {
    TVsPngChunkOwner grey;
    LoadFromBytes(grey, PngFile({Ihdr(1, 1, 16, 0), Chunk("tRNS", {0x80, 0x12}), Chunk("IDAT", Zlib({0, 0x80, 0x12})), kEnd}));
    auto* t = grey.Chunks().FindChunk<TChunktRNS>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TransparentColor(), RGB(0x80, 0x80, 0x80));

    TVsPngChunkOwner rgb;
    LoadFromBytes(rgb, PngFile({Ihdr(1, 1, 16, 2), Chunk("tRNS", {0x10, 0x01, 0x20, 0x02, 0x30, 0x03}),
                                Chunk("IDAT", Zlib({0, 1, 2, 3, 4, 5, 6})), kEnd}));
    t = rgb.Chunks().FindChunk<TChunktRNS>();
    EXPECT_EQ(t->TransparentColor(), RGB(0x10, 0x20, 0x30));
    t->SetTransparentColor(RGB(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(t->TransparentColor(), RGB(0xAA, 0xBB, 0xCC));
    for (const RawChunk& c : SplitChunks(SaveToBytes(rgb)))
        if (c.type == "tRNS") {
            EXPECT_EQ(c.data, (Bytes{0xAA, 0, 0xBB, 0, 0xCC, 0}));
        }
}

// A grey image's palette is only its display ramp: no palette chunk is written for it, while
// the suggested palette of a true-colour image is kept.
TEST(PngImageData, PaletteChunkIsNotWrittenForGrey) {
    TVsPngChunkOwner grey;
    LoadFromBytes(grey, Grey({Chunk("PLTE", {1, 2, 3, 4, 5, 6})}));
    EXPECT_EQ(grey.Header().BitmapInfo.bmiColors[255].rgbRed, 255);  // the ramp, not the chunk's colours
    std::string types;
    for (const RawChunk& c : SplitChunks(SaveToBytes(grey))) types += c.type + " ";
    EXPECT_EQ(types, "IHDR IDAT IEND ");

    TVsPngChunkOwner rgb;
    const Bytes suggested = Chunk("PLTE", {1, 2, 3, 4, 5, 6});
    LoadFromBytes(rgb, PngFile({Ihdr(1, 1, 8, 2), suggested, Chunk("IDAT", Zlib({0, 1, 2, 3})), kEnd}));
    const Bytes saved = SaveToBytes(rgb);
    EXPECT_NE(std::search(saved.begin(), saved.end(), suggested.begin(), suggested.end()), saved.end());
}

// The encoder's filter per row follows the picture's filter set.
TEST(PngImageData, WrittenRowsUseTheFilterSet) {
    const Image ref = RandomImage(2, 8, 16, 12, 8);
    struct Case {
        const char* name;
        TVsPngFilters filters;
        int onlyType;  // -1: varies by row
    } cases[] = {
        {"up", {pfUp}, 2},          {"sub (default)", {pfSub}, 1}, {"none", {pfNone}, 0},
        {"empty", {}, 0},           {"paeth", {pfPaeth}, 4},       {"sub or up", {pfSub, pfUp}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVsPngChunkOwner owner;
        LoadFromBytes(owner, EncodePng(ref));
        owner.fFilters = c.filters;
        const Bytes saved = SaveToBytes(owner);
        const Bytes raw = InflatedImageData(saved);
        ASSERT_EQ(raw.size(), 12u * (1 + 16 * 3));
        for (size_t row = 0; row < 12; ++row) {
            const uint8_t type = raw[row * 49];
            if (c.onlyType >= 0) {
                EXPECT_EQ(type, c.onlyType) << "row " << row;
            } else {
                EXPECT_TRUE(type == 0 || type == 1 || type == 2) << "row " << row;
            }
        }
        EXPECT_EQ(DecodePng(saved).samples, ref.samples);
    }
}

// Image-data chunks are written MaxIdatSize bytes long, except the last; a chunk size far beyond
// the data gives one chunk of it all.
TEST(PngImageData, WrittenChunksAreMaxIdatSizeLong) {
    const Image ref = RandomImage(0, 8, 500, 300, 21);  // noise: about 150000 compressed bytes
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, EncodePng(ref));
    for (int32_t max : {65535, 100000, INT32_MAX}) {
        SCOPED_TRACE(max);
        owner.fMaxIdatSize = max;
        const Bytes saved = SaveToBytes(owner);
        const std::vector<size_t> sizes = IdatSizes(saved);
        size_t total = 0;
        for (size_t size : sizes) total += size;
        EXPECT_GT(total, 131070u);
        ASSERT_EQ(sizes.size(), (total + size_t(max) - 1) / size_t(max));
        for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], size_t(max));
        EXPECT_EQ(DecodePng(saved).samples, ref.samples);
    }
}

}  // namespace

namespace {

// One-colour transparency is taken only when a single palette entry is fully transparent; a
// single partly transparent entry needs per-pixel alpha, or it would be drawn fully transparent.
TEST(PngTransparency, PaletteValuesDecideBitTransparency) {
    struct Case {
        Bytes values;
        bool bit;
        uint32_t color;
    } cases[] = {
        {{255, 0, 255}, true, RGB(4, 5, 6)},
        {{0}, true, RGB(1, 2, 3)},
        {{255, 128}, false, 0},
        {{0, 0}, false, RGB(1, 2, 3)},
        {{0, 128}, false, RGB(1, 2, 3)},
        {{}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        TVsPngChunkOwner owner;
        LoadFromBytes(owner, PngFile({Ihdr(1, 1, 8, 3), Chunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9}),
                                      Chunk("tRNS", c.values), Chunk("IDAT", Zlib({0, 0})), kEnd}));
        const auto* t = owner.Chunks().FindChunk<TChunktRNS>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->BitTransparency(), c.bit);
        EXPECT_EQ(t->TransparentColor(), c.color);
        for (size_t i = 0; i < 256; ++i) EXPECT_EQ(t->PaletteValues[i], i < c.values.size() ? c.values[i] : 255);
    }
}

// A transparency chunk after the image data comes too late for the pixels decoded before it: the
// picture has none, and the chunk is not written back.
TEST(PngTransparency, ChunkAfterTheImageDataIsLeftOut) {
    const Image im = Pixels(2, 8, 2, 1, {10, 20, 30, 40, 50, 60});
    const Bytes file = PngFile({Ihdr(2, 1, 8, 2), Chunk("IDAT", Zlib({0, 10, 20, 30, 40, 50, 60})),
                                Chunk("tRNS", {0, 10, 0, 20, 0, 30}), kEnd});
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, file);
    EXPECT_EQ(owner.Chunks().FindChunk<TChunktRNS>(), nullptr);
    for (const RawChunk& c : SplitChunks(SaveToBytes(owner))) EXPECT_NE(c.type, "tRNS");
    EXPECT_EQ(DecodePng(SaveToBytes(owner)).samples, im.samples);
}

// The key of a 2-bit grey image is held in the scale of its 4-bit fields, so it still matches
// the pixels it matched, before and after a save.
TEST(PngTransparency, TwoBitGreyKeyFollowsTheFourBitFields) {
    TVsPngChunkOwner owner;
    LoadFromBytes(owner, PngFile({Ihdr(4, 1, 2, 0), Chunk("tRNS", {0, 3}), Chunk("IDAT", Zlib({0, 228})), kEnd}));
    const auto* t = owner.Chunks().FindChunk<TChunktRNS>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->BitTransparency());
    EXPECT_EQ(t->PaletteValues[1], 15);
    EXPECT_EQ(owner.Header().Scanline(0)[0] >> 4, 15);  // the white pixel the key names
    EXPECT_EQ(t->TransparentColor(), RGB(255, 255, 255));

    const Bytes saved = SaveToBytes(owner);
    for (const RawChunk& c : SplitChunks(saved)) {
        if (c.type == "IHDR") {
            EXPECT_EQ(c.data[8], 4);
        }
        if (c.type == "tRNS") {
            EXPECT_EQ(c.data, (Bytes{0, 15}));
        }
    }
    TVsPngChunkOwner back;
    LoadFromBytes(back, saved);
    EXPECT_EQ(back.Chunks().FindChunk<TChunktRNS>()->TransparentColor(), RGB(255, 255, 255));
}

}  // namespace
