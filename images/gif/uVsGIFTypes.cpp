/*
 * Raises the GIF errors and reads and writes the small pieces of a GIF stream: single bytes,
 * checked runs of bytes and chains of data sub-blocks. A chain is a length byte followed by that
 * many bytes, repeated until a length of 0. The chain readers take lengths through ReadByteOrEnd,
 * so a truncated file ends the loop instead of raising an error.
 */
#include "images/gif/uVsGIFTypes.h"

#include <algorithm>
#include <vector>

#include "platform/rtl/SysUtils.h"

std::string_view GIFVersionString(TVsGIFVersion Version) noexcept {
    switch (Version) {
        case gv87a: return "87a";
        case gv89a: return "89a";
        default: return {};
    }
}

void RaiseGIFError(std::wstring_view Message) { throw EVsGIFException(std::wstring(Message)); }

void RaiseGIFOutOfMemory() { throw EVsGIFOutOfMemory(std::wstring(sOutOfMemory)); }


void ReadCheck(rtl::TStream& Stream, void* Buffer, int32_t Count) {
    // A count of 0 or less reads nothing and succeeds.
    if (Count > 0 && Stream.Read(Buffer, Count) < Count) RaiseGIFError(sPrematureEndOfData);
}

void WriteByte(rtl::TStream& Stream, uint8_t Value) { Stream.WriteBuffer(&Value, 1); }

uint8_t ReadByte(rtl::TStream& Stream) {
    uint8_t b = 0;
    ReadCheck(Stream, &b, 1);
    return b;
}

int ReadByteOrEnd(rtl::TStream& Stream) {
    uint8_t b = 0;
    return Stream.Read(&b, 1) == 1 ? b : -1;
}

uint8_t GIFPercent(int64_t Part, int64_t Whole) noexcept {
    // Half of Whole is added to round: 2 of 3 gives (200 + 1) / 3 = 67. Clamping comes before the
    // cast, so 300 per cent becomes 100 instead of wrapping to 44.
    return Whole > 0 ? uint8_t(std::clamp<int64_t>((Part * 100 + Whole / 2) / Whole, 0, 100)) : 0;
}

int64_t BytesLeft(rtl::TStream& Stream) { return std::max<int64_t>(0, Stream.Remaining()); }

void SkipSubBlocks(rtl::TStream& Stream) {
    for (;;) {
        const int length = ReadByteOrEnd(Stream);
        // Covers both the terminator (0) and the end of the stream (-1).
        if (length <= 0) return;
        if (BytesLeft(Stream) < length) {
            Stream.Seek(0, rtl::TSeekOrigin::soEnd);
            return;
        }
        Stream.Seek(length, rtl::TSeekOrigin::soCurrent);
    }
}

void WriteStringBlocks(rtl::TStream& Stream, const rtl::TStringList& Strings) {
    // Lines are joined without a final line break, so a text read from a file is written back as it came.
    std::wstring text;
    for (int i = 0; i < Strings.Count(); ++i) {
        if (i > 0) text += L"\r\n";
        text += Strings[i];
    }
    const std::string bytes = rtl::WideToAnsi(text);
    for (size_t at = 0; at < bytes.size();) {
        // A length byte holds at most 255, so 600 bytes go out as 255, 255 and 90. Empty text
        // writes only the terminator.
        const size_t n = std::min<size_t>(255, bytes.size() - at);
        WriteByte(Stream, uint8_t(n));
        Stream.WriteBuffer(bytes.data() + at, int32_t(n));
        at += n;
    }
    WriteByte(Stream, 0);
}

bool ReadStringBlocks(rtl::TStream& Stream, rtl::TStringList& Strings) {
    Strings.Clear();
    std::string text;
    bool complete = true;
    for (;;) {
        const int size = ReadByteOrEnd(Stream);
        if (size <= 0) {
            complete = size == 0;
            break;
        }
        if (BytesLeft(Stream) < size) {
            // The file ends inside this sub-block: nothing after it can be read.
            Stream.Seek(0, rtl::TSeekOrigin::soEnd);
            complete = false;
            break;
        }
        const size_t at = text.size();
        text.resize(at + size_t(size));
        ReadCheck(Stream, text.data() + at, size);
    }
    // Converted only after all sub-blocks are joined, since a multi-byte character may be split
    // between two of them.
    Strings.SetText(rtl::AnsiToWide(text));
    return complete;
}

void RaiseOutOfResources() {
    // The code is fetched first, before another call can overwrite it. A code of 0 or one without
    // system text falls back to the fixed message.
    const DWORD code = GetLastError();
    std::wstring text = code ? rtl::SysErrorMessage(code) : std::wstring();
    if (text.empty()) text = sOutOfSystemResources;
    throw rtl::EOutOfResources(text);
}
