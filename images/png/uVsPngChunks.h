#pragma once
// The PNG chunk model: the chunk list a picture keeps, the chunk classes, their stream framing,
// and the state of the picture that the chunks read and write (gamma tables, encoder settings).
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "images/png/uVsPngExceptions.h"
#include "platform/rtl/ByteSet.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Handles.h"

enum TVsPngTransparencyMode : uint8_t { ptmNone, ptmBit, ptmPartial };
enum TVsPngInterlaceMethod : uint8_t { imNone, imAdam7 };
enum TVsPngFilter : uint8_t { pfNone, pfSub, pfUp, pfAverage, pfPaeth };
enum TVsPngUnitType : uint8_t { utUnknown, utMeter };
using TVsPngCompressionLevel = uint8_t;  // 0..9

// A set of filters: one byte, bit n for filter n.
using TVsPngFilters = rtl::TByteSet<TVsPngFilter, 5>;

using TVsPngChunkName = std::array<char, 4>;

// PNG colour types.
enum : uint8_t {
    COLOR_GRAYSCALE = 0,
    COLOR_RGB = 2,
    COLOR_PALETTE = 3,
    COLOR_GRAYSCALEALPHA = 4,
    COLOR_RGBALPHA = 6,
};

// Lengths, CRCs and header fields are stored big-endian.
inline uint32_t ReadBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void WriteBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline constexpr uint8_t PngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Entry i is i: the gamma tables of a picture without gamma.
inline constexpr std::array<uint8_t, 256> PngIdentityTable = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(i);
    return t;
}();

// A chunk's data bytes: most chunks but the image data are a few bytes long, and those are kept in
// the chunk itself, so that loading a small picture does not go to the heap for each chunk.
class TVsPngChunkBytes {
public:
    TVsPngChunkBytes() = default;
    TVsPngChunkBytes(const TVsPngChunkBytes& Other) { *this = Other; }
    TVsPngChunkBytes& operator=(const TVsPngChunkBytes& Other) {
        if (this != &Other) {
            assign(Other.size_, 0);
            std::memcpy(data(), Other.data(), size_);
        }
        return *this;
    }

    uint8_t* data() noexcept { return heap_ ? heap_.get() : inline_; }
    const uint8_t* data() const noexcept { return heap_ ? heap_.get() : inline_; }
    size_t size() const noexcept { return size_; }
    uint8_t& operator[](size_t i) noexcept { return data()[i]; }
    const uint8_t& operator[](size_t i) const noexcept { return data()[i]; }
    // n bytes of value v; the memory is kept when it is large enough.
    void assign(size_t n, uint8_t v) {
        if (n > (heap_ ? capacity_ : sizeof(inline_))) {
            heap_.reset(new uint8_t[n]);
            capacity_ = n;
        }
        size_ = n;
        std::memset(data(), v, n);
    }

private:
    std::unique_ptr<uint8_t[]> heap_;
    size_t capacity_ = 0;
    size_t size_ = 1;
    uint8_t inline_[32]{};
};

class TChunk;
class TChunkIHDR;
class TVsPngChunkOwner;

// CRC-32 of the PNG standard (zlib's), continued from crc (0 to start).
uint32_t PngUpdateCrc(uint32_t crc, const void* data, size_t size);

// A growable array of pointers.
class TVsPngPointerList {
public:
    explicit TVsPngPointerList(TVsPngChunkOwner* Owner) : fOwner(Owner) {}
    virtual ~TVsPngPointerList() = default;
    TVsPngPointerList(const TVsPngPointerList&) = delete;
    TVsPngPointerList& operator=(const TVsPngPointerList&) = delete;

    uint32_t Count() const { return static_cast<uint32_t>(fMemory.size()); }
    // New entries are null.
    void SetCount(uint32_t Value);
    // Removes the last entry equal to Value and returns it; nullptr when absent.
    virtual void* Remove(void* Value);
    // On a non-empty list a position at or beyond Count does nothing.
    void Insert(void* Value, uint32_t Position);
    // nullptr at or beyond Count; storing there does nothing.
    void* GetItem(uint32_t Index) const { return Index < fMemory.size() ? fMemory[Index] : nullptr; }
    void SetItem(uint32_t Index, void* Value) {
        if (Index < fMemory.size()) fMemory[Index] = Value;
    }
    TVsPngChunkOwner* Owner() const { return fOwner; }

protected:
    void Append(void* Value) {
        // A picture has a handful of chunks: room for them at once, not in doublings.
        if (fMemory.capacity() == 0) fMemory.reserve(8);
        fMemory.push_back(Value);
    }

private:
    TVsPngChunkOwner* fOwner;
    std::vector<void*> fMemory;
};

// A chunk class as the list and the registry know it: its type name and how to make one.
struct TVsPngChunkClass {
    const char* Name;  // "" for the plain chunk
    std::unique_ptr<TChunk> (*Create)(TVsPngChunkOwner& Owner);
};
template <class T>
TVsPngChunkClass ChunkClassOf() {
    return {T::ChunkTypeName, [](TVsPngChunkOwner& o) -> std::unique_ptr<TChunk> { return std::make_unique<T>(o); }};
}

// The chunks of one picture, in file order; owns them.
class TVsPngChunkList : public TVsPngPointerList {
public:
    using TVsPngPointerList::TVsPngPointerList;
    ~TVsPngChunkList() override { Clear(); }

    TChunk* Item(uint32_t Index) const { return static_cast<TChunk*>(TVsPngPointerList::GetItem(Index)); }
    TChunk* GetItem(uint32_t Index) const { return Item(Index); }
    // First chunk of class T or of a class derived from it.
    template <class T>
    T* FindChunk() const {
        for (uint32_t i = 0; i < Count(); ++i)
            if (auto* c = dynamic_cast<T*>(Item(i))) return c;
        return nullptr;
    }
    template <class T>
    T* ItemFromClass() const { return FindChunk<T>(); }
    int32_t IndexOf(const TChunk* Chunk) const;
    // Removes the chunk from the list and frees it.
    void RemoveChunk(TChunk* Chunk);
    // Creates a chunk of class T for the owner and places it where its kind belongs.
    template <class T>
    T* Add() { return static_cast<T*>(AddChunk(std::make_unique<T>(*Owner()))); }
    TChunk* AddChunk(std::unique_ptr<TChunk> Chunk);
    // Puts the chunk at the end without any check (loading, copying, building a picture).
    TChunk* AppendChunk(std::unique_ptr<TChunk> Chunk);
    // Frees every chunk.
    void Clear();
};

// The header chunk's data in host order.
struct TVsPngIHDRData {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t BitDepth = 0;
    uint8_t ColorType = 0;
    uint8_t CompressionMethod = 0;
    uint8_t FilterMethod = 0;
    uint8_t InterlaceMethod = 0;
};

// Bitmap-information header with its full 256-entry colour table.
struct TVsPngBitmapInfo {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

// What a picture is to its chunks: the chunk list, gamma tables, encoder settings, and the
// few services a chunk asks of the picture. The picture class derives from it.
class TVsPngChunkOwner {
public:
    TVsPngChunkOwner();
    virtual ~TVsPngChunkOwner();
    TVsPngChunkOwner(const TVsPngChunkOwner&) = delete;
    TVsPngChunkOwner& operator=(const TVsPngChunkOwner&) = delete;

    uint8_t InverseGamma[256];
    TVsPngFilters fFilters{pfSub};
    TVsPngCompressionLevel fCompressionLevel = 7;
    int32_t fMaxIdatSize = 65535;
    TVsPngInterlaceMethod fInterlaceMethod = imNone;
    TVsPngChunkList fChunkList{this};
    bool BeingCreated = false;
    uint8_t GammaTable[256];

    TVsPngChunkList& Chunks() { return fChunkList; }
    const TVsPngChunkList& Chunks() const { return fChunkList; }
    // The first chunk when it is the header chunk, else nullptr.
    TChunkIHDR* FindHeader() const;
    // The header chunk, or EVsPngNoHeader.
    TChunkIHDR& Header() const;

    // Frees every chunk and resets both gamma tables to the identity.
    void ClearChunks();
    void ResetGammaTables();
    // Tables for a gamma chunk value G (image gamma x 100000, nonzero).
    void BuildGammaTables(uint32_t G);

    // Replaces the chunks by the PNG read from the stream's position; leaves the stream after the
    // end chunk. The chunks but the image data may hold the picture library's ancillary bytes
    // (uVsImageLimits.h), no more; memory that cannot be had raises EVsPngOutOfResources.
    void LoadChunksFromStream(rtl::TStream& Stream);
    // The signature, then every chunk in list order; memory that cannot be had raises EVsPngOutOfResources.
    void SaveChunksToStream(rtl::TStream& Stream);

    // The picture's canvas follows the header's memory device context (nullptr: none any more).
    virtual void BindCanvas(HDC /*DC*/) {}
    // Whether a stream is being read into the chunks.
    bool Loading() const noexcept { return fLoading; }

private:
    void LoadChunks(rtl::TStream& Stream);
    bool fLoading = false;
};

// Base of all chunk classes; a plain TChunk is a chunk of an unknown type, kept byte for byte.
class TChunk {
public:
    static constexpr const char* ChunkTypeName = "";
    // TypeName of four characters becomes the chunk's type.
    explicit TChunk(TVsPngChunkOwner& Owner, const char* TypeName = "");
    virtual ~TChunk() = default;
    TChunk(const TChunk&) = delete;
    TChunk& operator=(const TChunk&) = delete;

    // The chunk type this class stands for ("" for the plain chunk).
    virtual const char* GetName() const { return ChunkTypeName; }
    // A new chunk of the same class for Owner.
    virtual std::unique_ptr<TChunk> CreateSameClass(TVsPngChunkOwner& Owner) const;
    // Copies the type and the data.
    virtual void Assign(const TChunk& Source);
    // Called at the chunk's data (after length and type); leaves the stream after its CRC.
    virtual bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size);
    // Writes the whole framed chunk.
    virtual bool SaveToStream(rtl::TStream& Stream);

    int32_t Index() const;
    // The owner's first chunk as the header chunk; rtl::EInvalidCast when it is another kind.
    TChunkIHDR& Header() const;
    uint8_t* Data() { return fData.data(); }
    const uint8_t* Data() const { return fData.data(); }
    uint32_t DataSize() const { return fDataSize; }
    TVsPngChunkOwner& Owner() const { return *fOwner; }
    std::string Name() const { return std::string(fName.data(), 4); }
    const TVsPngChunkName& RawName() const { return fName; }
    void SetName(const TVsPngChunkName& Value) { fName = Value; }

    // Sets the size; the buffer keeps one spare byte.
    void ResizeData(uint32_t NewSize);
    // Writes length, type, data and CRC from fName and fData.
    bool SaveData(rtl::TStream& Stream);

protected:
    TVsPngChunkBytes fData;  // fDataSize bytes and one spare
    uint32_t fDataSize = 0;
    TVsPngChunkOwner* fOwner;
    TVsPngChunkName fName{};
};

// Declares the class-level name and the same-class factory of a chunk class.
#define VS_PNG_CHUNK_CLASS(Class, TypeName)                                                   \
public:                                                                                       \
    static constexpr const char* ChunkTypeName = TypeName;                                    \
    const char* GetName() const override { return ChunkTypeName; }                           \
    std::unique_ptr<TChunk> CreateSameClass(TVsPngChunkOwner& Owner) const override {         \
        return std::make_unique<Class>(Owner);                                                \
    }

class TChunkIEND : public TChunk {
    VS_PNG_CHUNK_CLASS(TChunkIEND, "IEND")
    explicit TChunkIEND(TVsPngChunkOwner& Owner) : TChunk(Owner, ChunkTypeName) {}
};

// The header; owns the pixel memory, its planes, palette, section and memory context.
// Whether the colour type and bit depth make one of the image kinds PNG defines.
bool IsPngKind(uint32_t colorType, uint32_t depth);

class TChunkIHDR : public TChunk {
    VS_PNG_CHUNK_CLASS(TChunkIHDR, "IHDR")
    explicit TChunkIHDR(TVsPngChunkOwner& Owner);
    ~TChunkIHDR() override;

    void Assign(const TChunk& Source) override;
    bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) override;
    bool SaveToStream(rtl::TStream& Stream) override;

    // Builds the layout for the header fields with all pixels zero; releases what was there. The
    // pixels live in process memory until Context asks for the section.
    void PrepareImageData();
    // The memory device context with the image's section and palette selected, made on first use
    // (the pixel memory moves into the section then, so ImageData changes); nullptr without pixel
    // memory. EVsPngOutOfResources when the context or the section cannot be made.
    HDC Context();
    // Frees section, context, alpha plane, palette and extra plane.
    void FreeImageData();
    // Installs Value as the image's palette: for a palette layout the colour table takes its
    // entries and the header owns it; otherwise it is freed and nothing changes.
    void SetPalette(rtl::UniquePalette Value);
    // The grey ramp of a grey layout through the picture's gamma, built once: PrepareImageData
    // builds it, except in a load, where it is built when the image data begins (the gamma is
    // known then) or when the load ends.
    void CompleteGreyRamp();

    // Row Row of the image (top first) in the pixel memory and the extra plane (stored bottom-up),
    // and in the alpha plane (top-down; nullptr without one).
    uint8_t* Scanline(int32_t Row) const;
    uint8_t* ExtraScanline(int32_t Row) const;
    uint8_t* AlphaScanline(int32_t Row) const;
    uint16_t BitCount() const { return BitmapInfo.bmiHeader.biBitCount; }

    HBITMAP ImageHandleValue() {
        Context();
        return ImageHandle.Get();
    }
    uint32_t Width() const { return IHDRData.Width; }
    uint32_t Height() const { return IHDRData.Height; }
    uint8_t BitDepth() const { return IHDRData.BitDepth; }
    uint8_t ColorType() const { return IHDRData.ColorType; }
    uint8_t CompressionMethod() const { return IHDRData.CompressionMethod; }
    uint8_t FilterMethod() const { return IHDRData.FilterMethod; }
    uint8_t InterlaceMethod() const { return IHDRData.InterlaceMethod; }
    void SetWidth(uint32_t Value) { IHDRData.Width = Value; }
    void SetHeight(uint32_t Value) { IHDRData.Height = Value; }
    void SetBitDepth(uint8_t Value) { IHDRData.BitDepth = Value; }
    void SetColorType(uint8_t Value) { IHDRData.ColorType = Value; }
    void SetCompressionMethod(uint8_t Value) { IHDRData.CompressionMethod = Value; }
    void SetFilterMethod(uint8_t Value) { IHDRData.FilterMethod = Value; }
    void SetInterlaceMethod(uint8_t Value) { IHDRData.InterlaceMethod = Value; }

    // Declared so that the context goes first, then the objects that were selected into it. The
    // section and the context exist only once Context has made them.
    rtl::UniqueBitmap ImageHandle;
    rtl::UniquePalette ImagePalette;
    rtl::UniqueDc ImageDC;
    bool HasPalette = false;
    TVsPngBitmapInfo BitmapInfo{};
    std::vector<uint8_t> ExtraImageData;  // BytesPerRow x Height, bottom-up; empty unless 16-bit
    void* ImageData = nullptr;            // the pixels: process memory, or the section's once there is one
    std::vector<uint8_t> ImageAlpha;      // Width x Height, top-down; empty unless colour type 4 or 6
    TVsPngIHDRData IHDRData;
    int32_t BytesPerRow = 0;

private:
    struct FreeMemory {
        void operator()(uint8_t* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<uint8_t, FreeMemory> pixels_;  // the pixels until there is a section
    bool fGreyRampPending = false;
    // After the context, so that they go before it.
    std::optional<rtl::ScopedSelect> selectedBitmap_;
    std::optional<rtl::ScopedSelectPalette> selectedPalette_;
};

class TChunkPLTE : public TChunk {
    VS_PNG_CHUNK_CLASS(TChunkPLTE, "PLTE")
    explicit TChunkPLTE(TVsPngChunkOwner& Owner) : TChunk(Owner, ChunkTypeName) {}
    void Assign(const TChunk& Source) override;
    bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) override;
    bool SaveToStream(rtl::TStream& Stream) override;

    int32_t Count() const { return fCount; }
    void SetCount(int32_t Value) { fCount = Value; }
    // The header's colour-table entry; EVsPngUsageError beyond Count.
    RGBQUAD Item(int32_t Index) const;

protected:
    int32_t fCount = 0;
};

class TChunkgAMA : public TChunk {
    VS_PNG_CHUNK_CLASS(TChunkgAMA, "gAMA")
    explicit TChunkgAMA(TVsPngChunkOwner& Owner);
    void Assign(const TChunk& Source) override;
    bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) override;
    // Image gamma x 100000; 1 (and a 4-byte buffer) when the data is not 4 bytes.
    uint32_t Gamma();
    void SetGamma(uint32_t Value);
};

class TChunktRNS : public TChunk {
    VS_PNG_CHUNK_CLASS(TChunktRNS, "tRNS")
    explicit TChunktRNS(TVsPngChunkOwner& Owner);
    void Assign(const TChunk& Source) override;
    bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) override;
    bool SaveToStream(rtl::TStream& Stream) override;

    bool BitTransparency() const { return fBitTransparency; }
    void SetBitTransparency(bool Value) { fBitTransparency = Value; }
    // A platform colour (red in the low byte); 0 when there is none.
    uint32_t TransparentColor() const;
    // Value is an RGB value.
    void SetTransparentColor(uint32_t Value);

    uint8_t PaletteValues[256];

protected:
    bool fBitTransparency = false;
};

class TChunkpHYs : public TChunk {
    VS_PNG_CHUNK_CLASS(TChunkpHYs, "pHYs")
    explicit TChunkpHYs(TVsPngChunkOwner& Owner) : TChunk(Owner, ChunkTypeName) {}
    void Assign(const TChunk& Source) override;
    bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) override;
    bool SaveToStream(rtl::TStream& Stream) override;

    uint32_t PPUnitX() const { return fPPUnitX; }
    uint32_t PPUnitY() const { return fPPUnitY; }
    TVsPngUnitType UnitType() const { return fUnit; }
    void SetPPUnitX(uint32_t Value) { fPPUnitX = Value; }
    void SetPPUnitY(uint32_t Value) { fPPUnitY = Value; }
    void SetUnitType(TVsPngUnitType Value) { fUnit = Value; }

protected:
    uint32_t fPPUnitX = 0;
    uint32_t fPPUnitY = 0;
    TVsPngUnitType fUnit = utUnknown;
};

class TChunktIME : public TChunk {
    VS_PNG_CHUNK_CLASS(TChunktIME, "tIME")
    explicit TChunktIME(TVsPngChunkOwner& Owner) : TChunk(Owner, ChunkTypeName) {}
    void Assign(const TChunk& Source) override;
    bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) override;
    bool SaveToStream(rtl::TStream& Stream) override;

    uint16_t Year() const { return fYear; }
    uint8_t Month() const { return fMonth; }
    uint8_t Day() const { return fDay; }
    uint8_t Hour() const { return fHour; }
    uint8_t Minute() const { return fMinute; }
    uint8_t Second() const { return fSecond; }
    void SetYear(uint16_t Value) { fYear = Value; }
    void SetMonth(uint8_t Value) { fMonth = Value; }
    void SetDay(uint8_t Value) { fDay = Value; }
    void SetHour(uint8_t Value) { fHour = Value; }
    void SetMinute(uint8_t Value) { fMinute = Value; }
    void SetSecond(uint8_t Value) { fSecond = Value; }

protected:
    uint16_t fYear = 0;
    uint8_t fMonth = 0, fDay = 0, fHour = 0, fMinute = 0, fSecond = 0;
};

// Latin-1 text; keyword and text are byte strings.
class TChunktEXt : public TChunk {
    VS_PNG_CHUNK_CLASS(TChunktEXt, "tEXt")
    explicit TChunktEXt(TVsPngChunkOwner& Owner) : TChunk(Owner, ChunkTypeName) {}
    void Assign(const TChunk& Source) override;
    bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) override;
    bool SaveToStream(rtl::TStream& Stream) override;

    const std::string& Keyword() const { return fKeyword; }
    const std::string& Text() const { return fText; }
    void SetKeyword(std::string Value) { fKeyword = std::move(Value); }
    void SetText(std::string Value) { fText = std::move(Value); }

protected:
    std::string fKeyword;
    std::string fText;
};

class TChunkzTXt : public TChunktEXt {
    VS_PNG_CHUNK_CLASS(TChunkzTXt, "zTXt")
    explicit TChunkzTXt(TVsPngChunkOwner& Owner) : TChunktEXt(Owner) { SetName({'z', 'T', 'X', 't'}); }
    bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) override;
    bool SaveToStream(rtl::TStream& Stream) override;
};

// The image data: decodes all directly following image-data chunks on reading, and writes the
// whole image as one or more image-data chunks.
class TChunkIDAT : public TChunk {
    VS_PNG_CHUNK_CLASS(TChunkIDAT, "IDAT")
    explicit TChunkIDAT(TVsPngChunkOwner& Owner) : TChunk(Owner, ChunkTypeName) {}
    bool LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) override;
    bool SaveToStream(rtl::TStream& Stream) override;
};

// The unit-wide registry of chunk classes used when reading.
void RegisterChunk(const TVsPngChunkClass& ChunkClass);
// Empties the registry and registers the ten chunk classes (library start).
void InitializePngChunkRegistry();
// Frees the registry (library unload); afterwards every chunk reads as a plain TChunk.
void FinalizePngChunkRegistry();

// zlib's result code as the decompress error describes it, e.g. "data error (-3)".
std::wstring PngZlibDescription(int Result);
