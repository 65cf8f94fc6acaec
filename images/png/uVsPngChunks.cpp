/*
 * Reads, keeps and writes the chunks of a PNG picture as a list of chunk objects whose first entry
 * is the header. Loading takes each length and type from the stream, creates an object through a
 * registry of types and lets it read its own data and CRC. The header sets up the pixel memory,
 * and palette and transparency chunks then work on it through their shared owner. The owner also
 * holds the gamma tables, so a gamma chunk affects only what is read after it. Saving walks the
 * list in order. The registry must be filled before a load, because unregistered critical types
 * are refused.
 */
#include "images/png/uVsPngChunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "images/png/uVsPngGammaStore.h"
#include "images/png/uVsPngImageData.h"
#include "images/uVsImageLimits.h"
#include "platform/rtl/Palette.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// Inflated text beyond the ancillary limit is refused: a few bytes of zTXt must not claim
// unbounded memory.
constexpr size_t MaxInflatedTextSize = size_t(VsImageLimits.AncillaryBytes);

// The buffer starts at 256 bytes and then doubles (256, 512, 1024) up to the limit. output is
// assigned only after the stream's end was reached, so a failure leaves the caller's string as it
// was.
bool InflateText(const uint8_t* input, size_t size, std::string& output) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    std::string out;
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    while (result == Z_OK) {
        // Leaves result at Z_OK, so text that reaches the limit before the stream's end is
        // reported as a failure and not cut short.
        if (out.size() >= MaxInflatedTextSize) break;
        size_t used = out.size();
        out.resize(std::min(MaxInflatedTextSize, used + std::max<size_t>(256, used)));
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        zs.avail_out = static_cast<uInt>(out.size() - used);
        result = inflate(&zs, Z_NO_FLUSH);
        // Trims to the bytes really produced, so that the next round's used is the right place to
        // go on writing.
        out.resize(out.size() - zs.avail_out);
        // No progress possible (input used up without the stream's end) counts as failure too.
        if (result == Z_BUF_ERROR) break;
    }
    inflateEnd(&zs);
    if (result != Z_STREAM_END) return false;
    output = std::move(out);
    return true;
}

// All input is handed over at once and deflate is called with Z_FINISH until it reports the
// stream's end; Z_OK means only that the output space ran out. A result of 600 bytes takes three
// rounds of 256, 256 and 88 bytes. output changes only on success.
bool DeflateText(const std::string& input, int level, std::vector<uint8_t>& output) {
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK) return false;
    std::vector<uint8_t> out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    zs.avail_in = static_cast<uInt>(input.size());
    int result = Z_OK;
    while (result == Z_OK) {
        size_t used = out.size();
        out.resize(used + 256);
        zs.next_out = out.data() + used;
        zs.avail_out = 256;
        result = deflate(&zs, Z_FINISH);
        out.resize(out.size() - zs.avail_out);
    }
    deflateEnd(&zs);
    if (result != Z_STREAM_END) return false;
    output = std::move(out);
    return true;
}

// The vector is built on the first call, so registering a class does not depend on the order in
// which static objects are initialised.
std::vector<TVsPngChunkClass>& Registry() {
    static std::vector<TVsPngChunkClass> registry;
    return registry;
}

// A registered name counts only if it is exactly four characters long, and the first match wins.
// Any other type becomes a plain TChunk under the name from the stream, so its bytes can be
// written again unchanged.
std::unique_ptr<TChunk> CreateChunkForType(TVsPngChunkOwner& owner, const TVsPngChunkName& type) {
    for (const TVsPngChunkClass& c : Registry())
        if (std::strlen(c.Name) == 4 && std::memcmp(c.Name, type.data(), 4) == 0) return c.Create(owner);
    auto chunk = std::make_unique<TChunk>(owner);
    chunk->SetName(type);
    return chunk;
}

// Compares exactly four bytes, case included; type must point to at least four characters.
bool IsType(const TVsPngChunkName& name, const char* type) { return std::memcmp(name.data(), type, 4) == 0; }

// The bytes of the image data that follows in the stream: its first run of image-data chunks, the
// one the decoder reads, found by a walk over the chunk list that reads lengths and types only and
// seeks over the bodies; the stream is left where it was. A chunk cut by the stream's end counts
// what is there.
TVsSize ImageDataAhead(rtl::TStream& stream) {
    const int64_t start = stream.Position();
    TVsSize total = 0;
    bool inRun = false;
    for (uint8_t b[8]; stream.Read(b, 8) == 8;) {
        // The length is widened to 64 bits, so adding the four CRC bytes below cannot overflow
        // even for 0xFFFFFFFF.
        const int64_t length = ReadBE32(b), left = std::max<int64_t>(stream.Remaining(), 0);
        const bool imageData = std::memcmp(b + 4, "IDAT", 4) == 0;
        if (imageData) total = total + uint64_t(std::min(length, left));
        // Stops behind the first run, at the end chunk, or where body and CRC do not fit in the
        // stream. IDAT 100, IDAT 50, tEXt, IDAT 70 gives 150: the tEXt ends the run before the
        // last chunk is seen.
        if ((inRun && !imageData) || std::memcmp(b + 4, "IEND", 4) == 0 || length + 4 > left) break;
        inRun = imageData;
        stream.Seek(length + 4, rtl::TSeekOrigin::soCurrent);
    }
    // The chunk loader is in the middle of its own walk when the header asks for this, and it goes
    // on reading from here.
    stream.SetPosition(start);
    return total;
}

// Exactly count bytes, or the unexpected-end error.
void ReadOrEnd(rtl::TStream& stream, void* buffer, int32_t count) {
    if (stream.Read(buffer, count) != count) RaiseError<EVsPngUnexpectedEnd>(EPngUnexpectedEndText);
}

}  // namespace

// Start with 0 and pass each result into the next call to cover several buffers with one CRC. zlib
// takes a 32-bit length, hence the pieces of at most 1 GiB. With size 0 zlib is not called and crc
// comes back unchanged, even for a null pointer.
uint32_t PngUpdateCrc(uint32_t crc, const void* data, size_t size) {
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        uInt n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, p, n));
        p += n;
        size -= n;
    }
    return crc;
}

// The cases are zlib's return codes; any other number is shown bare in brackets, so 7 gives "(7)".
std::wstring PngZlibDescription(int Result) {
    switch (Result) {
        case -6: return L"incompatible version (-6)";
        case -5: return L"buffer error (-5)";
        case -4: return L"insufficient memory (-4)";
        case -3: return L"data error (-3)";
        case -2: return L"stream error (-2)";
        case -1: return L"file error (-1)";
        case 0: return L"(0)";
        case 1: return L"stream end (1)";
        case 2: return L"need dictionary (2)";
        default: return L"(" + std::to_wstring(Result) + L")";
    }
}

// Appends without looking for duplicates. As the lookup takes the first match, registering a type
// that is already there does not replace its class.
void RegisterChunk(const TVsPngChunkClass& ChunkClass) { Registry().push_back(ChunkClass); }

// Clearing first makes repeated calls harmless, but it also drops classes registered earlier, so
// further types must be registered after this call.
void InitializePngChunkRegistry() {
    Registry().clear();
    RegisterChunk(ChunkClassOf<TChunkIEND>());
    RegisterChunk(ChunkClassOf<TChunkIHDR>());
    RegisterChunk(ChunkClassOf<TChunkIDAT>());
    RegisterChunk(ChunkClassOf<TChunkPLTE>());
    RegisterChunk(ChunkClassOf<TChunkgAMA>());
    RegisterChunk(ChunkClassOf<TChunktRNS>());
    RegisterChunk(ChunkClassOf<TChunkpHYs>());
    RegisterChunk(ChunkClassOf<TChunktIME>());
    RegisterChunk(ChunkClassOf<TChunktEXt>());
    RegisterChunk(ChunkClassOf<TChunkzTXt>());
}

// A load after this fails at its first chunk: without a registered class the header is an unknown
// critical chunk.
void FinalizePngChunkRegistry() {
    Registry().clear();
    Registry().shrink_to_fit();
}

// ---- pointer list and chunk list

void TVsPngPointerList::SetCount(uint32_t Value) {
    // Swapping with an empty vector gives the storage back at once, which clear() would not do.
    if (Value == 0) {
        std::vector<void*>().swap(fMemory);
        return;
    }
    // New slots are null. Entries cut off by a smaller count are only forgotten, not deleted,
    // because the list holds bare pointers.
    fMemory.resize(Value, nullptr);
    fMemory.shrink_to_fit();
}

// Searches from the end and takes out one occurrence, keeping the order of the rest. The object
// itself is not freed: the caller has to do that. Null means that nothing was found.
void* TVsPngPointerList::Remove(void* Value) {
    for (size_t i = fMemory.size(); i-- > 0;) {
        if (fMemory[i] == Value) {
            fMemory.erase(fMemory.begin() + static_cast<std::ptrdiff_t>(i));
            return Value;
        }
    }
    return nullptr;
}

void TVsPngPointerList::Insert(void* Value, uint32_t Position) {
    // An empty list takes the value whatever the position says.
    if (fMemory.empty()) {
        fMemory.push_back(Value);
        return;
    }
    if (Position >= fMemory.size()) return;
    fMemory.insert(fMemory.begin() + Position, Value);
}

// Compares addresses, not contents. -1 means not in the list, and AddChunk relies on that: one
// added to it gives position 0.
int32_t TVsPngChunkList::IndexOf(const TChunk* Chunk) const {
    for (uint32_t i = 0; i < Count(); ++i)
        if (Item(i) == Chunk) return static_cast<int32_t>(i);
    return -1;
}

void TVsPngChunkList::RemoveChunk(TChunk* Chunk) {
    // Deletes only what the list really held, so a pointer that is not in it is left alone.
    if (Remove(Chunk)) delete Chunk;
}

void TVsPngChunkList::Clear() {
    // Each chunk leaves the list before it is freed, so a chunk's destructor sees a consistent list.
    while (Count() > 0) {
        // Going from the end keeps the header at index 0, and the pixel memory it owns, alive
        // until the other chunks are gone.
        TChunk* last = Item(Count() - 1);
        Remove(last);
        delete last;
    }
}

// Makes no checks and keeps the order of the calls, as a load needs. The pointer is released only
// after Append, so the chunk is still freed if the list cannot grow.
TChunk* TVsPngChunkList::AppendChunk(std::unique_ptr<TChunk> Chunk) {
    Append(Chunk.get());
    return Chunk.release();
}

// Adds a chunk made by the program, in contrast to AppendChunk: it checks first and then picks the
// place which the chunk's type calls for. Until the release at the end Chunk still owns the
// object, so a refusal frees it and leaves the list untouched.
TChunk* TVsPngChunkList::AddChunk(std::unique_ptr<TChunk> Chunk) {
    TVsPngChunkOwner& owner = *Owner();
    TChunk* c = Chunk.get();
    const bool critical = dynamic_cast<TChunkIHDR*>(c) || dynamic_cast<TChunkIDAT*>(c) ||
                          dynamic_cast<TChunkPLTE*>(c) || dynamic_cast<TChunkIEND*>(c);
    // Header, image data, palette and end chunk can be added only while the owner is building a
    // new picture.
    if (!owner.BeingCreated && critical)
        RaiseError<EVsPngUsageError>(EPngUsageErrorExistentCriticalText);
    // At most one of each of these three; text chunks, for example, may occur repeatedly.
    if ((dynamic_cast<TChunkgAMA*>(c) && FindChunk<TChunkgAMA>()) ||
        (dynamic_cast<TChunktRNS*>(c) && FindChunk<TChunktRNS>()) ||
        (dynamic_cast<TChunkpHYs*>(c) && FindChunk<TChunkpHYs>()))
        RaiseError<EVsPngUsageError>(EPngUsageErrorExistentCriticalText);
    // Outside of creation the list must already have both its ends, since the positions below are
    // taken from them.
    if (!owner.BeingCreated && (!FindChunk<TChunkIHDR>() || !FindChunk<TChunkIEND>()))
        RaiseError<EVsPngUsageError>(EPngUsageErrorInvalidImageText);

    auto afterHeader = [&] {
        // A header at 0 gives position 1; with no header IndexOf gives -1 and the position is 0.
        int32_t h = IndexOf(FindChunk<TChunkIHDR>());
        return static_cast<uint32_t>(h + 1);
    };
    // A position past the last entry appends: Insert would drop the chunk there.
    auto place = [&](uint32_t position) {
        if (Count() > 0 && position >= Count())
            Append(c);
        else
            Insert(c, position);
    };
    // These go directly behind the header and push earlier entries back. In IHDR, PLTE, IDAT, IEND
    // a new gAMA lands at 1, ahead of the palette whose colours its table converts on loading.
    if (dynamic_cast<TChunkgAMA*>(c) || dynamic_cast<TChunkpHYs*>(c) || dynamic_cast<TChunkPLTE*>(c)) {
        place(afterHeader());
    } else if (dynamic_cast<TChunkIEND*>(c)) {
        place(Count());
    } else if (dynamic_cast<TChunkIHDR*>(c)) {
        place(0);
    } else if (dynamic_cast<TChunktRNS*>(c)) {
        // Transparency belongs behind the palette and ahead of the image data: the loader leaves
        // out a tRNS that follows the image data.
        if (TChunk* plte = FindChunk<TChunkPLTE>())
            place(static_cast<uint32_t>(IndexOf(plte) + 1));
        else if (TChunk* idat = FindChunk<TChunkIDAT>())
            place(static_cast<uint32_t>(IndexOf(idat)));
        else
            place(afterHeader());
    } else {
        // Everything else goes in front of the end chunk, because the loader stops there and would
        // not read what follows it.
        TChunk* end = FindChunk<TChunkIEND>();
        place(end ? static_cast<uint32_t>(IndexOf(end)) : Count());
    }
    return Chunk.release();
}

// ---- owner

TVsPngChunkOwner::TVsPngChunkOwner() { ResetGammaTables(); }

// The chunks point back to this owner, so they are freed here while its members still exist.
TVsPngChunkOwner::~TVsPngChunkOwner() { fChunkList.Clear(); }

// Looks at the first entry only: a header anywhere else in the list does not count, and the result
// is null.
TChunkIHDR* TVsPngChunkOwner::FindHeader() const { return dynamic_cast<TChunkIHDR*>(fChunkList.Item(0)); }

// For callers that cannot go on without a header; FindHeader is the variant that answers with
// null.
TChunkIHDR& TVsPngChunkOwner::Header() const {
    TChunkIHDR* h = FindHeader();
    if (!h) RaiseError<EVsPngNoHeader>(EPngNoHeaderText);
    return *h;
}

// The tables come from the gamma chunk of the old picture. Without the reset they would also
// convert the next picture, even if it has no gamma chunk.
void TVsPngChunkOwner::ClearChunks() {
    fChunkList.Clear();
    ResetGammaTables();
}

void TVsPngChunkOwner::BuildGammaTables(uint32_t G) { PngGammaTables(G, GammaTable, InverseGamma); }

// With the identity table each byte maps to itself, so colours pass unchanged in both directions.
void TVsPngChunkOwner::ResetGammaTables() {
    std::memcpy(GammaTable, PngIdentityTable.data(), 256);
    std::memcpy(InverseGamma, PngIdentityTable.data(), 256);
}

void TVsPngChunkOwner::LoadChunksFromStream(rtl::TStream& Stream) {
    VsAllocate([&] { LoadChunks(Stream); }, RaisePngOutOfResources);
}

// The old chunks go before the signature is checked, so a failed load does not bring the previous
// picture back. Chunks read before an error stay in the list, apart from a header that failed
// itself.
void TVsPngChunkOwner::LoadChunks(rtl::TStream& Stream) {
    ClearChunks();
    fLoading = true;
    // Runs on every way out, errors included. The flag is cleared before the grey ramp is
    // completed, and a load that left no header skips the ramp.
    const rtl::ScopeExit loaded([this] {
        fLoading = false;
        if (TChunkIHDR* header = FindHeader()) header->CompleteGreyRamp();
    });
    uint8_t signature[8];
    if (Stream.Read(signature, 8) != 8 || std::memcmp(signature, PngSignature, 8) != 0)
        RaiseError<EVsPngSignatureInvalid>(EPngSignatureInvalidText);

    bool imageDataRead = false;
    // What the chunks but the image data keep in memory (their data, and the text read from them)
    // must fit the picture library's ancillary allowance: each is checked before its data is read.
    TVsSize ancillary = 0;
    auto hold = [&](TVsSize bytes) {
        ancillary = ancillary + bytes;
        if (!ancillary.Fits(VsImageLimits.AncillaryBytes)) RaisePngOutOfResources();
    };
    // Ends at the end chunk or at the first chunk whose load returns false; n serves only to
    // insist on the header as the first chunk.
    for (uint32_t n = 1;; ++n) {
        uint8_t lengthBytes[4];
        ReadOrEnd(Stream, lengthBytes, 4);
        const uint32_t length = ReadBE32(lengthBytes);
        TVsPngChunkName type;
        ReadOrEnd(Stream, type.data(), 4);
        if (n == 1 && !IsType(type, "IHDR")) {
            ClearChunks();
            RaiseError<EVsPngHeaderNotFirst>(EPngHeaderNotFirstText);
        }
        // Checked before anything is allocated or skipped: data and CRC must be in the stream.
        if (length > 0x7FFFFFFFu || int64_t(length) + 4 > Stream.Remaining())
            RaiseError<EVsPngUnexpectedEnd>(EPngUnexpectedEndText);

        // A transparency chunk after the image data is invalid and too late for the decoder,
        // which keeps a colour key exact while it stores the pixels: it is left out, as other
        // decoders leave it.
        if (IsType(type, "cHRM") || (imageDataRead && (IsType(type, "IDAT") || IsType(type, "tRNS")))) {
            // Jumps over data and CRC together, so the CRC of a chunk left out is not checked. It
            // gets no entry in the list and is therefore missing when the picture is saved.
            Stream.Seek(int64_t(length) + 4, rtl::TSeekOrigin::soCurrent);
            continue;
        }

        // Image data is exempt from the allowance; its size is weighed against the picture's
        // dimensions when the header is loaded.
        if (!IsType(type, "IDAT")) hold(length);
        // The chunk must be in the list before it loads: the header is found as the list's first
        // entry, and after an error the list is what still owns the chunk.
        TChunk* chunk = fChunkList.AppendChunk(CreateChunkForType(*this, type));
        // An object of exactly the base class has no registered type. In PNG a capital first
        // letter (bit 0x20 clear, as in 'I' = 0x49) marks a critical chunk, without which the
        // picture cannot be shown. Lower case, as in 't' = 0x74, may be kept unread.
        if (typeid(*chunk) == typeid(TChunk) && (type[0] & 0x20) == 0)
            RaiseError<EVsPngCriticalChunkUnknown>(EPngCriticalChunkUnknownText);

        bool ok;
        try {
            ok = chunk->LoadFromStream(Stream, type, length);
        } catch (...) {
            // A header that failed its checks has no pixel memory; it must not look like a valid one.
            if (dynamic_cast<TChunkIHDR*>(chunk)) fChunkList.RemoveChunk(chunk);
            // Chunks other than the header stay in the list with whatever they had read.
            throw;
        }
        if (IsType(type, "IDAT")) imageDataRead = true;
        // Text is counted on top of the raw data: a 20-byte tEXt with a 5-letter keyword and 14
        // characters of text adds 20 and then 19. If the class derives from TChunktEXt, as for
        // zTXt, it is the inflated text that counts.
        if (const auto* text = dynamic_cast<const TChunktEXt*>(chunk))
            hold(TVsSize(text->Keyword().size()) + text->Text().size());
        // Whatever follows the end chunk in the stream is not read.
        if (!ok || IsType(type, "IEND")) break;
    }
    if (!imageDataRead) RaiseError<EVsPngImageDataMissing>(EPngImageDataMissingText);
}

void TVsPngChunkOwner::SaveChunksToStream(rtl::TStream& Stream) {
    VsAllocate(
        [&] {
            // The order of the list is the order in the file, which is why AddChunk takes such
            // care over positions.
            Stream.WriteBuffer(PngSignature, 8);
            for (uint32_t i = 0; i < fChunkList.Count(); ++i) fChunkList.Item(i)->SaveToStream(Stream);
        },
        RaisePngOutOfResources);
}

// ---- base chunk

TChunk::TChunk(TVsPngChunkOwner& Owner, const char* TypeName) : fOwner(&Owner) {
    if (std::strlen(TypeName) == 4) std::memcpy(fName.data(), TypeName, 4);
}

std::unique_ptr<TChunk> TChunk::CreateSameClass(TVsPngChunkOwner& Owner) const {
    return std::make_unique<TChunk>(Owner);
}

// The owner is not copied, so a chunk can take over the contents of one that belongs to another
// picture.
void TChunk::Assign(const TChunk& Source) {
    fName = Source.fName;
    fData = Source.fData;
    fDataSize = Source.fDataSize;
}

int32_t TChunk::Index() const { return fOwner->Chunks().IndexOf(this); }

// Tells two failures apart: an empty list raises the missing-header error, a first entry of
// another class the typecast error.
TChunkIHDR& TChunk::Header() const {
    TChunk* first = fOwner->Chunks().Item(0);
    if (!first) RaiseError<EVsPngNoHeader>(EPngNoHeaderText);
    auto* header = dynamic_cast<TChunkIHDR*>(first);
    if (!header) throw rtl::EInvalidCast(L"Invalid class typecast");
    return *header;
}

// Discards the old contents, so callers fill in all bytes afterwards. The buffer has one byte more
// than fDataSize, so even a size of 0 leaves a valid address to pass on; the extra byte is neither
// saved nor part of the CRC.
void TChunk::ResizeData(uint32_t NewSize) {
    fData.assign(size_t(NewSize) + 1, 0);
    fDataSize = NewSize;
}

// Derived classes call this first and parse fData afterwards, so they see only data whose CRC has
// matched. The CRC covers type and data but not the length.
bool TChunk::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) {
    ResizeData(Size);
    if (Size > 0) Stream.ReadBuffer(fData.data(), static_cast<int32_t>(Size));
    uint8_t crcBytes[4];
    Stream.ReadBuffer(crcBytes, 4);
    uint32_t crc = PngUpdateCrc(0, ChunkName.data(), 4);
    crc = PngUpdateCrc(crc, fData.data(), Size);
    if (crc != ReadBE32(crcBytes)) RaiseError<EVsPngCRCError>(EPngCRCErrorText);
    return true;
}

bool TChunk::SaveToStream(rtl::TStream& Stream) { return SaveData(Stream); }

// Writes length, type, data and CRC, the numbers big-endian. The length counts the data alone: an
// empty chunk has length 0 but takes 12 bytes. Derived classes bring fData up to date before they
// call this.
bool TChunk::SaveData(rtl::TStream& Stream) {
    uint8_t buf[4];
    WriteBE32(buf, fDataSize);
    Stream.WriteBuffer(buf, 4);
    Stream.WriteBuffer(fName.data(), 4);
    if (fDataSize > 0) Stream.WriteBuffer(fData.data(), static_cast<int32_t>(fDataSize));
    uint32_t crc = PngUpdateCrc(0, fName.data(), 4);
    crc = PngUpdateCrc(crc, fData.data(), fDataSize);
    WriteBE32(buf, crc);
    Stream.WriteBuffer(buf, 4);
    return true;
}

// ---- IHDR

TChunkIHDR::TChunkIHDR(TVsPngChunkOwner& Owner) : TChunk(Owner, ChunkTypeName) {}

TChunkIHDR::~TChunkIHDR() { FreeImageData(); }

// The pairs of colour type and depth that PNG allows. Depths below 8 exist only for grey and
// palette pictures, and a palette index never takes 16 bits, so palette with 16 or RGB with 4 is
// refused.
bool IsPngKind(uint32_t colorType, uint32_t depth) {
    switch (colorType) {
        case COLOR_GRAYSCALE: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case COLOR_PALETTE: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case COLOR_RGB:
        case COLOR_GRAYSCALEALPHA:
        case COLOR_RGBALPHA: return depth == 8 || depth == 16;
        default: return false;
    }
}

bool TChunkIHDR::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) {
    TChunk::LoadFromStream(Stream, ChunkName, Size);
    // The fields take 13 bytes; more is accepted and the rest ignored.
    if (fDataSize < 13) RaiseError<EVsPngHeaderCorrupt>(EPngHeaderCorruptText);
    const uint8_t* d = fData.data();
    IHDRData.Width = ReadBE32(d);
    IHDRData.Height = ReadBE32(d + 4);
    IHDRData.BitDepth = d[8];
    IHDRData.ColorType = d[9];
    IHDRData.CompressionMethod = d[10];
    IHDRData.FilterMethod = d[11];
    IHDRData.InterlaceMethod = d[12];
    if (IHDRData.Width > 65535 || IHDRData.Height > 65535) RaiseError<EVsPngSizeTooLarge>(EPngSizeTooLargeText);
    if (IHDRData.CompressionMethod != 0) RaiseError<EVsPngCompressionUnknown>(EPngCompressionUnknownText);
    if (IHDRData.InterlaceMethod > 1) RaiseError<EVsPngInterlaceUnknown>(EPngInterlaceUnknownText);
    // Kinds without a decoding routine and empty images cannot be held in pixel memory.
    if (!IsPngKind(IHDRData.ColorType, IHDRData.BitDepth) || IHDRData.Width == 0 || IHDRData.Height == 0)
        RaiseError<EVsPngHeaderCorrupt>(EPngHeaderCorruptText);
    // The owner's copy is the one that counts later: saving writes the interlace method from there
    // and not from IHDRData.
    fOwner->fInterlaceMethod = static_cast<TVsPngInterlaceMethod>(IHDRData.InterlaceMethod);
    // A header alone must not decide how much memory a load commits, nor may chunks beside the
    // image data: the image data can inflate to at most 1032 times its size (a 258-byte match in
    // two bits), so a picture that it could not fill is refused before any pixel memory is asked
    // for. Pictures of up to 1 MiB of data are never refused, so that short files keep failing as
    // the format's rules say.
    const uint64_t filtered = PngFilteredSize(IHDRData.ColorType, IHDRData.BitDepth, IHDRData.Width,
                                              IHDRData.Height, IHDRData.InterlaceMethod == imAdam7);
    // The stream stands right behind this header, so the walk starts at the next chunk. With 1000
    // bytes of image data the limit is 1000 * 1032 + 1048576 = 2080576 bytes of filtered rows.
    if (!TVsSize(filtered).Fits((ImageDataAhead(Stream) * 1032 + (1u << 20)).Value())) RaisePngOutOfResources();
    // Comes after all checks, so a refused header has asked for no pixel memory. Palette and
    // transparency chunks build on what is set up here.
    PrepareImageData();
    return true;
}

bool TChunkIHDR::SaveToStream(rtl::TStream& Stream) {
    // 2-bit grey is held as 4-bit fields, so the header has to announce depth 4. The field itself
    // changes, so the picture counts as 4-bit from the first save on.
    if (IHDRData.BitDepth == 2) IHDRData.BitDepth = 4;
    ResizeData(13);
    uint8_t* d = fData.data();
    WriteBE32(d, IHDRData.Width);
    WriteBE32(d + 4, IHDRData.Height);
    d[8] = IHDRData.BitDepth;
    d[9] = IHDRData.ColorType;
    d[10] = IHDRData.CompressionMethod;
    d[11] = IHDRData.FilterMethod;
    d[12] = static_cast<uint8_t>(fOwner->fInterlaceMethod);
    return SaveData(Stream);
}

void TChunkIHDR::Assign(const TChunk& Source) {
    const auto* src = dynamic_cast<const TChunkIHDR*>(&Source);
    if (!src) RaiseError<EVsPngUsageError>(EPngUsageErrorIncompatibleText);
    IHDRData = src->IHDRData;
    // Sets up this header's own pixel memory for the copied size and kind; the copies below need
    // it in place and go only where both sides have matching buffers.
    PrepareImageData();
    if (ImageData && src->ImageData)
        std::memcpy(ImageData, src->ImageData, size_t(BytesPerRow) * IHDRData.Height);
    if (!src->ImageAlpha.empty() && ImageAlpha.size() == src->ImageAlpha.size()) ImageAlpha = src->ImageAlpha;
    // The low bytes of 16-bit samples live apart from the section.
    if (!src->ExtraImageData.empty() && ExtraImageData.size() == src->ExtraImageData.size())
        ExtraImageData = src->ExtraImageData;
    std::memcpy(BitmapInfo.bmiColors, src->BitmapInfo.bmiColors, sizeof(BitmapInfo.bmiColors));
    // The handle comes from CopyPalette and not straight from the source, which goes on owning its
    // palette.
    SetPalette(rtl::CopyPalette(src->ImagePalette.Get()));
}

// ---- PLTE

void TChunkPLTE::Assign(const TChunk& Source) {
    const auto* src = dynamic_cast<const TChunkPLTE*>(&Source);
    if (!src) RaiseError<EVsPngUsageError>(EPngUsageErrorIncompatibleText);
    fCount = src->fCount;
}

bool TChunkPLTE::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) {
    TChunk::LoadFromStream(Stream, ChunkName, Size);
    // Three bytes per colour, at most 256 colours: 768 bytes are the maximum, and 7 are refused.
    // The upper bound also keeps the loop inside entries.
    if (Size % 3 != 0 || Size / 3 > 256) RaiseError<EVsPngPaletteInvalid>(EPngPaletteInvalidText);
    fCount = static_cast<int32_t>(Size / 3);
    PALETTEENTRY entries[256];
    const uint8_t* g = fOwner->GammaTable;
    // Colours are converted with the gamma table as it stands now, so a gamma chunk has an effect
    // only if it came earlier in the stream.
    for (int32_t i = 0; i < fCount; ++i) entries[i] = {g[fData[i * 3]], g[fData[i * 3 + 1]], g[fData[i * 3 + 2]], 0};
    Header().SetPalette(rtl::MakePalette(std::span(entries, size_t(fCount))));
    return true;
}

RGBQUAD TChunkPLTE::Item(int32_t Index) const {
    // Valid indexes run from 0 to fCount - 1, so an empty palette refuses every index.
    if (Index < 0 || Index > fCount - 1) RaiseError<EVsPngUsageError>(EPngUsageErrorNoPaletteEntryText);
    return Header().BitmapInfo.bmiColors[Index];
}

bool TChunkPLTE::SaveToStream(rtl::TStream& Stream) {
    TChunkIHDR& header = Header();
    // A palette chunk is forbidden for grey images (theirs is only the display ramp), and a
    // suggested palette of a true-colour image is not held in the palette handle: keep its bytes.
    if (header.ColorType() == COLOR_GRAYSCALE || header.ColorType() == COLOR_GRAYSCALEALPHA) return true;
    if (header.ColorType() != COLOR_PALETTE) return SaveData(Stream);
    // A count of 0 means no colours were read from a stream; the number then comes from the
    // header's bitmap information.
    if (fCount == 0) fCount = static_cast<int32_t>(header.BitmapInfo.bmiHeader.biClrUsed);
    fCount = std::clamp(fCount, 0, 256);
    PALETTEENTRY entries[256]{};
    if (header.ImagePalette) GetPaletteEntries(header.ImagePalette.Get(), 0, static_cast<UINT>(fCount), entries);
    ResizeData(static_cast<uint32_t>(fCount) * 3);
    // Undoes the conversion made on loading, so that the file holds colours that match its gamma
    // chunk.
    const uint8_t* inv = fOwner->InverseGamma;
    for (int32_t i = 0; i < fCount; ++i) {
        fData[i * 3] = inv[entries[i].peRed];
        fData[i * 3 + 1] = inv[entries[i].peGreen];
        fData[i * 3 + 2] = inv[entries[i].peBlue];
    }
    return SaveData(Stream);
}

// ---- gAMA

TChunkgAMA::TChunkgAMA(TVsPngChunkOwner& Owner) : TChunk(Owner, ChunkTypeName) { SetGamma(1); }

// Not const, because data of any other size than four bytes is replaced by the value 1. The number
// is PNG's raw one, gamma times 100000: 45455 stands for 1/2.2 and is stored as 00 00 B1 8F.
uint32_t TChunkgAMA::Gamma() {
    if (fDataSize != 4) {
        ResizeData(4);
        WriteBE32(fData.data(), 1);
        return 1;
    }
    return ReadBE32(fData.data());
}

// Changes only the chunk's bytes; the owner's tables are built on loading and stay as they are.
void TChunkgAMA::SetGamma(uint32_t Value) {
    if (fDataSize != 4) ResizeData(4);
    WriteBE32(fData.data(), Value);
}

void TChunkgAMA::Assign(const TChunk& Source) {
    auto* src = dynamic_cast<const TChunkgAMA*>(&Source);
    if (!src) RaiseError<EVsPngUsageError>(EPngUsageErrorIncompatibleText);
    // Gamma() may rewrite data of the wrong size, hence the cast: the source can change here.
    SetGamma(const_cast<TChunkgAMA*>(src)->Gamma());
}

bool TChunkgAMA::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) {
    TChunk::LoadFromStream(Stream, ChunkName, Size);
    uint32_t g = Gamma();
    // A gamma of 0 is no usable exponent, so the tables keep their present state.
    if (g != 0) fOwner->BuildGammaTables(g);
    return true;
}

// ---- tRNS

TChunktRNS::TChunktRNS(TVsPngChunkOwner& Owner) : TChunk(Owner, ChunkTypeName) {
    // 255 is opaque: palette entries that a chunk does not mention count as fully visible.
    std::memset(PaletteValues, 255, sizeof(PaletteValues));
}

void TChunktRNS::Assign(const TChunk& Source) {
    TChunk::Assign(Source);
    if (const auto* src = dynamic_cast<const TChunktRNS*>(&Source)) {
        std::memcpy(PaletteValues, src->PaletteValues, sizeof(PaletteValues));
        fBitTransparency = src->fBitTransparency;
    }
}

bool TChunktRNS::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) {
    TChunk::LoadFromStream(Stream, ChunkName, Size);
    // Keeps the copy below inside PaletteValues, which has one entry for each possible palette
    // index.
    if (Size > 256) RaiseError<EVsPngPaletteInvalid>(EPngPaletteInvalidText);
    TChunkIHDR& header = Header();
    const uint8_t colorType = header.ColorType();
    // The colour getters read these bytes; a shorter chunk would make them read past its data.
    if ((colorType == COLOR_GRAYSCALE && Size < 2) || (colorType == COLOR_RGB && Size < 6))
        RaiseError<EVsPngPaletteInvalid>(EPngPaletteInvalidText);
    std::memset(PaletteValues, 255, sizeof(PaletteValues));
    std::memcpy(PaletteValues, fData.data(), Size);
    // 2-bit grey is held as 4-bit fields (s x 5); the key sample must be in the same scale.
    if (colorType == COLOR_GRAYSCALE && header.BitDepth() == 2) {
        // Multiplying by 5 repeats the two bits: sample 2 (binary 10) becomes 10 (1010), and 3
        // becomes 15. Both copies are changed so that values and raw data agree.
        uint16_t s = static_cast<uint16_t>(((PaletteValues[0] << 8) | PaletteValues[1]) & 3) * 5;
        PaletteValues[0] = 0;
        PaletteValues[1] = static_cast<uint8_t>(s);
        fData[0] = 0;
        fData[1] = static_cast<uint8_t>(s);
    }
    switch (colorType) {
        case COLOR_GRAYSCALE:
        case COLOR_RGB: fBitTransparency = true; break;
        case COLOR_PALETTE: {
            // One-colour transparency only for a single fully transparent entry; a single partial
            // value needs the alpha path, or its colour would be drawn fully transparent.
            uint32_t below = 0, zeros = 0;
            for (uint32_t i = 0; i < Size; ++i) {
                if (PaletteValues[i] < 255) ++below;
                if (PaletteValues[i] == 0) ++zeros;
            }
            // Values 255, 0, 255 give true (one below 255, and that one is zero). 0, 128 gives
            // false because two are below 255, and a single 128 gives false because it is not
            // zero.
            fBitTransparency = below == 1 && zeros == 1;
            break;
        }
        default: break;
    }
    return true;
}

// Gives the key as a Windows colour value. 0 is also the answer when there is no header or no key,
// so it cannot be told from black.
uint32_t TChunktRNS::TransparentColor() const {
    TChunkIHDR* header = fOwner->FindHeader();
    if (!header) return 0;
    const bool wide = header->BitDepth() == 16;
    switch (header->ColorType()) {
        case COLOR_GRAYSCALE: {
            // The stored grey of a 16-bit image is the sample's high byte.
            const RGBQUAD& q = header->BitmapInfo.bmiColors[PaletteValues[wide ? 0 : 1]];
            return RGB(q.rgbRed, q.rgbRed, q.rgbRed);
        }
        case COLOR_RGB: {
            // Each sample takes two bytes, high byte first. Pictures of 8 bits use the low bytes
            // at 1, 3 and 5, those of 16 bits the high bytes at 0, 2 and 4. Bytes 00 FF 00 80 00
            // 00 at 8 bits give red 255, green 128, blue 0 with the identity table.
            const uint8_t* g = fOwner->GammaTable;
            const int o = wide ? 0 : 1;
            return RGB(g[PaletteValues[o]], g[PaletteValues[o + 2]], g[PaletteValues[o + 4]]);
        }
        case COLOR_PALETTE:
            // The first fully transparent entry decides; entries beyond the chunk's data are
            // opaque and not looked at.
            for (uint32_t i = 0; i < fDataSize && i < 256; ++i) {
                if (PaletteValues[i] == 0) {
                    const RGBQUAD& q = header->BitmapInfo.bmiColors[i];
                    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
                }
            }
            return 0;
        default: return 0;
    }
}

// Turns a colour into the form the picture's kind needs: one sample for grey, three for RGB, a
// list of alpha values for a palette. PaletteValues is filled first and fData follows from it.
void TChunktRNS::SetTransparentColor(uint32_t Value) {
    std::memset(PaletteValues, 0, sizeof(PaletteValues));
    fBitTransparency = true;
    TChunkIHDR& header = Header();
    const uint8_t depth = header.BitDepth();
    // A sample of the image's own depth: the key must be able to match a pixel of that image.
    // 16-bit pixels are held by their high byte and written with a zero low byte.
    auto sample = [&](uint8_t c) -> uint16_t {
        if (depth == 16) return static_cast<uint16_t>(c << 8);
        if (depth == 8) return c;
        // Rounds to one of the four levels and then scales it like the stored pixels: 128 gives
        // (384 + 127) / 255 = 2, stored as 10.
        if (header.ColorType() == COLOR_GRAYSCALE && depth == 2) return static_cast<uint16_t>((c * 3 + 127) / 255 * 5);
        const int max = (1 << depth) - 1;
        // Rounds to the nearest level: at depth 4, 128 gives (1920 + 127) / 255 = 8; at depth 1,
        // 127 gives 0 and 128 gives 1.
        return static_cast<uint16_t>((c * max + 127) / 255);
    };
    auto put = [&](int at, uint16_t s) {
        PaletteValues[at] = static_cast<uint8_t>(s >> 8);
        PaletteValues[at + 1] = static_cast<uint8_t>(s);
    };
    switch (header.ColorType()) {
        case COLOR_GRAYSCALE:
            ResizeData(2);
            put(0, sample(GetRValue(Value)));
            break;
        case COLOR_RGB:
            ResizeData(6);
            put(0, sample(GetRValue(Value)));
            put(2, sample(GetGValue(Value)));
            put(4, sample(GetBValue(Value)));
            break;
        case COLOR_PALETTE: {
            const uint32_t used = std::min<uint32_t>(header.BitmapInfo.bmiHeader.biClrUsed, 256);
            for (uint32_t i = 0; i < used; ++i) {
                const RGBQUAD& q = header.BitmapInfo.bmiColors[i];
                // Needs an exact match with the header's colour table, and the first matching
                // entry is taken.
                if (q.rgbBlue == GetBValue(Value) && q.rgbGreen == GetGValue(Value) && q.rgbRed == GetRValue(Value)) {
                    // Entries before the match become opaque, the match keeps the 0 set at the
                    // top, and the data ends with it: a match at index 2 stores 255, 255, 0.
                    std::memset(PaletteValues, 255, i);
                    ResizeData(i + 1);
                    std::memcpy(fData.data(), PaletteValues, i + 1);
                    return;
                }
            }
            // Not among the image's colours: nothing becomes transparent.
            std::memset(PaletteValues, 255, sizeof(PaletteValues));
            fBitTransparency = false;
            ResizeData(0);
            return;
        }
        default: break;
    }
    // ResizeData left zeros, so the samples put into PaletteValues reach the raw data only here.
    std::memcpy(fData.data(), PaletteValues, std::min<uint32_t>(fDataSize, 256));
}

bool TChunktRNS::SaveToStream(rtl::TStream& Stream) {
    // PaletteValues is the leading copy, so changes made there reach the file. The size test keeps
    // the copy within its 256 entries.
    if (fDataSize <= 256) std::memcpy(fData.data(), PaletteValues, fDataSize);
    return SaveData(Stream);
}

// ---- pHYs

void TChunkpHYs::Assign(const TChunk& Source) {
    // A source of another class is ignored without an error, unlike in the header, palette and
    // gamma chunks.
    if (const auto* src = dynamic_cast<const TChunkpHYs*>(&Source)) {
        fPPUnitX = src->fPPUnitX;
        fPPUnitY = src->fPPUnitY;
        fUnit = src->fUnit;
    }
}

bool TChunkpHYs::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) {
    TChunk::LoadFromStream(Stream, ChunkName, Size);
    // With any other size the fields keep their values and the load still succeeds.
    if (Size == 9) {
        fPPUnitX = ReadBE32(fData.data());
        fPPUnitY = ReadBE32(fData.data() + 4);
        fUnit = static_cast<TVsPngUnitType>(fData[8]);
    }
    return true;
}

bool TChunkpHYs::SaveToStream(rtl::TStream& Stream) {
    // Rebuilds the data from the fields: two big-endian numbers of four bytes and one byte for the
    // unit.
    ResizeData(9);
    WriteBE32(fData.data(), fPPUnitX);
    WriteBE32(fData.data() + 4, fPPUnitY);
    fData[8] = fUnit;
    return SaveData(Stream);
}

// ---- tIME

void TChunktIME::Assign(const TChunk& Source) {
    if (const auto* src = dynamic_cast<const TChunktIME*>(&Source)) {
        fYear = src->fYear;
        fMonth = src->fMonth;
        fDay = src->fDay;
        fHour = src->fHour;
        fMinute = src->fMinute;
        fSecond = src->fSecond;
    }
}

bool TChunktIME::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) {
    TChunk::LoadFromStream(Stream, ChunkName, Size);
    if (Size == 7) {
        // The year is big-endian: bytes 07 E8 give 7 * 256 + 232 = 2024. The other fields take one
        // byte each.
        fYear = static_cast<uint16_t>((fData[0] << 8) | fData[1]);
        fMonth = fData[2];
        fDay = fData[3];
        fHour = fData[4];
        fMinute = fData[5];
        fSecond = fData[6];
    }
    return true;
}

bool TChunktIME::SaveToStream(rtl::TStream& Stream) {
    // The data is built afresh from the fields, so the bytes loaded earlier play no part in what
    // is saved.
    ResizeData(7);
    fData[0] = static_cast<uint8_t>(fYear >> 8);
    fData[1] = static_cast<uint8_t>(fYear);
    fData[2] = fMonth;
    fData[3] = fDay;
    fData[4] = fHour;
    fData[5] = fMinute;
    fData[6] = fSecond;
    return SaveData(Stream);
}

// ---- tEXt, zTXt

void TChunktEXt::Assign(const TChunk& Source) {
    // The raw data is not copied; saving builds it again from keyword and text.
    if (const auto* src = dynamic_cast<const TChunktEXt*>(&Source)) {
        fKeyword = src->fKeyword;
        fText = src->fText;
    }
}

namespace {
// Keyword up to the first zero byte; without one the whole data is the keyword.
size_t KeywordLength(const uint8_t* data, uint32_t size) {
    const void* zero = std::memchr(data, 0, size);
    return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
}
}  // namespace

bool TChunktEXt::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) {
    TChunk::LoadFromStream(Stream, ChunkName, Size);
    if (Size >= 3) {
        const char* d = reinterpret_cast<const char*>(fData.data());
        const size_t k = KeywordLength(fData.data(), Size);
        fKeyword.assign(d, k);
        // For "Title", a zero byte and "Hi" the size is 8 and k is 5, so the text starts at 6 and
        // has 8 - 5 - 1 = 2 characters. Without a zero byte k equals the size and there is no
        // text.
        fText = k < Size ? std::string(d + k + 1, Size - k - 1) : std::string();
    }
    return true;
}

bool TChunktEXt::SaveToStream(rtl::TStream& Stream) {
    // Keyword, one zero byte as separator, then the text, which needs no terminator because the
    // chunk's length marks its end.
    ResizeData(static_cast<uint32_t>(fKeyword.size() + 1 + fText.size()));
    std::memcpy(fData.data(), fKeyword.data(), fKeyword.size());
    fData[fKeyword.size()] = 0;
    std::memcpy(fData.data() + fKeyword.size() + 1, fText.data(), fText.size());
    return SaveData(Stream);
}

bool TChunkzTXt::LoadFromStream(rtl::TStream& Stream, const TVsPngChunkName& ChunkName, uint32_t Size) {
    // Checks the CRC and splits the data as for plain text, which leaves the still compressed
    // bytes in fText; they are cleared and replaced below.
    TChunktEXt::LoadFromStream(Stream, ChunkName, Size);
    if (Size >= 4) {
        const size_t k = KeywordLength(fData.data(), Size);
        fKeyword.assign(reinterpret_cast<const char*>(fData.data()), k);
        fText.clear();
        // The byte behind the separator is the compression method, and 0 (deflate) is the only one
        // accepted. With a keyword of 5 letters and 20 bytes of data it is at 6, and the
        // compressed stream takes the 13 bytes from 7 on.
        if (k + 1 < Size && fData[k + 1] == 0) {
            std::string text;
            // Text that cannot be inflated stays empty; the chunk keeps its keyword and the load
            // goes on.
            if (InflateText(fData.data() + k + 2, Size - k - 2, text)) fText = std::move(text);
        }
    }
    return true;
}

bool TChunkzTXt::SaveToStream(rtl::TStream& Stream) {
    // Empty text is saved as a single space, and the chunk keeps that space afterwards.
    if (fText.empty()) fText.push_back(' ');
    std::vector<uint8_t> compressed;
    // Compression comes before anything is written, so a failure leaves no half chunk in the
    // stream.
    if (!DeflateText(fText, fOwner->fCompressionLevel, compressed)) return false;
    // The two extra bytes are the keyword's zero separator and the compression method, which is 0
    // as well.
    ResizeData(static_cast<uint32_t>(fKeyword.size() + 2 + compressed.size()));
    std::memcpy(fData.data(), fKeyword.data(), fKeyword.size());
    fData[fKeyword.size()] = 0;
    fData[fKeyword.size() + 1] = 0;
    std::memcpy(fData.data() + fKeyword.size() + 2, compressed.data(), compressed.size());
    return SaveData(Stream);
}
