/*
 * Pins down the byte format that TVsStreamHelper writes to and reads from a stream. Expected bytes
 * are spelled out in tables, run through a memory stream, and checked together with the stream
 * position, because the format has no field tags and a reader that takes one byte too many spoils
 * the value after it. Strings carry a signed 32-bit prefix whose ranges tell a missing value,
 * UTF-8 text and older code-page text apart. The remaining tests cover truncated input, nullable
 * values, streams that accept too little, and a round trip through a real file.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/uVsStreamHelper.h"
#include "tests/support/TestPaths.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Rewinds after writing, so the next read starts at the first byte instead of at the end.
void Fill(rtl::TMemoryStream& stream, const Bytes& bytes) {
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.SetPosition(0);
}

// Copies the integer in the machine's own byte order, which is little-endian on Windows: Le32(-2)
// gives FE FF FF FF.
Bytes Le32(int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of the fixed-width table: write produces bytes, and readsBack must return the same value
// from them.
struct WriteCase {
    const char* name;
    std::function<void(TVsStreamHelper&)> write;
    Bytes bytes;
    std::function<bool(TVsStreamHelper&)> readsBack;
};

}  // namespace

TEST(VsStreamHelper, FixedWidthValuesAreTheirLittleEndianBytes) {
    // Some rows worked out: -(2^40) is FFFFFF0000000000 in hex, so five zero bytes come first.
    // Extended takes ten bytes, a 64-bit mantissa with an explicit leading one and then sign and
    // exponent: -0.375 is -1.5 * 2^-2, which gives mantissa C000000000000000 and exponent 3FFF - 2
    // = 3FFD, or BFFD with the sign bit.
    const WriteCase cases[] = {
        {"Boolean", [](auto& h) { h.WriteBoolean(true); }, {1}, [](auto& h) { return h.ReadBoolean() == 1; }},
        {"AnsiChar", [](auto& h) { h.WriteAnsiChar('A'); }, {0x41}, [](auto& h) { return h.ReadAnsiChar() == 'A'; }},
        {"Char", [](auto& h) { h.WriteChar(L'\u0142'); }, {0x42, 0x01}, [](auto& h) { return h.ReadChar() == L'\u0142'; }},
        {"Byte", [](auto& h) { h.WriteByte(0xFE); }, {0xFE}, [](auto& h) { return h.ReadByte() == 0xFE; }},
        {"ShortInt", [](auto& h) { h.WriteShortInt(-2); }, {0xFE}, [](auto& h) { return h.ReadShortInt() == -2; }},
        {"Word", [](auto& h) { h.WriteWord(0x1234); }, {0x34, 0x12}, [](auto& h) { return h.ReadWord() == 0x1234; }},
        {"Integer", [](auto& h) { h.WriteInteger(-2); }, {0xFE, 0xFF, 0xFF, 0xFF},
         [](auto& h) { return h.ReadInteger() == -2; }},
        {"LongInt", [](auto& h) { h.WriteLongInt(0x01020304); }, {4, 3, 2, 1},
         [](auto& h) { return h.ReadLongInt() == 0x01020304; }},
        {"Cardinal", [](auto& h) { h.WriteCardinal(0xFFFFFFFEu); }, {0xFE, 0xFF, 0xFF, 0xFF},
         [](auto& h) { return h.ReadCardinal() == 0xFFFFFFFEu; }},
        {"Int64", [](auto& h) { h.WriteInt64(-(int64_t{1} << 40)); }, {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF},
         [](auto& h) { return h.ReadInt64() == -(int64_t{1} << 40); }},
        {"Float", [](auto& h) { h.WriteFloat(1.5f); }, {0, 0, 0xC0, 0x3F}, [](auto& h) { return h.ReadFloat() == 1.5f; }},
        {"Double", [](auto& h) { h.WriteDouble(-2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0},
         [](auto& h) { return h.ReadDouble() == -2.0; }},
        // 1 January 1900 at noon.
        {"DateTime", [](auto& h) { h.WriteDateTime(2.5); }, {0, 0, 0, 0, 0, 0, 0x04, 0x40},
         [](auto& h) { return h.ReadDateTime() == 2.5; }},
        {"Extended", [](auto& h) { h.WriteExtended(1.0L); }, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F},
         [](auto& h) { return h.ReadExtended() == 1.0L; }},
        {"ExtendedNegative", [](auto& h) { h.WriteExtended(-0.375L); }, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFD, 0xBF},
         [](auto& h) { return h.ReadExtended() == -0.375L; }},
    };
    for (const auto& c : cases) {
        rtl::TMemoryStream stream;
        TVsStreamHelper helper(stream);
        c.write(helper);
        EXPECT_EQ(stream.Bytes(), c.bytes) << c.name;
        stream.SetPosition(0);
        EXPECT_TRUE(c.readsBack(helper)) << c.name;
        // The read must consume exactly what the write produced, or the following value would
        // start at the wrong byte.
        EXPECT_EQ(stream.Position(), static_cast<int64_t>(c.bytes.size())) << c.name;
    }
}

TEST(VsStreamHelper, ReadBooleanKeepsTheStoredByte) {
    rtl::TMemoryStream stream;
    Fill(stream, {2});
    // The stored byte comes back as it is and is not reduced to 1, so callers should test for
    // non-zero instead of comparing with 1.
    EXPECT_EQ(TVsStreamHelper(stream).ReadBoolean(), 2);
}

TEST(VsStreamHelper, WriteStringAlwaysWritesUtf8WithTheMarker) {
    // The code page argument does not change the output. The prefix is -100 minus the number of
    // UTF-8 bytes: an empty string gives -100 (9C FF FF FF) and "abc" gives -103 (99 FF FF FF).
    for (uint32_t cp : {0u, 1250u, 65001u}) {
        rtl::TMemoryStream stream;
        TVsStreamHelper helper(stream);
        helper.WriteString(L"", cp);
        helper.WriteString(L"abc", cp);
        EXPECT_EQ(stream.Bytes(), (Bytes{0x9C, 0xFF, 0xFF, 0xFF, 0x99, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'})) << cp;
    }
    const std::wstring text = L"Zażółć \u20ac";
    for (uint32_t cp : {0u, 1250u, 1252u}) {
        rtl::TMemoryStream stream;
        TVsStreamHelper helper(stream);
        helper.WriteString(text, 1250);
        stream.SetPosition(0);
        // The marker in the prefix says the text is UTF-8, so the reader's code page is ignored
        // even when it differs from the writer's.
        EXPECT_EQ(helper.ReadString(cp), text) << cp;
        EXPECT_EQ(stream.Position(), stream.Size());
    }
}

namespace {

struct PrefixCase {
    const char* name;
    Bytes bytes;
    uint32_t sourceCP;
    bool present;
    std::wstring text;       // ReadString / ReadStringNullable
    std::string ansi;        // ReadAnsiString with source code page 0
    // Unicode and ANSI readers have separate counts because the ANSI reader does not take the text
    // behind a UTF-8 prefix: for -102 it stops after the 4 prefix bytes, while the Unicode reader
    // goes on to 6.
    int64_t consumedUnicode;
    int64_t consumedAnsi;
};

}  // namespace

TEST(VsStreamHelper, LengthPrefixes) {
    // How a prefix n is read: -1 means no value, -100 or less means -100 - n bytes of UTF-8, -50
    // and 0 give an empty but present string, and a positive n counts bytes in the source code
    // page. So -102 announces the two bytes C5 82. An embedded NUL ends the text, yet the bytes
    // behind it are still consumed: -103 moves the stream by 4 + 3 = 7.
    const PrefixCase cases[] = {
        {"NoValue", Le32(-1) + Bytes{'x'}, 0, false, L"", "", 4, 4},
        {"EmptyUtf8", Le32(-100) + Bytes{'x'}, 0, true, L"", "", 4, 4},
        {"Reserved", Le32(-50) + Bytes{'x'}, 0, true, L"", "", 4, 4},
        {"Zero", Le32(0) + Bytes{'x'}, 0, true, L"", "", 4, 4},
        {"Utf8", Le32(-102) + Bytes{0xC5, 0x82, 'x'}, 1252, true, L"\u0142", "", 6, 4},
        {"Legacy", Le32(3) + Bytes{'a', 0xB3, 'c', 'x'}, 1250, true, L"a\u0142c", "a\xB3" "c", 7, 7},
        {"Utf8CutAtNul", Le32(-103) + Bytes{'a', 0, 'b'}, 0, true, L"a", "", 7, 4},
    };
    for (const auto& c : cases) {
        rtl::TMemoryStream stream;
        Fill(stream, c.bytes);
        TVsStreamHelper helper(stream);
        // The preset text shows that a missing value leaves the caller's variable alone. The plain
        // readers have no such way out and return an empty string for -1.
        std::wstring value = L"untouched";
        EXPECT_EQ(helper.ReadStringNullable(value, c.sourceCP), c.present) << c.name;
        EXPECT_EQ(value, c.present ? c.text : L"untouched") << c.name;
        EXPECT_EQ(stream.Position(), c.consumedUnicode) << c.name;
        stream.SetPosition(0);
        EXPECT_EQ(helper.ReadString(c.sourceCP), c.text) << c.name;

        stream.SetPosition(0);
        std::string ansi = "untouched";
        EXPECT_EQ(helper.ReadAnsiStringNullable(ansi, 0), c.present) << c.name;
        EXPECT_EQ(ansi, c.present ? c.ansi : "untouched") << c.name;
        EXPECT_EQ(stream.Position(), c.consumedAnsi) << c.name;
        stream.SetPosition(0);
        EXPECT_EQ(helper.ReadAnsiString(0), c.ansi) << c.name;
    }
}

TEST(VsStreamHelper, ShortAndHostileReadsRaise) {
    struct {
        const char* name;
        Bytes bytes;
        std::function<void(TVsStreamHelper&)> read;
        // Fixed-width reads use up whatever bytes are there before they raise, hence 3 and 9.
        // String reads stop at 4: the announced length is refused before any text is taken, also
        // for INT_MIN, where -100 - n is 2147483548.
        int64_t position;  // where the stream is left
    } cases[] = {
        {"IntegerOfThreeBytes", {1, 2, 3}, [](auto& h) { h.ReadInteger(); }, 3},
        {"ExtendedOfNine", Bytes(9), [](auto& h) { h.ReadExtended(); }, 9},
        {"PrefixBeyondTheEnd", Le32(4) + Bytes{'a', 'b', 'c'}, [](auto& h) { h.ReadString(0); }, 4},
        {"Utf8BeyondTheEnd", Le32(-104) + Bytes{'a'}, [](auto& h) { h.ReadString(0); }, 4},
        {"AnsiBeyondTheEnd", Le32(2) + Bytes{'a'}, [](auto& h) { h.ReadAnsiString(0); }, 4},
        {"LargestPrefix", Le32(INT_MAX), [](auto& h) { h.ReadString(0); }, 4},
        {"LargestAnsiPrefix", Le32(INT_MAX), [](auto& h) { h.ReadAnsiString(0); }, 4},
        {"MostNegativePrefix", Le32(INT_MIN) + Bytes{'a'}, [](auto& h) { h.ReadString(0); }, 4},
        {"NullableIntegerCut", {1, 7, 0}, [](auto& h) { int32_t v = 0; h.ReadIntegerNullable(v); }, 3},
    };
    for (const auto& c : cases) {
        rtl::TMemoryStream stream;
        Fill(stream, c.bytes);
        TVsStreamHelper helper(stream);
        try {
            c.read(helper);
            // ADD_FAILURE does not leave the test, so the position below is still compared and the
            // remaining rows still run.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EVsStreamHelper& e) {
            EXPECT_EQ(e.Message(), L"Error reading file!") << c.name;
        }
        EXPECT_EQ(stream.Position(), c.position) << c.name;
    }
}

TEST(VsStreamHelper, NullableBooleanAndInteger) {
    struct {
        Bytes bytes;
        bool present;
        // The variable starts as true. For 0xFF it must stay true because nothing is assigned,
        // 0x00 must turn it false, and any other stored byte such as 5 counts as true.
        bool value;
    } booleans[] = {{{0xFF}, false, true}, {{0x00}, true, false}, {{0x05}, true, true}};
    for (const auto& c : booleans) {
        rtl::TMemoryStream stream;
        Fill(stream, c.bytes);
        bool value = true;
        EXPECT_EQ(TVsStreamHelper(stream).ReadBooleanNullable(value), c.present) << int(c.bytes[0]);
        EXPECT_EQ(value, c.value) << int(c.bytes[0]);
    }

    rtl::TMemoryStream stream;
    // A nullable integer is a flag byte followed by four value bytes if the flag is set. Flag 0
    // ends at position 1, flag 1 and -7 end at 6, and the final 9 must remain unread.
    Fill(stream, Bytes{0} + Bytes{1} + Le32(-7) + Bytes{9});
    TVsStreamHelper helper(stream);
    int32_t value = 42;
    EXPECT_FALSE(helper.ReadIntegerNullable(value));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(stream.Position(), 1);
    EXPECT_TRUE(helper.ReadIntegerNullable(value));
    EXPECT_EQ(value, -7);
    EXPECT_EQ(stream.Position(), 6);
}

TEST(VsStreamHelper, AnsiStringsConvertOnlyForANonZeroCodePage) {
    const std::string text = "a\xE9";
    rtl::TMemoryStream stream;
    TVsStreamHelper helper(stream);
    helper.WriteAnsiString(text, 0);
    helper.WriteAnsiString("", 0);
    helper.WriteAnsiString(text, 65001);  // from the application's code page, the system's ANSI one
    wchar_t wide[4] = {};
    // A length of -1 makes the count include the terminating NUL. The n - 1 below drops it again,
    // so the expected length covers the text alone.
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, 4);
    char utf8[8] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, n - 1, utf8, 8, nullptr, nullptr);
    const std::string expected = utf8;
    // The third string depends on the machine's ANSI code page, so its bytes are computed at run
    // time. The first one keeps the raw E9 because code page 0 means no conversion.
    const Bytes written = Le32(2) + Bytes{'a', 0xE9} + Le32(0) + Le32(int32_t(expected.size())) +
                          Bytes(expected.begin(), expected.end());
    EXPECT_EQ(stream.Bytes(), written);

    stream.SetPosition(0);
    EXPECT_EQ(helper.ReadAnsiString(0), text);
    EXPECT_EQ(helper.ReadAnsiString(0), "");
    EXPECT_EQ(helper.ReadAnsiString(65001), text);  // back into the application's code page
}

namespace {

// Takes only the first `room` bytes written to it.
class TFullStream : public rtl::TMemoryStream {
public:
    explicit TFullStream(int32_t room) : room_(room) {}
    // Reports a short count instead of raising, as a full disk might. It is then up to the helper
    // to compare the count with what it asked for.
    int32_t Write(const void* buffer, int32_t count) override {
        int32_t n = std::min(count, room_);
        room_ -= n;
        return rtl::TMemoryStream::Write(buffer, n);
    }

private:
    int32_t room_;
};

}  // namespace

TEST(VsStreamHelper, AShortWriteRaises) {
    const std::function<void(TVsStreamHelper&)> writes[] = {
        [](auto& h) { h.WriteInteger(1); },
        [](auto& h) { h.WriteExtended(1.0L); },
        [](auto& h) { h.WriteString(L"abcdef", 0); },
        [](auto& h) { h.WriteAnsiString("abcdef", 0); },
    };
    for (const auto& write : writes) {
        // Three bytes are fewer than even a string's length prefix or an integer needs, so all
        // four writes come up short.
        TFullStream stream(3);
        TVsStreamHelper helper(stream);
        EXPECT_THROW(write(helper), EVsStreamHelper);
    }
    // An empty string is nothing but its four-byte prefix, so a stream with room for four must
    // accept it.
    TFullStream stream(4);
    TVsStreamHelper helper(stream);
    EXPECT_NO_THROW(helper.WriteString(L"", 0));  // exactly what fits
}

TEST(VsStreamHelper, TextsReadBackFromAFile) {
    testsupport::TempDir dir;
    const std::wstring name = dir.File(L"values.bin");
    {
        // The inner block closes the file before it is opened again for reading.
        rtl::TFileStream file(name, rtl::fmCreate);
        TVsStreamHelper helper(file);
        helper.WriteString(L"Szyba \u0142\u00f3d\u017a", 0);
        helper.WriteAnsiString("abc", 0);
        helper.WriteInteger(7);
    }
    rtl::TFileStream file(name, rtl::fmOpenRead);
    TVsStreamHelper helper(file);
    EXPECT_EQ(helper.ReadString(0), L"Szyba \u0142\u00f3d\u017a");
    EXPECT_EQ(helper.ReadAnsiString(0), "abc");
    EXPECT_EQ(helper.ReadInteger(), 7);
    // The three values have been consumed, so no prefix is left to read. The end of a file raises
    // the same exception as truncated data.
    EXPECT_THROW(helper.ReadString(0), EVsStreamHelper);
}
