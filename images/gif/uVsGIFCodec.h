#pragma once
// GIF image data: the data sub-blocks as a plain byte stream and back, the code reader, the LZW
// decoder that fills a frame's indices and the hash-table LZW encoder that writes them.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "images/gif/uVsGIFTypes.h"

class TVsGIFFrame;

// A stream adaptor: reading, writing and seeking raise "Invalid stream operation" unless a
// subclass supports them.
class TVsGIFStream : public rtl::TStream {
public:
    explicit TVsGIFStream(rtl::TStream& Stream) noexcept : FStream(Stream) {}
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, rtl::TSeekOrigin Origin) override;

    virtual void Warning(const void* Sender, TVsGIFSeverity Severity, std::wstring_view Message);

    TVsGIFWarningEvent OnWarning;

protected:
    rtl::TStream& FStream;
};

// Reads the bytes of a sub-block sequence, up to its terminator.
class TVsGIFReader : public TVsGIFStream {
public:
    TVsGIFReader(rtl::TStream& Stream, int ABufferSize);
    // Fewer than Count only at the end of the data.
    int32_t Read(void* Buffer, int32_t Count) override;
    // Discards the rest of the sequence, its terminator included.
    void SkipData();
    bool Eof() const noexcept { return FEOF && FBufferCount == 0; }

private:
    void Refill();
    std::vector<uint8_t> FBuffer;
    int FData = 0;         // read position in the buffer
    int FBufferCount = 0;  // bytes waiting from FData on
    bool FEOF = false;     // the terminator or the end of the stream was met
};

// Writes bytes as sub-blocks of 255; the last, shorter one when flushed. Writes no terminator.
class TVsGIFWriter : public TVsGIFStream {
public:
    explicit TVsGIFWriter(rtl::TStream& Stream) noexcept : TVsGIFStream(Stream) {}
    // What the buffer holds goes out as one sub-block, unless the writer was flushed.
    ~TVsGIFWriter() override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    void WriteByte(uint8_t Value);
    void Flush();

private:
    std::array<uint8_t, 256> FBuffer{};  // [0] is the length byte
    int FBufferCount = 1;
    bool FNeedsFlush = false;
};

// Codes of 1 to 12 bits, least significant bit first, from the sub-blocks of a stream.
class TVsGIFCodeReader {
public:
    explicit TVsGIFCodeReader(rtl::TStream& AStream);
    // The next code, or -1 (with the warning "Decoder bit buffer under-run") when the data ends.
    int ReadBits(int Bits) {
        // A code that ends exactly on the last bit held is still delivered.
        if (Bits > FLastBit - FStartBit) return Refill(Bits);
        const size_t at = size_t(FStartBit >> 3);
        const uint32_t bits = uint32_t(FBuffer[at]) | (uint32_t(FBuffer[at + 1]) << 8) | (uint32_t(FBuffer[at + 2]) << 16);
        const int shift = FStartBit & 7;
        FStartBit += Bits;
        return int((bits >> shift) & ((1u << Bits) - 1));
    }
    void SkipData();
    bool Eof() const noexcept { return FEOF; }
    TVsGIFReader& Reader() noexcept { return FStream; }

    TVsGIFWarningEvent OnWarning;

private:
    // Reads on, then gives the code (or -1 at the end).
    int Refill(int Bits);
    void ReaderWarning(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Message);
    TVsGIFReader FStream;
    // Two bytes kept from the last fill, 254 new ones, and slack so that a code near the end
    // can be taken from three whole bytes.
    std::array<uint8_t, 258> FBuffer{};
    int FStartBit = 0;
    int FLastBit = 0;
    int FLastByte = 2;
    bool FEOF = false;
};

// The encoder's string table: 8009 slots, each the key in the upper 20 bits and the code in the lower 12.
class TVsGIFHashTable {
public:
    static constexpr int Size = 8009;
    TVsGIFHashTable() { Clear(); }
    void Clear() noexcept { HashTable.fill(0xFFFFFFFFu); }
    // False when the probe path holds no empty slot.
    bool Insert(uint32_t Key, int Code) noexcept;
    int Lookup(uint32_t Key) const noexcept;

    std::array<uint32_t, Size> HashTable;
};

class TVsGIFLZWEncoder {
public:
    TVsGIFLZWEncoder() = default;
    TVsGIFLZWEncoder(const TVsGIFLZWEncoder&) = delete;
    TVsGIFLZWEncoder& operator=(const TVsGIFLZWEncoder&) = delete;

    // Writes the code-size byte, the codes of Data (Width × Height indices, all below AMaxColor,
    // else "Color not in color table") as sub-blocks, and the terminator.
    void Compress(rtl::TStream& AStream, int ABitsPerPixel, int AWidth, int AHeight, bool AInterlace,
                  const uint8_t* AData, int AMaxColor);

private:
    // The code at the current width, then the width of the next one.
    void Output(int Value);
    // The clear code and an empty string table.
    void Clear();
    void DoCompress();
    // The pixels in the order they are coded, each checked against MaxColor; calls Pixel(c) for each.
    template <class F>
    void ForEachPixel(F&& Pixel);

    int MaxColor = 0;
    int BitsPerPixel = 0;
    int Width = 0, Height = 0;
    bool Interlace = false;
    const uint8_t* Data = nullptr;
    TVsGIFWriter* GIFStream = nullptr;
    uint32_t OutputBucket = 0;
    int OutputBits = 0;
    bool ClearFlag = false;
    int BitsPerCode = 0, InitialBitsPerCode = 0, MaxCode = 0;
    int ClearCode = 0, EOFCode = 0;
    int Prefix = 0;
    int FreeEntry = 0;
    std::unique_ptr<TVsGIFHashTable> HashTable;
};

// The rows of an image of Height rows in the order they are stored: top to bottom, or in the
// four interlace passes (every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1).
class TVsGIFRowOrder {
public:
    TVsGIFRowOrder(int Height, bool Interlaced) noexcept;
    // The current row, or -1 after the last.
    int Row() const noexcept { return FRow; }
    void Next() noexcept;

private:
    int FHeight, FRow, FPass, FStep;
    bool FInterlaced;
};

// The most pixels DataBytes of codes can decode to, starting with codes of CodeSize + 1 bits: every
// code stands for at most one pixel more than the one before it (at most 4096), and codes widen as
// the table fills; a clear code would only start the strings short again.
uint64_t GIFDecodablePixels(uint64_t DataBytes, int CodeSize) noexcept;
// A frame of up to this many pixels is given its indices whatever its image data holds.
inline constexpr uint64_t GIFSmallFramePixels = 65536;

// Decodes the frame's image data (its code-size byte and sub-blocks) into a new pixel buffer of
// the frame's size; see the decoder's rules in the source.
void DecodeImageData(TVsGIFFrame& Frame, rtl::TStream& Stream);
