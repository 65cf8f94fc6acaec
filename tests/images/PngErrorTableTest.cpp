// Each fault of reading and of the chunk list, with the class and the message it raises, and the
// state the chunk list is left in.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "images/png/uVsPngChunks.h"
#include "platform/rtl/SysUtils.h"
#include "tests/images/support/PngPlanes.h"
#include "tests/images/support/PngTestCodec.h"

using namespace pngtest;
using namespace std::string_literals;

namespace {

// The messages as users have always seen them, wording and all.
const std::wstring kExistentCritical =
    L"The program tried to add a existent critical chunk to the current image which is not allowed.";
// Expected when a chunk is added to a list that holds no header yet, even a text chunk that is
// harmless in itself.
const std::wstring kInvalidImage = L"It's not allowed to add a new chunk because the current image is invalid.";
const std::wstring kIncompatible = L"The chunks must be compatible to be assigned.";
const std::wstring kNoPaletteEntry = L"There is no such palette entry.";
// Shared by the header, text and image data cases, so the message alone doesn't tell which chunk
// was damaged; the chunksLeft column does.
const std::wstring kCrc =
    L"This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of data (crc error)";
// Several faults end in this one message: an IHDR of 12 bytes instead of 13, colour type 1, a
// 16-bit palette picture and a width of zero.
const std::wstring kHeaderCorrupt =
    L"The \"Portable Network Graphics\" image could not be loaded because one of its main piece of data (ihdr) "
    L"might be corrupted";
// The limit applies to each side alone. 65536 x 2 gets this message, while 65535 x 65535 passes
// the check and fails later for want of memory.
const std::wstring kSizeTooLarge =
    L"This \"Portable Network Graphics\" image is not supported because either its width or height exceeds the "
    L"maximum size of 65535 pixels.";
const std::wstring kCompressionUnknown =
    L"This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which could not be "
    L"decoded.";
const std::wstring kInterlaceUnknown =
    L"This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be decoded.";
// Also expected for tRNS chunks of a wrong size, including those of grey and RGB pictures that
// have no palette.
const std::wstring kPaletteInvalid = L"The \"Portable Network Graphics\" image contains an invalid palette.";
const std::wstring kPartsMissing =
    L"This \"Portable Network Graphics\" image is invalid because it has missing image parts.";
// Only the fixed first part: the cases append zlib's result as text and number, for example "data
// error (-3)" for Z_DATA_ERROR or "need dictionary (2)" for Z_NEED_DICT.
const std::wstring kDecompress =
    L"Could not decompress the image because it contains invalid compressed data.\r\n Description: ";
const std::wstring kSignature =
    L"The file being read is not a valid \"Portable Network Graphics\" image because it contains an invalid "
    L"header. This file may be corrupted, try obtaining it again";
// Covers a stream that stops early as well as a chunk length that points past the end of the
// stream.
const std::wstring kUnexpectedEnd =
    L"This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected end of the "
    L"file.";
const std::wstring kHeaderNotFirst =
    L"This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n(IHDR chunk is not the "
    L"first)";
// The case uses the type ABCD: a capital first letter is what marks a PNG chunk as critical, so a
// reader may not skip it.
const std::wstring kCriticalUnknown =
    L"This \"Portable Network Graphics\" image contains an unknown critical part which could not be decoded.";
const std::wstring kDataMissing = L"This \"Portable Network Graphics\" image contains no data.";
const std::wstring kNoHeader = L"This operation is not valid because the current image contains no valid header.";
const std::wstring kOutOfResources =
    L"Some operation could not be performed because the system is out of resources. Close some windows and try "
    L"again.";

// The defaults are the valid values, so a case can spoil one field and leave the rest correct. The
// finished chunk takes 25 bytes (4 length, 4 type, 13 data, 4 CRC), which is the 25 in the offsets
// below.
Bytes Ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t compression = 0, uint8_t interlace = 0) {
    return Chunk("IHDR", IhdrData(w, h, depth, colorType, compression, 0, interlace));
}
// Takes a std::string rather than a C string so that the zero byte between keyword and text
// survives; callers need the s suffix on their literals for the same reason.
Bytes Text(const std::string& s) { return Chunk("tEXt", Bytes(s.begin(), s.end())); }
// Twelve bytes long, as it has no data. The ImageDataCrc case counts on this to find the last CRC
// byte of the IDAT chunk in front of it, at size - 12 - 1.
const Bytes kEnd = Chunk("IEND", {});
// Two rows of one 8-bit grey pixel.
const Bytes kGreyRows = {0, 10, 0, 20};
// Each row is a filter byte 0 followed by its pixel, so the unpacked data is four bytes for a 1 x
// 2 picture.
Bytes GreyIdat() { return Chunk("IDAT", Zlib(kGreyRows)); }
// Builds a valid grey picture with the given chunks between header and image data. The first of
// them starts at 8 + 25 = 33, after signature and IHDR, and the length cases patch the file there.
Bytes Grey(std::vector<Bytes> middle) {
    std::vector<Bytes> chunks = {Ihdr(1, 2, 8, 0)};
    chunks.insert(chunks.end(), middle.begin(), middle.end());
    chunks.push_back(GreyIdat());
    chunks.push_back(kEnd);
    return PngFile(chunks);
}

// Overwrites the big-endian length field of the chunk starting at chunkAt; 1000 becomes 00 00 03
// E8. The PNG CRC covers type and data but not the length, so the stored CRC needs no update. The
// file is taken by value, leaving the caller's bytes as they were.
Bytes WithLength(Bytes file, size_t chunkAt, uint32_t length) {
    for (int i = 0; i < 4; ++i) file[chunkAt + i] = uint8_t(length >> (24 - 8 * i));
    return file;
}

// The file is a function, so its bytes are built when the test runs and not while the table is
// being initialised.
struct LoadCase {
    const char* name;
    std::function<Bytes()> file;
    const char* className;
    std::wstring message;
    // What the list holds afterwards.
    const char* chunksLeft;
};

// The names become part of the test names, so they must be unique and consist of letters, digits
// and underscores.
std::string CaseName(const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; }
// Makes gtest show the case name in its output instead of dumping the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Flipped bits are placed so that nothing but the intended check can object. HeaderCrc changes
// offset 8 + 8 + 12 = 28, the interlace byte, from 0 to 1, which is itself a valid value, so only
// the CRC is wrong. In TextByteChanged, 8 + 25 + 8 + 7 is the b of "abc". A chunk with a bad CRC
// or bad content after the header stays in the list, whereas one whose length runs past the stream
// is not added.
const LoadCase kLoadCases[] = {
    {"SignatureChanged", [] { Bytes f = Grey({}); f[3] ^= 0x20; return f; }, "EVsPngSignatureInvalid", kSignature, ""},
    {"StreamShorterThanSignature", [] { return Bytes{137, 80, 78}; }, "EVsPngSignatureInvalid", kSignature, ""},
    {"FirstChunkIsText", [] { return PngFile({Text("a\0b"s), Ihdr(1, 2, 8, 0), GreyIdat(), kEnd}); },
     "EVsPngHeaderNotFirst", kHeaderNotFirst, ""},
    {"HeaderOfTwelveBytes", [] { return PngFile({Chunk("IHDR", Bytes(12, 1)), GreyIdat(), kEnd}); },
     "EVsPngHeaderCorrupt", kHeaderCorrupt, ""},
    {"Width65536", [] { return PngFile({Ihdr(65536, 2, 8, 0), GreyIdat(), kEnd}); }, "EVsPngSizeTooLarge",
     kSizeTooLarge, ""},
    {"HeightAbove32Bits", [] { return PngFile({Ihdr(1, 0x80000001u, 8, 0), GreyIdat(), kEnd}); },
     "EVsPngSizeTooLarge", kSizeTooLarge, ""},
    {"CompressionMethod1", [] { return PngFile({Ihdr(1, 2, 8, 0, 1), GreyIdat(), kEnd}); },
     "EVsPngCompressionUnknown", kCompressionUnknown, ""},
    {"InterlaceMethod2", [] { return PngFile({Ihdr(1, 2, 8, 0, 0, 2), GreyIdat(), kEnd}); },
     "EVsPngInterlaceUnknown", kInterlaceUnknown, ""},
    {"ColourType1", [] { return PngFile({Ihdr(1, 2, 8, 1), GreyIdat(), kEnd}); }, "EVsPngHeaderCorrupt",
     kHeaderCorrupt, ""},
    {"PaletteOf16Bits", [] { return PngFile({Ihdr(1, 2, 16, 3), GreyIdat(), kEnd}); }, "EVsPngHeaderCorrupt",
     kHeaderCorrupt, ""},
    {"ZeroWidth", [] { return PngFile({Ihdr(0, 2, 8, 0), GreyIdat(), kEnd}); }, "EVsPngHeaderCorrupt",
     kHeaderCorrupt, ""},
    // 65535 x 65535 pixels of 16-bit RGBA: the byte counts only fit in 64 bits.
    {"PixelMemoryBeyondTheAddressSpace", [] { return PngFile({Ihdr(65535, 65535, 16, 6), GreyIdat(), kEnd}); },
     "EVsPngOutOfResources", kOutOfResources, ""},
    {"HeaderCrc", [] { Bytes f = Grey({}); f[8 + 8 + 12] ^= 1; return f; }, "EVsPngCRCError", kCrc, ""},
    {"TextByteChanged", [] { Bytes f = Grey({Text("Title\0abc"s)}); f[8 + 25 + 8 + 7] ^= 1; return f; },
     "EVsPngCRCError", kCrc, "IHDR tEXt"},
    {"ImageDataCrc", [] { Bytes f = Grey({}); f[f.size() - 12 - 1] ^= 1; return f; }, "EVsPngCRCError", kCrc,
     "IHDR IDAT"},
    {"Palette770Bytes", [] { return PngFile({Ihdr(1, 2, 8, 3), Chunk("PLTE", Bytes(770)), GreyIdat(), kEnd}); },
     "EVsPngPaletteInvalid", kPaletteInvalid, "IHDR PLTE"},
    {"Palette771Bytes", [] { return PngFile({Ihdr(1, 2, 8, 3), Chunk("PLTE", Bytes(771)), GreyIdat(), kEnd}); },
     "EVsPngPaletteInvalid", kPaletteInvalid, "IHDR PLTE"},
    {"Transparency257Bytes", [] { return Grey({Chunk("tRNS", Bytes(257))}); }, "EVsPngPaletteInvalid",
     kPaletteInvalid, "IHDR tRNS"},
    {"GreyTransparencyOfOneByte", [] { return Grey({Chunk("tRNS", Bytes(1))}); }, "EVsPngPaletteInvalid",
     kPaletteInvalid, "IHDR tRNS"},
    {"RgbTransparencyOfFourBytes",
     [] { return PngFile({Ihdr(1, 1, 8, 2), Chunk("tRNS", Bytes(4)), Chunk("IDAT", Zlib({0, 1, 2, 3})), kEnd}); },
     "EVsPngPaletteInvalid", kPaletteInvalid, "IHDR tRNS"},
    {"UnknownCriticalChunk", [] { return Grey({Chunk("ABCD", {1, 2})}); }, "EVsPngCriticalChunkUnknown",
     kCriticalUnknown, "IHDR ABCD"},
    {"EndsAfterTheHeader", [] { return PngFile({Ihdr(1, 2, 8, 0)}); }, "EVsPngUnexpectedEnd", kUnexpectedEnd,
     "IHDR"},
    {"EndsInsideAChunkLength", [] { Bytes f = PngFile({Ihdr(1, 2, 8, 0)}); f.push_back(0); return f; },
     "EVsPngUnexpectedEnd", kUnexpectedEnd, "IHDR"},
    {"LengthAbove2To31", [] { return WithLength(Grey({Text("a\0b"s)}), 8 + 25, 0x80000000u); },
     "EVsPngUnexpectedEnd", kUnexpectedEnd, "IHDR"},
    {"LengthAllOnes", [] { return WithLength(Grey({Text("a\0b"s)}), 8 + 25, 0xFFFFFFFFu); }, "EVsPngUnexpectedEnd",
     kUnexpectedEnd, "IHDR"},
    {"LengthBeyondTheStream", [] { return WithLength(Grey({Text("a\0b"s)}), 8 + 25, 1000); }, "EVsPngUnexpectedEnd",
     kUnexpectedEnd, "IHDR"},
    {"SkippedChunkBeyondTheStream", [] { return WithLength(Grey({Chunk("cHRM", Bytes(32))}), 8 + 25, 100000); },
     "EVsPngUnexpectedEnd", kUnexpectedEnd, "IHDR"},
    {"NextImageDataLengthBeyondTheStream",
     [] {
         // The compressed data is cut after three bytes, so the reader cannot finish the picture
         // from the first IDAT and has to go on to the second.
         const Bytes z = Zlib(kGreyRows);
         Bytes f = PngFile({Ihdr(1, 2, 8, 0), Chunk("IDAT", Bytes(z.begin(), z.begin() + 3)),
                            Chunk("IDAT", Bytes(z.begin() + 3, z.end())), kEnd});
         // The first IDAT takes 12 + 3 = 15 bytes, which puts the second one's length field at 8 +
         // 25 + 15 = 48. The value written is the largest length PNG permits, so it is the end of
         // the stream that makes it wrong.
         return WithLength(f, 8 + 25 + 15, 0x7FFFFFFFu);
     },
     "EVsPngUnexpectedEnd", kUnexpectedEnd, "IHDR IDAT"},
    {"NoImageData", [] { return PngFile({Ihdr(1, 2, 8, 0), kEnd}); }, "EVsPngImageDataMissing", kDataMissing,
     "IHDR IEND"},
    {"ImageDataContinuesAfterText",
     [] {
         // Cut after four bytes, so decompression still needs input when the text chunk turns up.
         // PNG requires IDAT chunks to follow one another directly; the remaining data behind the
         // text must not be picked up, and the text itself does not reach the list.
         const Bytes z = Zlib(kGreyRows);
         return PngFile({Ihdr(1, 2, 8, 0), Chunk("IDAT", Bytes(z.begin(), z.begin() + 4)), Text("a\0b"s),
                         Chunk("IDAT", Bytes(z.begin() + 4, z.end())), kEnd});
     },
     "EVsPngImagePartsMissing", kPartsMissing, "IHDR IDAT"},
    {"CompressedDataCorrupt", [] { return PngFile({Ihdr(1, 2, 8, 0), Chunk("IDAT", {0x78, 0x9C, 0xFF, 0xFF}), kEnd}); },
     "EVsPngDecompressError", kDecompress + L"data error (-3)", "IHDR IDAT"},
    {"CompressedDataHeaderCorrupt", [] { return PngFile({Ihdr(1, 2, 8, 0), Chunk("IDAT", {0x78, 0x00, 1, 2}), kEnd}); },
     "EVsPngDecompressError", kDecompress + L"data error (-3)", "IHDR IDAT"},
    {"CompressedDataAsksForADictionary",
     [] { return PngFile({Ihdr(1, 2, 8, 0), Chunk("IDAT", ZlibWithDictionary(kGreyRows, {1, 2, 3, 4, 5, 6, 7, 8})), kEnd}); },
     "EVsPngDecompressError", kDecompress + L"need dictionary (2)", "IHDR IDAT"},
};

class PngLoadError : public ::testing::TestWithParam<LoadCase> {};

TEST_P(PngLoadError, RaisesItsClassAndMessage) {
    const LoadCase& c = GetParam();
    // Declared outside the try block because the list is examined after the exception has been
    // caught.
    TVsPngChunkOwner owner;
    try {
        LoadFromBytes(owner, c.file());
        // FAIL returns from the test, so the checks of the list below run only after something was
        // raised.
        FAIL() << "nothing raised";
    } catch (const rtl::Exception& e) {
        // The handler accepts any class derived from rtl::Exception, so the name is compared to
        // pin down the exact one.
        EXPECT_EQ(e.ClassName(), c.className);
        EXPECT_EQ(e.Message(), c.message);
    }
    // Compares types and order, so a chunk left over, lost or moved shows up here.
    EXPECT_EQ(ChunkTypes(owner), c.chunksLeft);
    // A header left in the list is always a usable one.
    if (const TChunkIHDR* h = owner.FindHeader()) {
        // This matters for loads that stop after a good header, such as EndsAfterTheHeader: the
        // header stays, and code that finds it may go on to use its pixel memory.
        EXPECT_NE(h->ImageData, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PngLoadError, ::testing::ValuesIn(kLoadCases), CaseName);

// Runs f and checks the class and message it raises. The exception ends here, so one test can
// provoke many errors in turn on the same owner. An exception not derived from rtl::Exception
// passes through and fails the test.
template <class F>
void ExpectRaise(F f, const char* className, const std::wstring& message) {
    try {
        f();
        // Unlike FAIL, this records the failure without returning, and the caller's later checks
        // still run.
        ADD_FAILURE() << "nothing raised, expected " << className;
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.ClassName(), className);
        EXPECT_EQ(e.Message(), message);
    }
}

TEST(PngChunkListError, AddingAndAssigningChunks) {
    TVsPngChunkOwner empty;
    ExpectRaise([&] { empty.Chunks().Add<TChunktEXt>(); }, "EVsPngUsageError", kInvalidImage);
    // Header() raises when there is none, while FindHeader(), used in the load test, gives a null
    // pointer to be tested.
    ExpectRaise([&] { empty.Header(); }, "EVsPngNoHeader", kNoHeader);
    EXPECT_EQ(empty.Chunks().Count(), 0u);

    TVsPngChunkOwner owner;
    // A one-pixel palette picture with two palette entries; the row is filter byte 0 and index 1.
    // It supplies one chunk of each type that the first five additions below try to duplicate.
    LoadFromBytes(owner, PngFile({Ihdr(1, 1, 8, 3), Chunk("PLTE", {1, 2, 3, 4, 5, 6}), Chunk("gAMA", {0, 0, 0xB1, 0x8F}),
                                  Chunk("IDAT", Zlib({0, 1})), kEnd}));
    const uint32_t count = owner.Chunks().Count();
    ExpectRaise([&] { owner.Chunks().Add<TChunkIHDR>(); }, "EVsPngUsageError", kExistentCritical);
    ExpectRaise([&] { owner.Chunks().Add<TChunkIDAT>(); }, "EVsPngUsageError", kExistentCritical);
    ExpectRaise([&] { owner.Chunks().Add<TChunkPLTE>(); }, "EVsPngUsageError", kExistentCritical);
    ExpectRaise([&] { owner.Chunks().Add<TChunkIEND>(); }, "EVsPngUsageError", kExistentCritical);
    // gAMA is not a critical chunk, yet a second one is refused with the same wording.
    ExpectRaise([&] { owner.Chunks().Add<TChunkgAMA>(); }, "EVsPngUsageError", kExistentCritical);
    // The file has no tRNS, so the first addition succeeds and only the repeat is refused; pHYs
    // below works the same way.
    owner.Chunks().Add<TChunktRNS>();
    ExpectRaise([&] { owner.Chunks().Add<TChunktRNS>(); }, "EVsPngUsageError", kExistentCritical);
    owner.Chunks().Add<TChunkpHYs>();
    ExpectRaise([&] { owner.Chunks().Add<TChunkpHYs>(); }, "EVsPngUsageError", kExistentCritical);
    // The two are the first tRNS and the first pHYs. A refused addition that left its chunk behind
    // would raise the count further.
    EXPECT_EQ(owner.Chunks().Count(), count + 2);

    auto& palette = *owner.Chunks().FindChunk<TChunkPLTE>();
    // Entries are three bytes each, so entry 1 is 4, 5, 6 and its red is 4.
    EXPECT_EQ(palette.Item(1).rgbRed, 4);
    // With two entries the valid indexes are 0 and 1; this is the first one past the end, and the
    // next line tries the one before the start.
    ExpectRaise([&] { palette.Item(2); }, "EVsPngUsageError", kNoPaletteEntry);
    ExpectRaise([&] { palette.Item(-1); }, "EVsPngUsageError", kNoPaletteEntry);

    // These three are built directly on the owner and not through Add, which would refuse a second
    // header or gamma.
    TChunkIHDR header(owner);
    TChunkgAMA gamma(owner);
    TChunktEXt text(owner);
    // Each pair below has a source of a different class from its target, which Assign must refuse.
    ExpectRaise([&] { header.Assign(palette); }, "EVsPngUsageError", kIncompatible);
    ExpectRaise([&] { palette.Assign(text); }, "EVsPngUsageError", kIncompatible);
    ExpectRaise([&] { gamma.Assign(header); }, "EVsPngUsageError", kIncompatible);
}

}  // namespace

namespace {

// The picture class raises these four; their wording is fixed here as well, typos and all.
TEST(PngMessages, PictureMessagesKeepTheirWording) {
    EXPECT_EQ(EPngCreateParamsInvalidText,
              L"The \"Portable Network Graphics\" could not be created because invalid image type parameters have "
              L"being provided.");
    EXPECT_EQ(EPngResourceLoadErrorText, L"The png image could not be loaded from the resource ID.");
    EXPECT_EQ(EPngTransparencyNotAllowedText,
              L"Setting bit transparency color is not allowed for png images containing alpha value for each pixel "
              L"(COLOR_RGBALPHA and COLOR_GRAYSCALEALPHA)");
    EXPECT_EQ(EPngResizeInvalidText, L"The new size provided for image resizing is invalid.");
    // The same strings are expected from raised exceptions above, for oversized pixel memory and
    // for Header() on an empty list, so the named constants and the raised messages cannot drift
    // apart unnoticed.
    EXPECT_EQ(EPngOutOfResourcesText, kOutOfResources);
    EXPECT_EQ(EPngNoHeaderText, kNoHeader);
}

}  // namespace
