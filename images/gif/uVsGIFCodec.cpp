#include "images/gif/uVsGIFCodec.h"

#include <algorithm>
#include <cstring>

#include "images/gif/uVsGIFFrame.h"
#include "images/gif/uVsGIFImage.h"

// ---------------------------------------------------------------------------------------------------------
// Stream adaptors

int32_t TVsGIFStream::Read(void*, int32_t) { RaiseGIFError(sInvalidStreamOperation); }
int32_t TVsGIFStream::Write(const void*, int32_t) { RaiseGIFError(sInvalidStreamOperation); }
int64_t TVsGIFStream::Seek(int64_t, rtl::TSeekOrigin) { RaiseGIFError(sInvalidStreamOperation); }

void TVsGIFStream::Warning(const void* Sender, TVsGIFSeverity Severity, std::wstring_view Message) {
    if (OnWarning) OnWarning(Sender, Severity, std::wstring(Message));
}

// A sub-block is at most 255 bytes; a smaller buffer could never take one.
TVsGIFReader::TVsGIFReader(rtl::TStream& Stream, int ABufferSize)
    : TVsGIFStream(Stream), FBuffer(size_t(std::max(ABufferSize, 255))) {}

int32_t TVsGIFReader::Read(void* Buffer, int32_t Count) {
    auto* out = static_cast<uint8_t*>(Buffer);
    int32_t delivered = 0;
    while (delivered < Count) {
        if (FBufferCount == 0) {
            if (FEOF) break;
            Refill();
            if (FBufferCount == 0) continue;
        }
        const int n = std::min(Count - delivered, FBufferCount);
        std::memcpy(out + delivered, FBuffer.data() + FData, size_t(n));
        FData += n;
        FBufferCount -= n;
        delivered += n;
    }
    return delivered;
}

void TVsGIFReader::Refill() {
    if (FBufferCount > 0 && FData > 0) std::memmove(FBuffer.data(), FBuffer.data() + FData, size_t(FBufferCount));
    FData = 0;
    const int size = int(FBuffer.size());
    while (!FEOF && FBufferCount < size) {
        int length = ReadByteOrEnd(FStream);
        if (length <= 0) {
            FEOF = true;
            break;
        }
        const int64_t left = BytesLeft(FStream);
        if (left < length) {
            Warning(this, gsWarning, sPrematureEndOfData);
            length = int(left);
        }
        if (FBufferCount + length > size) {
            FStream.Seek(-1, rtl::TSeekOrigin::soCurrent);
            break;
        }
        const int got = length > 0 ? FStream.Read(FBuffer.data() + FBufferCount, length) : 0;
        if (got < length) Warning(this, gsWarning, sPrematureEndOfData);
        FBufferCount += std::max(got, 0);
    }
}

void TVsGIFReader::SkipData() {
    FData = 0;
    FBufferCount = 0;
    if (!FEOF) SkipSubBlocks(FStream);
    FEOF = true;
}

TVsGIFWriter::~TVsGIFWriter() {
    // Only reached unflushed when an error is on its way out; that error is the one to report.
    if (FNeedsFlush) {
        try {
            Flush();
        } catch (...) {
        }
    }
}

int32_t TVsGIFWriter::Write(const void* Buffer, int32_t Count) {
    const auto* in = static_cast<const uint8_t*>(Buffer);
    for (int32_t done = 0; done < Count;) {
        const int n = std::min<int>(Count - done, int(FBuffer.size()) - FBufferCount);
        std::memcpy(FBuffer.data() + FBufferCount, in + done, size_t(n));
        FBufferCount += n;
        done += n;
        FNeedsFlush = true;
        if (FBufferCount == int(FBuffer.size())) Flush();
    }
    return Count;
}

void TVsGIFWriter::WriteByte(uint8_t Value) {
    FBuffer[size_t(FBufferCount++)] = Value;
    FNeedsFlush = true;
    if (FBufferCount == int(FBuffer.size())) Flush();
}

void TVsGIFWriter::Flush() {
    FNeedsFlush = false;
    if (FBufferCount <= 1) return;
    FBuffer[0] = uint8_t(FBufferCount - 1);
    const int n = FBufferCount;
    FBufferCount = 1;
    FStream.WriteBuffer(FBuffer.data(), n);
}

// ---------------------------------------------------------------------------------------------------------
// Code reader

TVsGIFCodeReader::TVsGIFCodeReader(rtl::TStream& AStream) : FStream(AStream, GIFDecoderBufferSize) {
    FStream.OnWarning = rtl::MakeMethod<&TVsGIFCodeReader::ReaderWarning>(this);
}

void TVsGIFCodeReader::ReaderWarning(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Message) {
    if (OnWarning) OnWarning(Sender, Severity, Message);
}

int TVsGIFCodeReader::Refill(int Bits) {
    if (FEOF) {
        ReaderWarning(this, gsWarning, std::wstring(sDecoderUnderrun));
        return -1;
    }
    FBuffer[0] = FBuffer[size_t(FLastByte - 2)];
    FBuffer[1] = FBuffer[size_t(FLastByte - 1)];
    const int n = FStream.Read(FBuffer.data() + 2, 254);
    FStartBit = FStartBit - FLastBit + 16;
    FLastByte = n + 2;
    FLastBit = FLastByte * 8;
    FEOF = FStream.Eof();
    if (Bits > FLastBit - FStartBit) {
        ReaderWarning(this, gsWarning, std::wstring(sDecoderUnderrun));
        return -1;
    }
    return ReadBits(Bits);
}

void TVsGIFCodeReader::SkipData() {
    FStream.SkipData();
    FEOF = true;
}

// ---------------------------------------------------------------------------------------------------------
// Hash table

namespace {
constexpr uint32_t EmptyKey = 0xFFFFF;
int HomeSlot(uint32_t Key) noexcept { return int((Key ^ (Key >> 4)) % uint32_t(TVsGIFHashTable::Size)); }
int NextSlot(int Slot) noexcept {
    const int step = Slot == 0 ? 1 : TVsGIFHashTable::Size - Slot;
    Slot -= step;
    return Slot < 0 ? Slot + TVsGIFHashTable::Size : Slot;
}
}  // namespace

// The probe path visits fewer slots than the table has (it doubles the distance from the end),
// so every walk is bounded by the table's size.
bool TVsGIFHashTable::Insert(uint32_t Key, int Code) noexcept {
    int slot = HomeSlot(Key);
    for (int probe = 0; probe < Size; ++probe, slot = NextSlot(slot)) {
        if ((HashTable[size_t(slot)] >> 12) == EmptyKey) {
            HashTable[size_t(slot)] = (Key << 12) | (uint32_t(Code) & 0xFFF);
            return true;
        }
    }
    return false;
}

int TVsGIFHashTable::Lookup(uint32_t Key) const noexcept {
    int slot = HomeSlot(Key);
    for (int probe = 0; probe < Size; ++probe, slot = NextSlot(slot)) {
        const uint32_t entry = HashTable[size_t(slot)];
        if ((entry >> 12) == EmptyKey) return -1;
        if ((entry >> 12) == Key) return int(entry & 0xFFF);
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------------
// Row order

namespace {
constexpr int PassStart[4] = {0, 4, 2, 1};
constexpr int PassStep[4] = {8, 8, 4, 2};
}  // namespace

TVsGIFRowOrder::TVsGIFRowOrder(int Height, bool Interlaced) noexcept
    : FHeight(Height), FRow(Height > 0 ? 0 : -1), FPass(0), FStep(Interlaced ? 8 : 1), FInterlaced(Interlaced) {}

void TVsGIFRowOrder::Next() noexcept {
    if (FRow < 0) return;
    FRow += FStep;
    while (FInterlaced && FRow >= FHeight && FPass < 3) {
        ++FPass;
        FRow = PassStart[FPass];
        FStep = PassStep[FPass];
    }
    if (FRow >= FHeight) FRow = -1;
}

// ---------------------------------------------------------------------------------------------------------
// Encoder

void TVsGIFLZWEncoder::Compress(rtl::TStream& AStream, int ABitsPerPixel, int AWidth, int AHeight, bool AInterlace,
                             const uint8_t* AData, int AMaxColor) {
    BitsPerPixel = std::max(ABitsPerPixel, 2);
    Width = AWidth;
    Height = AHeight;
    Interlace = AInterlace;
    Data = AData;
    MaxColor = AMaxColor;
    InitialBitsPerCode = BitsPerPixel + 1;
    BitsPerCode = InitialBitsPerCode;
    MaxCode = (1 << BitsPerCode) - 1;
    ClearCode = 1 << BitsPerPixel;
    EOFCode = ClearCode + 1;
    OutputBucket = 0;
    OutputBits = 0;
    ClearFlag = false;

    WriteByte(AStream, uint8_t(BitsPerPixel));
    TVsGIFWriter writer(AStream);
    GIFStream = &writer;
    try {
        if (Data && Width > 0 && Height > 0) DoCompress();
        Output(EOFCode);
    } catch (...) {
        GIFStream = nullptr;
        throw;
    }
    GIFStream = nullptr;
    writer.Flush();
    ::WriteByte(AStream, 0);
}

void TVsGIFLZWEncoder::Output(int Value) {
    OutputBucket |= uint32_t(Value) << OutputBits;
    OutputBits += BitsPerCode;
    while (OutputBits >= 8) {
        GIFStream->WriteByte(uint8_t(OutputBucket));
        OutputBucket >>= 8;
        OutputBits -= 8;
    }
    if (Value == EOFCode && OutputBits > 0) {
        GIFStream->WriteByte(uint8_t(OutputBucket));
        OutputBucket = 0;
        OutputBits = 0;
    }
    if (ClearFlag) {
        BitsPerCode = InitialBitsPerCode;
        MaxCode = (1 << BitsPerCode) - 1;
        ClearFlag = false;
    } else if (FreeEntry > MaxCode) {
        ++BitsPerCode;
        MaxCode = BitsPerCode == 12 ? 4096 : (1 << BitsPerCode) - 1;
    }
}

template <class F>
void TVsGIFLZWEncoder::ForEachPixel(F&& Pixel) {
    for (TVsGIFRowOrder rows(Height, Interlace); rows.Row() >= 0; rows.Next()) {
        const uint8_t* p = Data + size_t(rows.Row()) * size_t(Width);
        for (int x = 0; x < Width; ++x) {
            if (p[x] >= MaxColor) RaiseGIFError(sColorNotInColorTable);
            Pixel(p[x]);
        }
    }
}

void TVsGIFLZWEncoder::Clear() {
    ClearFlag = true;
    HashTable->Clear();
    FreeEntry = ClearCode + 2;
    Output(ClearCode);
}

void TVsGIFLZWEncoder::DoCompress() {
    HashTable = std::make_unique<TVsGIFHashTable>();
    Clear();
    bool first = true;
    ForEachPixel([&](uint8_t c) {
        if (first) {
            Prefix = c;
            first = false;
            return;
        }
        const uint32_t key = (uint32_t(Prefix) << 8) | c;
        const int code = HashTable->Lookup(key);
        if (code >= 0) {
            Prefix = code;
            return;
        }
        Output(Prefix);
        Prefix = c;
        // A key that finds no slot is treated as a full table: the decoder is told to start anew.
        if (FreeEntry > 4094 || !HashTable->Insert(key, FreeEntry))
            Clear();
        else
            ++FreeEntry;
    });
    Output(Prefix);
}

// ---------------------------------------------------------------------------------------------------------
// Decoder

namespace {

constexpr int TableSize = 4096;
constexpr int StackSize = 8192;
constexpr uint32_t ProgressStep = 10000;

// Puts decoded pixels into the frame's rows in stored order; pixels beyond the last row are dropped.
class TPixelSink {
public:
    TPixelSink(uint8_t* Data, int Width, int Height, bool Interlaced) noexcept
        : FData(Data), FWidth(Width), FRows(Width > 0 ? Height : 0, Interlaced) {
        FRowStart = FRows.Row() >= 0 ? FData + size_t(FRows.Row()) * size_t(FWidth) : nullptr;
    }
    // Stack[0..Count) newest last: the newest pixel comes first. False when some did not fit.
    bool PutReversed(const uint8_t* Stack, int Count) noexcept {
        while (Count > 0) {
            if (!FRowStart) return false;
            const int n = std::min(Count, FWidth - FX);
            uint8_t* out = FRowStart + FX;
            for (int i = 0; i < n; ++i) out[i] = Stack[Count - 1 - i];
            Count -= n;
            FX += n;
            FDone += uint32_t(n);
            if (FX == FWidth) NextRow();
        }
        return true;
    }
    // Room for Count pixels in the current row, taken; none when they would not fit in it.
    uint8_t* Take(int Count) noexcept {
        if (!FRowStart || FX + Count > FWidth) return nullptr;
        uint8_t* out = FRowStart + FX;
        FX += Count;
        FDone += uint32_t(Count);
        if (FX == FWidth) NextRow();
        return out;
    }
    uint32_t Done() const noexcept { return FDone; }
    uint32_t RowsDone() const noexcept { return FRowsDone; }

private:
    void NextRow() noexcept {
        FX = 0;
        ++FRowsDone;
        FRows.Next();
        FRowStart = FRows.Row() >= 0 ? FData + size_t(FRows.Row()) * size_t(FWidth) : nullptr;
    }
    uint8_t* FData;
    int FWidth;
    TVsGIFRowOrder FRows;
    uint8_t* FRowStart;
    int FX = 0;
    uint32_t FDone = 0;
    uint32_t FRowsDone = 0;
};

struct TDecoderTables {
    uint16_t Prefix[TableSize];
    uint8_t Suffix[TableSize];
    // The pixels of each code the run made from codes of known length (0: unknown).
    uint16_t Length[TableSize];
    uint8_t Stack[StackSize];
};

// Forwards the code reader's warnings to the frame's picture.
struct TWarningRoute {
    TVsGIFImage* Image;
    void Forward(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Message) {
        GIFWarning(Image, Sender, Severity, Message);
    }
};

void ReportProgress(TVsGIFImage* Image, rtl::TStream& Stream) {
    if (!Image) return;
    const int64_t size = Stream.Size();
    const int percent = size > 0 ? int(Stream.Position() * 100 / size) : 0;
    Image->Progress(Image, vcl::psRunning, uint8_t(std::clamp(percent, 0, 100)), false, RECT{}, L"Loading");
}

}  // namespace

uint64_t GIFDecodablePixels(uint64_t DataBytes, int CodeSize) noexcept {
    uint64_t bits = (TVsSize(DataBytes) * 8).Value();
    const int clearCode = 1 << CodeSize;
    int width = CodeSize + 1, freeCode = clearCode + 2, widthSwitch = 2 * clearCode;
    uint64_t pixels = 0, longest = 0;
    for (bool first = true; bits >= uint64_t(width); first = false) {
        // Once the table is full, every further code is 12 bits of at most the longest string.
        if (width == 12 && freeCode >= TableSize)
            return (TVsSize(pixels) + TVsSize(bits / 12) * std::min<uint64_t>(longest + 1, TableSize)).Value();
        bits -= uint64_t(width);
        longest = std::min<uint64_t>(longest + 1, TableSize);
        pixels += longest;
        if (!first && freeCode < TableSize) ++freeCode;
        if (freeCode >= widthSwitch && widthSwitch < TableSize) {
            widthSwitch *= 2;
            ++width;
        }
    }
    return pixels;
}

namespace {

// Bytes of image data in the sub-blocks ahead, up to their terminator or the end of the stream;
// the stream is left where it was.
uint64_t DataBytes(rtl::TStream& Stream) {
    const int64_t start = Stream.Position();
    uint64_t bytes = 0;
    for (;;) {
        const int length = ReadByteOrEnd(Stream);
        if (length <= 0) break;
        const int64_t left = BytesLeft(Stream);
        bytes += uint64_t(std::min<int64_t>(length, left));
        if (left <= length) break;
        Stream.Seek(length, rtl::TSeekOrigin::soCurrent);
    }
    Stream.SetPosition(start);
    return bytes;
}

}  // namespace

// The code size must leave room for the clear and end codes in the 4096-entry tables, so at most
// 11; anything above is refused like a code size of 13. A frame is never given more pixels than
// its own image data could decode to (GIFDecodablePixels, small frames aside), found by a walk over
// its sub-blocks before anything is allocated, so a hostile size cannot make the decoder allocate what
// the data cannot fill; pixels beyond Width × Height are dropped.
void DecodeImageData(TVsGIFFrame& Frame, rtl::TStream& Stream) {
    TVsGIFImage* image = Frame.Image();
    const int codeSize = ReadByteOrEnd(Stream);
    if (codeSize < 0) {
        Frame.Warning(gsWarning, sPrematureEndOfData);
        return;
    }
    if (codeSize > 11) {
        Frame.Warning(gsWarning, sInvalidGIFData);
        return;
    }
    const int width = Frame.Width(), height = Frame.Height();
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels > std::max(GIFDecodablePixels(DataBytes(Stream), codeSize), GIFSmallFramePixels)) {
        Frame.Warning(gsWarning, sPrematureEndOfData);
        TVsGIFReader(Stream, GIFDecoderBufferSize).SkipData();
        return;
    }
    Frame.NewImage();

    TVsGIFCodeReader reader(Stream);
    TWarningRoute route{image};
    reader.OnWarning = rtl::MakeMethod<&TWarningRoute::Forward>(&route);
    TPixelSink sink(Frame.Data(), width, height, Frame.Interlaced());
    const auto tables = std::make_unique<TDecoderTables>();
    uint16_t* prefix = tables->Prefix;
    uint8_t* suffix = tables->Suffix;
    uint16_t* length = tables->Length;
    uint8_t* stack = tables->Stack;

    const int clearCode = 1 << codeSize;
    const int endCode = clearCode + 1;
    std::fill(length, length + clearCode, uint16_t(1));
    int bits = 0, freeCode = 0, widthSwitch = 0;
    auto reset = [&] {
        std::fill(prefix, prefix + TableSize, uint16_t(0));
        std::fill(length + clearCode, length + TableSize, uint16_t(0));
        for (int i = 0; i < clearCode; ++i) suffix[i] = uint8_t(i);
        bits = codeSize + 1;
        freeCode = clearCode + 2;
        widthSwitch = 2 * clearCode;
    };
    reset();

    // Interlaced frames report after every row once the first 10000 pixels are in.
    const bool interlaced = Frame.Interlaced();
    uint32_t nextProgress = ProgressStep, reportedRows = 0;
    int previous = 0;
    uint8_t firstChar = 0;
    bool runStart = true;  // the data is read as if it began with a clear code
    for (;;) {
        int code = reader.ReadBits(bits);
        if (code < 0 || code == endCode) break;
        if (code == clearCode) {
            reset();
            runStart = true;
            continue;
        }
        int sp = 0;
        if (runStart) {
            runStart = false;
            previous = code;
            firstChar = uint8_t(code);
            stack[sp++] = firstChar;
        } else {
            const int current = code;
            // A string of known length that fits in its row is written there straight, last pixel
            // first; any other goes through the stack.
            const int known = code < freeCode ? length[code] : code == freeCode && length[previous] ? length[previous] + 1 : 0;
            if (uint8_t* out = known ? sink.Take(known) : nullptr) {
                int n = known;
                if (code >= freeCode) {
                    out[--n] = firstChar;
                    code = previous;
                }
                for (; n > 1; code = prefix[code]) out[--n] = suffix[code];
                firstChar = uint8_t(code);
                out[0] = firstChar;
            } else {
                if (code >= freeCode) {
                    stack[sp++] = firstChar;
                    code = previous;
                }
                while (code >= clearCode) {
                    if (sp >= StackSize - 1) RaiseGIFError(sInvalidGIFData);
                    stack[sp++] = suffix[code];
                    if (prefix[code] == code) RaiseGIFError(sCircularTableEntry);
                    code = prefix[code];
                }
                firstChar = uint8_t(code);
                stack[sp++] = firstChar;
            }
            if (freeCode < TableSize) {
                prefix[freeCode] = uint16_t(previous);
                suffix[freeCode] = firstChar;
                length[freeCode] = length[previous] && length[previous] < TableSize ? uint16_t(length[previous] + 1) : 0;
                ++freeCode;
            }
            previous = current;
        }
        // The next code may be the next free one, so the width must hold it. Checked after every
        // code, the first of a run included: with code sizes below 2 the first free code already
        // needs the wider code.
        if (freeCode >= widthSwitch && widthSwitch < TableSize) {
            widthSwitch *= 2;
            ++bits;
        }
        if (sp > 0 && !sink.PutReversed(stack, sp)) {
            Frame.Warning(gsWarning, sImageDataExceedsSize);
            break;
        }
        if (sink.Done() >= nextProgress && (!interlaced || sink.RowsDone() != reportedRows)) {
            ReportProgress(image, Stream);
            reportedRows = sink.RowsDone();
            if (!interlaced) nextProgress = sink.Done() + ProgressStep;
        }
    }
    reader.SkipData();
}
