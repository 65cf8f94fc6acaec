// Extension blocks: their layouts as written and read back, the tolerated and refused sizes,
// the registries and the frame-level rules of graphic control.
#include <gtest/gtest.h>

#include <functional>

#include "images/gif/uVsGIFExtensions.h"
#include "tests/images/support/GifTestCodec.h"

using namespace giftest;

namespace {

Bytes Saved(TVsGIFExtension& e) {
    rtl::TMemoryStream out;
    e.SaveToStream(out);
    return out.Bytes();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A one-frame picture whose frame carries the given extension bytes.
Loaded WithExtension(const Bytes& extension) {
    return LoadGif(GifBuilder()
                       .Header(2, 1, Greys(4))
                       .Raw(extension)
                       .Image(0, 0, 2, 1, ReferenceLzw({1, 2}, 2, 1, false, 2))
                       .Trailer());
}

TEST(GifComment, LongTextIsWrittenInBlocksOf255AndReadBack) {
    TVsGIFCommentExtension comment(nullptr);
    comment.Text().SetText(std::wstring(600, L'x'));
    const Bytes bytes = Saved(comment);
    ASSERT_EQ(bytes.size(), 2 + 1 + 255 + 1 + 255 + 1 + 90 + 1u);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[258], 255);
    EXPECT_EQ(bytes[514], 90);
    EXPECT_EQ(bytes.back(), 0);
    TVsGIFCommentExtension back(nullptr);
    BytesStream in(bytes);
    back.LoadFromStream(in);
    EXPECT_EQ(back.Text().Text(), comment.Text().Text());
}

TEST(GifComment, ATextCutByTheEndOfTheFileKeepsTheCompleteBlocks) {
    Loaded loaded = LoadGif(Concat({GifBuilder().Header(2, 1, Greys(2)), {0x21, 0xFE, 3, 'a', 'b', 'c', 9, 'd'}}));
    EXPECT_FALSE(loaded.error);
    EXPECT_EQ(loaded.image->Messages(), "Premature end of data");
    ASSERT_EQ(loaded.image->Images().Count(), 1);
    auto* comment = dynamic_cast<TVsGIFCommentExtension*>(loaded.image->Images().Frames(0)->Extensions().Extensions(0));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Text().Text(), L"abc\r\n");
}

TEST(GifApplication, UnknownIdentifierKeepsItsBlocksByteForByte) {
    const Bytes block = Concat({{0x21, 0xFF, 11}, Text("ZZEXAMPL1.0"), {3, 1, 2, 3, 2, 9, 8, 0}});
    Loaded loaded = WithExtension(block);
    ASSERT_FALSE(loaded.error);
    TVsGIFExtension* ext = loaded.image->Images().Frames(0)->Extensions().Extensions(0);
    auto* unknown = dynamic_cast<TVsGIFUnknownAppExtension*>(ext);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->Blocks().size(), 2u);
    EXPECT_EQ(unknown->Identifier(), L"ZZEXAMPL");
    EXPECT_EQ(unknown->Authentication(), L"1.0");
    EXPECT_EQ(Saved(*ext), block);
}

TEST(GifApplication, LoopExtensionUnderBothIdentifiers) {
    const Bytes animexts = Concat({{0x21, 0xFF, 11}, Text("ANIMEXTS1.0"), {3, 1, 5, 0, 0}});
    Loaded loaded = WithExtension(animexts);
    ASSERT_FALSE(loaded.error);
    auto* loop = dynamic_cast<TVsGIFLoopExtension*>(loaded.image->Images().Frames(0)->Extensions().Extensions(0));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Loops(), 5);
    EXPECT_EQ(Saved(*loop), animexts);

    TVsGIFLoopExtension fresh(nullptr);
    EXPECT_EQ(Saved(fresh), Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0"), {3, 1, 0, 0, 0}}));
    fresh.SetBufferSize(16384);
    EXPECT_EQ(Saved(fresh), Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0"), {3, 1, 0, 0, 5, 2, 0, 0x40, 0, 0, 0}}));
}

struct AppCase {
    const char* name;
    Bytes block;
    const char* error;
    const char* warnings;
    int loops;  // -1: no loop extension expected
};

std::vector<AppCase> AppCases() {
    const Bytes netscape = Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0")});
    return {
        {"id_9_is_a_loop_count", Concat({netscape, {3, 9, 7, 0, 0}}), "", "", 7},
        {"buffer_then_loops", Concat({netscape, {5, 2, 0, 0x40, 0, 0, 3, 1, 4, 0, 0}}), "", "", 4},
        {"other_ids_skipped", Concat({netscape, {4, 3, 1, 1, 1, 3, 1, 2, 0, 0}}), "", "", 2},
        {"loop_block_too_short", Concat({netscape, {2, 1, 7, 0}}), "EVsGIFException: Invalid GIF data", "", -1},
        {"size_10_accepted", Concat({{0x21, 0xFF, 10}, Text("TENBYTEAPP"), {3, 1, 9, 0, 0}}), "", "", -1},
        {"size_7_refused", Concat({{0x21, 0xFF, 7}, Text("SEVEN07"), {3, 1, 9, 0, 0}}),
         "EVsGIFException: Unsupported Application Extension block size", "", -1},
        {"size_12_refused", Concat({{0x21, 0xFF, 12}, Text("TWELVEBYTES!"), {0}}),
         "EVsGIFException: Unsupported Application Extension block size", "", -1},
    };
}

class GifApplicationBlock : public ::testing::TestWithParam<AppCase> {};

TEST_P(GifApplicationBlock, LoadsOrRefuses) {
    const AppCase& c = GetParam();
    Loaded loaded = WithExtension(c.block);
    EXPECT_EQ(loaded.error.value_or(""), c.error);
    EXPECT_EQ(loaded.image->Messages(), c.warnings);
    if (c.loops >= 0) {
        ASSERT_EQ(loaded.image->Images().Count(), 1);
        auto* loop = dynamic_cast<TVsGIFLoopExtension*>(loaded.image->Images().Frames(0)->Extensions().Extensions(0));
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->Loops(), c.loops);
    } else if (!*c.error) {
        ASSERT_EQ(PixelFrames(*loaded.image).size(), 1u);
        EXPECT_EQ(FrameIndices(*PixelFrames(*loaded.image)[0]), (Bytes{1, 2}));
    }
}

std::string AppName(const ::testing::TestParamInfo<AppCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Blocks, GifApplicationBlock, ::testing::ValuesIn(AppCases()), AppName);

TEST(GifApplication, IdentifierFieldsArePaddedWithBlanksAndCut) {
    TVsGIFApplicationExtension app(nullptr);
    app.SetIdentifier(L"ABC");
    app.SetAuthentication(L"1234");
    EXPECT_EQ(std::string(app.Ident().begin(), app.Ident().end()), "ABC     123");
    app.SetIdentifier(L"TWELVECHARSX");
    EXPECT_EQ(app.Identifier(), L"TWELVECH");
}

TEST(GifGraphicControl, FieldsAndReservedBitsSurviveASave) {
    const Bytes block = {0x21, 0xF9, 4, 0xE0 | (2 << 2) | 0x02 | 0x01, 0x34, 0x12, 3, 0};
    TVsGIFGraphicControlExtension gce(nullptr);
    BytesStream in(block);
    gce.LoadFromStream(in);
    EXPECT_TRUE(gce.Transparent());
    EXPECT_TRUE(gce.UserInput());
    EXPECT_EQ(gce.Disposal(), dmBackground);
    EXPECT_EQ(gce.Delay(), 0x1234);
    EXPECT_EQ(gce.TransparentColorIndex(), 3);
    EXPECT_EQ(Saved(gce), block);
    gce.SetDisposal(11);
    EXPECT_EQ(gce.Disposal(), dmPrevious);
    EXPECT_EQ(gce.Data().PackedFields & 0xE3, 0xE3) << "the other bits stay";
    gce.SetUserInput(false);
    gce.SetTransparent(false);
    EXPECT_EQ(gce.Data().PackedFields, 0xE0 | (3 << 2));
}

TEST(GifGraphicControl, ABlockCutByTheEndOfTheFileWarns) {
    Loaded loaded = LoadGif(Concat({GifBuilder().Header(2, 1, Greys(2)), {0x21, 0xF9, 4, 1, 10}}));
    EXPECT_FALSE(loaded.error);
    EXPECT_EQ(loaded.image->Messages(), "Premature end of data");
    ASSERT_EQ(loaded.image->Images().Count(), 1);
    EXPECT_NE(loaded.image->Images().Frames(0)->GraphicControlExtension(), nullptr);
}

TEST(GifGraphicControl, TransparentIndexIsCheckedAgainstTheActiveMap) {
    struct Case {
        int mapCount, index;
        int stored, count;
        const char* warnings;
    };
    for (const Case c : {Case{4, 3, 3, 4, ""}, {4, 4, 4, 5, "Invalid color index - color map expanded"},
                         {4, 9, 0, 4, "Invalid color index"}, {256, 256, 0, 256, "Invalid color index"},
                         {0, 9, 9, 0, ""}}) {
        SCOPED_TRACE(c.index);
        WarnedImage image;
        auto* frame = new TVsGIFFrame(&image);
        for (int i = 0; i < c.mapCount; ++i) frame->ColorMap().Add(0x10101 * i);
        auto* gce = new TVsGIFGraphicControlExtension(frame);
        gce->SetTransparentColorIndex(c.index);
        EXPECT_EQ(gce->TransparentColorIndex(), c.stored);
        EXPECT_EQ(frame->ColorMap().Count(), c.count);
        EXPECT_EQ(image.Messages(), c.warnings);
        if (c.count == 5) {
            EXPECT_EQ(frame->ColorMap().GetColor(4), GIFTransparentPlaceholderColor);
        }
    }
}

TEST(GifGraphicControl, AFrameKeepsItsFirstGraphicControl) {
    WarnedImage image;
    auto* frame = new TVsGIFFrame(&image);
    auto* first = new TVsGIFGraphicControlExtension(frame);
    auto* second = new TVsGIFGraphicControlExtension(frame);
    EXPECT_EQ(image.Messages(), "Frame contains multiple Graphic Control Extension blocks");
    EXPECT_EQ(frame->GraphicControlExtension(), first);
    EXPECT_EQ(frame->Extensions().Count(), 2);
    delete first;
    EXPECT_EQ(frame->GraphicControlExtension(), nullptr);
    EXPECT_EQ(frame->Extensions().Count(), 1);
    EXPECT_EQ(frame->Extensions().Items(0), second);
}

TEST(GifExtensionList, UnknownLabelIsSkippedByItsSubBlocks) {
    // Sub-blocks that hold bytes looking like blocks, and a run of empty extensions.
    const Bytes unknown = {0x21, 0x22, 4, 0x2C, 0x21, 0xF9, 0x3B, 2, 0, 0, 0};
    Loaded loaded = WithExtension(Concat({unknown, {0x21, 0x23, 0, 0x21, 0x24, 0}}));
    EXPECT_FALSE(loaded.error);
    EXPECT_EQ(loaded.image->Messages(), "Unknown extension type | Unknown extension type | Unknown extension type");
    ASSERT_EQ(PixelFrames(*loaded.image).size(), 1u);
    EXPECT_EQ(FrameIndices(*PixelFrames(*loaded.image)[0]), (Bytes{1, 2}));
}

TEST(GifExtensionList, ACopyHasTheSameBlocksForItsOwnFrame) {
    Loaded loaded = LoadGif(CorpusFile(L"loop_1.gif"));
    ASSERT_FALSE(loaded.error);
    WarnedImage target;
    auto* frame = new TVsGIFFrame(&target);
    frame->Assign(loaded.image->Images().Frames(0));
    rtl::TMemoryStream a, b;
    loaded.image->Images().Frames(0)->Extensions().SaveToStream(a);
    frame->Extensions().SaveToStream(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());
    EXPECT_EQ(frame->GraphicControlExtension()->Frame(), frame);
    EXPECT_EQ(FrameIndices(*frame), FrameIndices(*loaded.image->Images().Frames(0)));
}

TEST(GifRegistry, TheRecordAddedLastWinsAndRemoveTakesAClassOut) {
    TVsGIFExtensionRegistry registry;
    EXPECT_EQ(registry.FindExt(0xF9), TVsGIFGraphicControlExtension::StaticClass());
    EXPECT_EQ(registry.FindExt(0x22), nullptr);
    registry.Add(0xF9, TVsGIFCommentExtension::StaticClass());
    EXPECT_EQ(registry.FindExt(0xF9), TVsGIFCommentExtension::StaticClass());
    registry.Remove(TVsGIFCommentExtension::StaticClass());
    EXPECT_EQ(registry.FindExt(0xF9), TVsGIFGraphicControlExtension::StaticClass());
    EXPECT_EQ(registry.FindExt(0xFE), nullptr);

    TVsGIFAppExtensionRegistry apps;
    EXPECT_EQ(apps.FindExt(MakeApplicationRec("ANIMEXTS1.0")), TVsGIFLoopExtension::StaticClass());
    EXPECT_EQ(apps.FindExt(MakeApplicationRec("NETSCAPE2.1")), nullptr);
    apps.Remove(TVsGIFLoopExtension::StaticClass());
    EXPECT_EQ(apps.FindExt(MakeApplicationRec("NETSCAPE2.0")), nullptr);
}

TEST(GifExtension, AssignFromAnotherKindRaisesTheLabelMismatch) {
    TVsGIFCommentExtension comment(nullptr);
    TVsGIFGraphicControlExtension gce(nullptr);
    try {
        gce.Assign(&comment);
        FAIL() << "no error";
    } catch (const EVsGIFException& e) {
        EXPECT_STREQ(e.what(), "Internal error: Extension Instance does not match Extension Label");
    }
    TVsGIFCommentExtension copy(nullptr);
    comment.Text().Add(L"hello");
    copy.Assign(&comment);
    EXPECT_EQ(copy.Text().Text(), L"hello\r\n");
}

// The class of an application block is chosen by its identifier alone, whatever its data holds.
TEST(GifApplication, DataThatLooksLikeAnIdentifierDoesNotChooseTheClass) {
    const Bytes netscape = Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0")});
    struct Case {
        const char* name;
        Bytes block;
        bool loop;
        int loops;
    } cases[] = {
        {"loop_data_in_10_bytes", Concat({netscape, {10, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}}), true, 6},
        {"loop_data_in_11_bytes", Concat({netscape, {11, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}), true, 6},
        {"unknown_with_a_loop_identifier_as_data",
         Concat({{0x21, 0xFF, 11}, Text("ZZEXAMPL1.0"), {11}, Text("NETSCAPE2.0"), {0}}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = WithExtension(c.block);
        EXPECT_FALSE(loaded.error);
        EXPECT_EQ(loaded.image->Messages(), "");
        TVsGIFExtension* ext = loaded.image->Images().Frames(0)->Extensions().Extensions(0);
        if (c.loop) {
            auto* loop = dynamic_cast<TVsGIFLoopExtension*>(ext);
            EXPECT_NE(loop, nullptr);
            if (loop) {
                EXPECT_EQ(loop->Loops(), c.loops);
            }
        } else {
            EXPECT_NE(dynamic_cast<TVsGIFUnknownAppExtension*>(ext), nullptr);
            EXPECT_EQ(Saved(*ext), c.block);
        }
    }
}

TEST(GifApplication, ALoopBlockCutJustBehindItsIdentifierIsStillALoop) {
    Loaded loaded = LoadGif(Concat({GifBuilder().Header(2, 1, Greys(2)), {0x21, 0xFF, 11}, Text("NETSCAPE2.0")}));
    EXPECT_FALSE(loaded.error);
    EXPECT_EQ(loaded.image->Messages(), "Premature end of data");
    ASSERT_EQ(loaded.image->Images().Count(), 1);
    EXPECT_NE(dynamic_cast<TVsGIFLoopExtension*>(loaded.image->Images().Frames(0)->Extensions().Extensions(0)), nullptr);
}

}  // namespace
