// The PNG corpus (tests/data/pngsuite) at the chunk-list level: valid files load and match an independent
// decoder, corrupt ones raise the class of their fault, and a save keeps what was loaded.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

#include "images/png/uVsPngChunks.h"
#include "platform/rtl/SysUtils.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngTestCodec.h"

using namespace pngtest;

namespace {

std::string Narrow(const std::wstring& w) { return rtl::WideToUtf8(w); }

bool IsCorrupt(const std::wstring& name) { return name[0] == L'x'; }

TEST(PngSuite, CorpusIsThere) {
    const auto files = CorpusFiles();
    EXPECT_EQ(files.size(), 175u);
}

// Every valid file loads, and its planes hold what the reference decoder reads from it.
TEST(PngSuite, ValidFilesLoadAndMatchTheReferenceDecoder) {
    int checked = 0;
    for (const std::wstring& name : CorpusFiles()) {
        if (IsCorrupt(name)) continue;
        SCOPED_TRACE(Narrow(name));
        const Bytes file = CorpusFile(name);
        TVsPngChunkOwner owner;
        try {
            LoadFromBytes(owner, file);
        } catch (const rtl::Exception& e) {
            ADD_FAILURE() << e.ClassName() << ": " << e.what();
            continue;
        }
        EXPECT_EQ(ComparePlanes(owner, DecodePng(file)), "");
        ++checked;
    }
    EXPECT_EQ(checked, 161);
}

// Each corrupt file of the corpus and the class its fault raises. Headers whose colour type or
// depth has no decoding routine are refused as corrupt headers.
TEST(PngSuite, CorruptFilesRaiseTheClassOfTheirFault) {
    const std::map<std::wstring, std::string> expected = {
        {L"xc1n0g08.png", "EVsPngHeaderCorrupt"},   {L"xc9n2c08.png", "EVsPngHeaderCorrupt"},
        {L"xcrn0g04.png", "EVsPngSignatureInvalid"}, {L"xcsn0g01.png", "EVsPngCRCError"},
        {L"xd0n2c08.png", "EVsPngHeaderCorrupt"},   {L"xd3n2c08.png", "EVsPngHeaderCorrupt"},
        {L"xd9n2c08.png", "EVsPngHeaderCorrupt"},   {L"xdtn0g01.png", "EVsPngImageDataMissing"},
        {L"xhdn0g08.png", "EVsPngCRCError"},        {L"xlfn0g04.png", "EVsPngSignatureInvalid"},
        {L"xs1n0g01.png", "EVsPngSignatureInvalid"}, {L"xs2n0g01.png", "EVsPngSignatureInvalid"},
        {L"xs4n0g01.png", "EVsPngSignatureInvalid"}, {L"xs7n0g01.png", "EVsPngSignatureInvalid"},
    };
    int seen = 0;
    for (const std::wstring& name : CorpusFiles()) {
        if (!IsCorrupt(name)) continue;
        SCOPED_TRACE(Narrow(name));
        ++seen;
        auto it = expected.find(name);
        ASSERT_NE(it, expected.end()) << "no expectation for this file";
        TVsPngChunkOwner owner;
        std::string raised = "nothing";
        try {
            LoadFromBytes(owner, CorpusFile(name));
        } catch (const rtl::Exception& e) {
            raised = e.ClassName();
        }
        EXPECT_EQ(raised, it->second);
        // Whatever the failure left, a header in the list always has its pixel memory.
        if (const TChunkIHDR* h = owner.FindHeader()) {
            EXPECT_NE(h->ImageData, nullptr);
        }
    }
    EXPECT_EQ(seen, int(expected.size()));
}

// Load, save, load: the second picture holds the same pixels, alpha, colours and transparency,
// and the same chunks (cHRM is dropped on reading, so neither has it). 16-bit images lose their
// low bytes on saving, so their extra plane is not compared.
TEST(PngSuite, SaveKeepsWhatWasLoaded) {
    for (const std::wstring& name : CorpusFiles()) {
        if (IsCorrupt(name)) continue;
        SCOPED_TRACE(Narrow(name));
        TVsPngChunkOwner first;
        LoadFromBytes(first, CorpusFile(name));
        const StoredPicture before = Snapshot(first);
        const std::string types = ChunkTypes(first);
        const Bytes saved = SaveToBytes(first);

        TVsPngChunkOwner second;
        try {
            LoadFromBytes(second, saved);
        } catch (const rtl::Exception& e) {
            ADD_FAILURE() << "reloading: " << e.ClassName() << ": " << e.what();
            continue;
        }
        EXPECT_TRUE(Snapshot(second) == before);
        EXPECT_EQ(ChunkTypes(second), types);
        EXPECT_EQ(types.find("cHRM"), std::string::npos);
        // What was written is a well-formed PNG for an independent reader too.
        EXPECT_NO_THROW(DecodePng(saved));
    }
}

// Text chunks come back with their keyword and text, compressed ones decompressed.
TEST(PngSuite, TextChunksAreReadAndWrittenBack) {
    struct Case {
        const wchar_t* file;
        const char* keyword;
        const char* textStart;
    } cases[] = {
        {L"ct1n0g04.png", "Title", "PngSuite"},
        {L"ctzn0g04.png", "Title", "PngSuite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.file));
        TVsPngChunkOwner first;
        LoadFromBytes(first, CorpusFile(c.file));
        const auto* text = first.Chunks().FindChunk<TChunktEXt>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Keyword(), c.keyword);
        EXPECT_EQ(text->Text().rfind(c.textStart, 0), 0u) << text->Text();

        TVsPngChunkOwner second;
        LoadFromBytes(second, SaveToBytes(first));
        int count = 0;
        for (uint32_t i = 0; i < first.Chunks().Count(); ++i) {
            const auto* a = dynamic_cast<const TChunktEXt*>(first.Chunks().Item(i));
            const auto* b = dynamic_cast<const TChunktEXt*>(second.Chunks().Item(i));
            if (!a) continue;
            ++count;
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(typeid(*a), typeid(*b));
            EXPECT_EQ(a->Keyword(), b->Keyword());
            EXPECT_EQ(a->Text(), b->Text());
        }
        EXPECT_GT(count, 1);
    }
}

}  // namespace
