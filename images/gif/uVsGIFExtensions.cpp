/*
 * Reads, writes and copies the blocks that stand before a GIF image, and picks the class for a
 * block from two registries, one keyed by label and one by the 11-byte application identifier.
 * Reading starts with FindExtension, which peeks at the label and puts the stream back; an object
 * of the class it gives then reads the block again from its introducer. SaveToStream and
 * LoadFromStream first call the base for the two head bytes, and application blocks go on to
 * SaveData and LoadData for their sub-blocks. An extension made for a frame enters that frame's
 * list when constructed and leaves it when destroyed.
 */
#include "images/gif/uVsGIFExtensions.h"

#include <algorithm>
#include <cstring>

#include "images/gif/uVsGIFFrame.h"
#include "images/gif/uVsGIFImage.h"
#include "images/gif/uVsGIFLiveness.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------------------------------------------------
// Registries

namespace {
std::unique_ptr<TVsGIFExtensionRegistry> extensionRegistry;
std::unique_ptr<TVsGIFAppExtensionRegistry> appExtensionRegistry;
}  // namespace

// The reference holds only until FreeGIFExtensionRegistries. A call after that builds a new
// registry with the built-in classes alone, so classes registered earlier have to be added again.
TVsGIFExtensionRegistry& GetExtensionRegistry() {
    if (!extensionRegistry) extensionRegistry = std::make_unique<TVsGIFExtensionRegistry>();
    return *extensionRegistry;
}

TVsGIFAppExtensionRegistry& GetAppExtensionRegistry() {
    if (!appExtensionRegistry) appExtensionRegistry = std::make_unique<TVsGIFAppExtensionRegistry>();
    return *appExtensionRegistry;
}

void FreeGIFExtensionRegistries() noexcept {
    extensionRegistry.reset();
    appExtensionRegistry.reset();
}

TVsGIFExtensionRegistry::TVsGIFExtensionRegistry() {
    Add(0x01, TVsGIFTextExtension::StaticClass());
    Add(0xF9, TVsGIFGraphicControlExtension::StaticClass());
    Add(0xFE, TVsGIFCommentExtension::StaticClass());
    Add(0xFF, TVsGIFApplicationExtension::StaticClass());
}

// Bytes beyond the text stay zero and text beyond 11 bytes is cut. Since identifiers are compared
// whole, "ABC" gives a key of three letters and eight zeros, which does not match one padded with
// blanks.
TVsGIFApplicationRec MakeApplicationRec(std::string_view Ident11) {
    TVsGIFApplicationRec rec{};
    std::memcpy(rec.data(), Ident11.data(), std::min(Ident11.size(), rec.size()));
    return rec;
}

// Both identifiers lead to the same class because their loop data is read alike; the loaded object
// keeps the identifier it was read with.
TVsGIFAppExtensionRegistry::TVsGIFAppExtensionRegistry() {
    Add(MakeApplicationRec("NETSCAPE2.0"), TVsGIFLoopExtension::StaticClass());
    Add(MakeApplicationRec("ANIMEXTS1.0"), TVsGIFLoopExtension::StaticClass());
}

// ---------------------------------------------------------------------------------------------------------
// Extension base

TVsGIFExtension::TVsGIFExtension(TVsGIFFrame* AFrame)
    : TVsGIFItem(AFrame ? AFrame->Image() : nullptr), FFrame(AFrame) {
    // Joins while only the base part exists, so nothing reached from Join may call the virtual
    // methods of the final class yet.
    if (FFrame) FFrame->Extensions().Join(this);
}

TVsGIFExtension::~TVsGIFExtension() {
    // Lets a plain delete suffice after a failed load: the list is not left with a pointer to the
    // freed extension.
    if (FFrame) FFrame->Extensions().Remove(this);
}

void TVsGIFExtension::SaveToStream(rtl::TStream& Stream) {
    const uint8_t head[2] = {GIFExtensionIntroducer, GetExtensionType()};
    Stream.WriteBuffer(head, 2);
}

uint8_t TVsGIFExtension::ReadIntroducer(rtl::TStream& Stream) const {
    uint8_t head[2];
    ReadCheck(Stream, head, 2);
    if (head[0] != GIFExtensionIntroducer) RaiseGIFError(sInvalidExtensionIntroducer);
    return head[1];
}

void TVsGIFExtension::LoadFromStream(rtl::TStream& Stream) {
    if (ReadIntroducer(Stream) != GetExtensionType()) RaiseGIFError(sExtensionLabelMismatch);
}

// The cast drops const only because SaveToStream is not a const method. The label check compares
// labels, not classes, so application extensions of different classes (all 0xFF) can be assigned
// to each other; the target then reads the sub-blocks in its own way. A null source falls through
// to the base.
void TVsGIFExtension::Assign(const rtl::TPersistent* Source) {
    if (Source == this) return;
    if (const auto* extension = dynamic_cast<const TVsGIFExtension*>(Source)) {
        rtl::TMemoryStream stream;
        const_cast<TVsGIFExtension*>(extension)->SaveToStream(stream);
        stream.SetPosition(0);
        LoadFromStream(stream);
        return;
    }
    TVsGIFItem::Assign(Source);
}

// A negative Count passes, which the 10-byte identifier block relies on. When data is short, the
// move to the end makes later reads see the end of the stream instead of taking the rest of a
// broken block for a new one.
bool TVsGIFExtension::CheckLeft(rtl::TStream& Stream, int64_t Count) const {
    if (BytesLeft(Stream) >= Count) return true;
    Stream.Seek(0, rtl::TSeekOrigin::soEnd);
    Warning(gsWarning, sPrematureEndOfData);
    return false;
}

// A later record wins over an earlier one, so registering 0xFE again replaces the built-in comment
// class for reading.
void TVsGIFExtension::RegisterExtension(uint8_t eLabel, TGIFExtensionClass eClass) {
    GetExtensionRegistry().Add(eLabel, eClass);
}

namespace {
// With the stream just behind the label: the class for the identifier block; only that block is read,
// the data behind it never decides.
TGIFExtensionClass ApplicationClass(rtl::TStream& Stream) {
    const int size = ReadByteOrEnd(Stream);
    if (size < 0) return nullptr;
    if (size == 10) {
        // Written so by some old producers.
        uint8_t ident[10];
        return Stream.Read(ident, 10) < 10 ? nullptr : TVsGIFUnknownAppExtension::StaticClass();
    }
    TVsGIFApplicationRec ident;
    // An identifier block of another size, or one cut short, still gets a class, so that its
    // LoadFromStream decides between raising and warning. No class at all would make the caller
    // treat the block as an unknown extension and skip it.
    if (size != 11 || Stream.Read(ident.data(), 11) < 11) return TVsGIFApplicationExtension::StaticClass();
    const TGIFExtensionClass registered = GetAppExtensionRegistry().FindExt(ident);
    return registered ? registered : TVsGIFUnknownAppExtension::StaticClass();
}
}  // namespace

// Only the label's own record for the plain application class leads on to the identifier lookup;
// another class registered for 0xFF is used as it is.
TGIFExtensionClass TVsGIFExtension::FindExtension(rtl::TStream& Stream) {
    const int64_t start = Stream.Position();
    const int label = ReadByteOrEnd(Stream);
    if (label < 0) return nullptr;
    TGIFExtensionClass result = GetExtensionRegistry().FindExt(uint8_t(label));
    if (result == TVsGIFApplicationExtension::StaticClass()) result = ApplicationClass(Stream);
    // Restores the position on the way out whatever ApplicationClass has read, since the caller
    // steps back from here to the introducer.
    Stream.SetPosition(start);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Graphic control

TVsGIFGraphicControlExtension::TVsGIFGraphicControlExtension(TVsGIFFrame* AFrame) : TVsGIFExtension(AFrame) {
    // Only the first extension becomes FGCE. A second one still joins the list and is saved with
    // it, but the frame does not consult it for transparency.
    if (!FFrame) return;
    if (FFrame->FGCE)
        Warning(gsWarning, sMultipleGCE);
    else
        FFrame->FGCE = this;
}

TVsGIFGraphicControlExtension::~TVsGIFGraphicControlExtension() {
    // The comparison matters when a frame has two of these: freeing the second must not clear the
    // pointer to the first.
    if (FFrame && FFrame->FGCE == this) FFrame->FGCE = nullptr;
}

TVsGIFColorMap* TVsGIFGraphicControlExtension::ActiveMap() const noexcept {
    return FFrame ? &FFrame->ActiveColorMap() : nullptr;
}

void TVsGIFGraphicControlExtension::NoteEdit() const noexcept {
    if (FImage) FImage->NoteEdit();
}

void TVsGIFGraphicControlExtension::StoreTransparentColorIndex(uint8_t Value) noexcept {
    NoteEdit();
    FGCExtension.TransparentColorIndex = Value;
}

// Switching on passes the stored index through the check again, because the map may have changed
// since it was stored. This can grow the map or set the index to 0. Switching off keeps the index
// for later.
void TVsGIFGraphicControlExtension::SetTransparent(bool Value) {
    NoteEdit();
    if (Value) {
        FGCExtension.PackedFields |= 0x01;
        SetTransparentColorIndex(FGCExtension.TransparentColorIndex);
    } else {
        FGCExtension.PackedFields &= uint8_t(~0x01);
    }
}

void TVsGIFGraphicControlExtension::SetTransparentColorIndex(int Value) {
    GIFOperation(FImage ? FImage->Life() : nullptr, false, [&] {
        NoteEdit();
        TVsGIFColorMap* map = ActiveMap();
        // With a map of 4 colours, 3 is stored as it is, 4 adds the placeholder colour and so
        // becomes valid, and 7 warns and stores 0. A full map cannot grow, so its count is refused
        // too. Without a map, or with an empty one, there is nothing to check against.
        if (map && map->Count() > 0 && Value >= map->Count()) {
            if (Value == map->Count() && map->Count() < TVsGIFColorMap::MaxColors) {
                map->Add(GIFTransparentPlaceholderColor);
                Warning(gsWarning, sColorMapExpanded);
            } else {
                Warning(gsWarning, sInvalidColorIndex);
                Value = 0;
            }
        }
        FGCExtension.TransparentColorIndex = uint8_t(Value);
    });
}

vcl::TColor TVsGIFGraphicControlExtension::TransparentColor() const {
    TVsGIFColorMap* map = ActiveMap();
    if (!map) RaiseGIFError(sColorTableEmpty);
    return map->GetColor(FGCExtension.TransparentColorIndex);
}

// Stores only the index; the transparent flag keeps its state, so SetTransparent is a separate
// step.
void TVsGIFGraphicControlExtension::SetTransparentColor(vcl::TColor Value) {
    TVsGIFColorMap* map = ActiveMap();
    if (!map) RaiseGIFError(sColorTableEmpty);
    FGCExtension.TransparentColorIndex = uint8_t(map->AddUnique(Value));
}

void TVsGIFGraphicControlExtension::SetUserInput(bool Value) noexcept {
    if (Value)
        FGCExtension.PackedFields |= 0x02;
    else
        FGCExtension.PackedFields &= uint8_t(~0x02);
}

void TVsGIFGraphicControlExtension::SetDisposal(int Value) noexcept {
    NoteEdit();
    // 0xE3 clears bits 2 to 4 and keeps the flags below and the reserved bits above. With 0x01
    // stored, a Value of 2 gives 0x01 | 0x08 = 0x09; a Value of 9 is cut to 1.
    FGCExtension.PackedFields = uint8_t((FGCExtension.PackedFields & 0xE3) | ((Value & 7) << 2));
}

void TVsGIFGraphicControlExtension::SaveToStream(rtl::TStream& Stream) {
    TVsGIFExtension::SaveToStream(Stream);
    // The record holds its own size byte and terminator, so the six bytes are the whole rest of
    // the block and nothing may be written after them.
    Stream.WriteBuffer(&FGCExtension, sizeof(FGCExtension));
}

void TVsGIFGraphicControlExtension::LoadFromStream(rtl::TStream& Stream) {
    TVsGIFExtension::LoadFromStream(Stream);
    NoteEdit();
    if (Stream.Read(&FGCExtension, sizeof(FGCExtension)) < int32_t(sizeof(FGCExtension)))
        Warning(gsWarning, sPrematureEndOfData);
}

// ---------------------------------------------------------------------------------------------------------
// Plain text and comment

vcl::TColor TVsGIFTextExtension::ForegroundColor() const {
    if (!FFrame) RaiseGIFError(sColorTableEmpty);
    return FFrame->ColorMap().GetColor(FPlainTextExtension.TextFGColorIndex);
}

vcl::TColor TVsGIFTextExtension::BackgroundColor() const {
    if (!FFrame) RaiseGIFError(sColorTableEmpty);
    return FFrame->ActiveColorMap().GetColor(FPlainTextExtension.TextBGColorIndex);
}

void TVsGIFTextExtension::SaveToStream(rtl::TStream& Stream) {
    TVsGIFExtension::SaveToStream(Stream);
    // The first of the 13 bytes is the block size 12, counting the bytes that follow it. The text
    // comes after as separate sub-blocks.
    Stream.WriteBuffer(&FPlainTextExtension, sizeof(FPlainTextExtension));
    WriteStringBlocks(Stream, FText);
}

void TVsGIFTextExtension::LoadFromStream(rtl::TStream& Stream) {
    TVsGIFExtension::LoadFromStream(Stream);
    FText.Clear();
    // Checked before reading so that a short header ends in a warning with the text empty;
    // ReadCheck would raise instead.
    if (!CheckLeft(Stream, sizeof(FPlainTextExtension))) return;
    ReadCheck(Stream, &FPlainTextExtension, sizeof(FPlainTextExtension));
    if (!ReadStringBlocks(Stream, FText)) Warning(gsWarning, sPrematureEndOfData);
}

void TVsGIFCommentExtension::SaveToStream(rtl::TStream& Stream) {
    TVsGIFExtension::SaveToStream(Stream);
    WriteStringBlocks(Stream, FText);
}

void TVsGIFCommentExtension::LoadFromStream(rtl::TStream& Stream) {
    TVsGIFExtension::LoadFromStream(Stream);
    if (!ReadStringBlocks(Stream, FText)) Warning(gsWarning, sPrematureEndOfData);
}

// ---------------------------------------------------------------------------------------------------------
// Application extensions

namespace {
// Searches within the width only, so a field without a zero byte gives its full width. Padding
// blanks are not trimmed: "ABC" set as the identifier comes back with five blanks behind it.
std::wstring FieldText(const uint8_t* Field, size_t Width) {
    const size_t n = size_t(std::find(Field, Field + Width, uint8_t(0)) - Field);
    return rtl::AnsiToWide(std::string_view(reinterpret_cast<const char*>(Field), n));
}

void CopyPadded(uint8_t* Field, size_t Width, std::wstring_view Value) {
    // The width counts bytes after the conversion to ANSI, not characters of Value.
    const std::string bytes = rtl::WideToAnsi(Value);
    std::memset(Field, ' ', Width);
    std::memcpy(Field, bytes.data(), std::min(Width, bytes.size()));
}
}  // namespace

std::wstring TVsGIFApplicationExtension::Identifier() const { return FieldText(FIdent.data(), 8); }
void TVsGIFApplicationExtension::SetIdentifier(std::wstring_view Value) { CopyPadded(FIdent.data(), 8, Value); }
std::wstring TVsGIFApplicationExtension::Authentication() const { return FieldText(FIdent.data() + 8, 3); }
void TVsGIFApplicationExtension::SetAuthentication(std::wstring_view Value) {
    CopyPadded(FIdent.data() + 8, 3, Value);
}

void TVsGIFApplicationExtension::RegisterExtension(const TVsGIFApplicationRec& eIdent, TGIFAppExtensionClass eClass) {
    GetAppExtensionRegistry().Add(eIdent, eClass);
}

// Writes the size as 11 whatever size was read, to match the fixed identifier array; SaveData has
// to end with the terminator.
void TVsGIFApplicationExtension::SaveToStream(rtl::TStream& Stream) {
    TVsGIFExtension::SaveToStream(Stream);
    WriteByte(Stream, 11);
    Stream.WriteBuffer(FIdent.data(), int32_t(FIdent.size()));
    SaveData(Stream);
}

void TVsGIFApplicationExtension::LoadFromStream(rtl::TStream& Stream) {
    TVsGIFExtension::LoadFromStream(Stream);
    if (!CheckLeft(Stream, 1)) return;
    const int size = ReadByte(Stream);
    if (size < 10) RaiseGIFError(sUnsupportedAppBlockSize);
    // Zeros are filled in first so that the part of the identifier missing from the stream does
    // not keep bytes from an earlier load.
    if (BytesLeft(Stream) < 11) {
        FIdent.fill(0);
        Stream.Read(FIdent.data(), 11);
        Warning(gsWarning, sPrematureEndOfData);
        return;
    }
    ReadCheck(Stream, FIdent.data(), 11);
    // A 10-byte block thus takes the byte after it as the last of the identifier.
    if (!CheckLeft(Stream, size - 11)) return;
    // For size 11 this moves nothing and for 13 it skips two bytes. For 10 the offset is -1, so
    // the byte borrowed for the identifier is read again as the size of the first sub-block.
    Stream.Seek(size - 11, rtl::TSeekOrigin::soCurrent);
    LoadData(Stream);
}

void TVsGIFApplicationExtension::SaveData(rtl::TStream& Stream) { WriteByte(Stream, 0); }

// A sub-block said to hold 200 bytes with only 50 left gives 0 as well, and CheckLeft has then
// moved to the end. A caller that gets a size above 0 can therefore read that many bytes without a
// further check.
int TVsGIFApplicationExtension::NextDataBlock(rtl::TStream& Stream) const {
    const int size = ReadByteOrEnd(Stream);
    if (size < 0) {
        Warning(gsWarning, sPrematureEndOfData);
        return 0;
    }
    return size > 0 && CheckLeft(Stream, size) ? size : 0;
}

void TVsGIFApplicationExtension::LoadData(rtl::TStream&) { RaiseGIFError(sUnsupportedAppBlockSize); }

// A block of size 0 would write just a zero byte, which a reader takes for the terminator.
// LoadData makes none, as its loop stops at 0.
void TVsGIFBlock::SaveToStream(rtl::TStream& Stream) const {
    WriteByte(Stream, FSize);
    if (FSize > 0) Stream.WriteBuffer(FData.data(), FSize);
}

// The size byte is already consumed by NextDataBlock and given to the constructor, so only the
// data is read here.
void TVsGIFBlock::LoadFromStream(rtl::TStream& Stream) { ReadCheck(Stream, FData.data(), FSize); }

void TVsGIFUnknownAppExtension::SaveData(rtl::TStream& Stream) {
    for (const auto& block : FBlocks) block->SaveToStream(Stream);
    WriteByte(Stream, 0);
}

void TVsGIFUnknownAppExtension::LoadData(rtl::TStream& Stream) {
    FBlocks.clear();
    while (const int size = NextDataBlock(Stream)) {
        auto block = std::make_unique<TVsGIFBlock>(uint8_t(size));
        block->LoadFromStream(Stream);
        FBlocks.push_back(std::move(block));
    }
}

// The identifier is a default for new extensions; loading overwrites it, so "ANIMEXTS1.0" is
// written back under that name.
TVsGIFLoopExtension::TVsGIFLoopExtension(TVsGIFFrame* AFrame)
    : TVsGIFApplicationExtension(AFrame, MakeApplicationRec("NETSCAPE2.0")) {}

void TVsGIFLoopExtension::SaveData(rtl::TStream& Stream) {
    // Low byte first: 300 loops (0x012C) go out as 3, 1, 0x2C, 0x01, where 3 counts the id and the
    // two value bytes.
    const uint8_t loops[4] = {3, 1, uint8_t(FLoops), uint8_t(FLoops >> 8)};
    Stream.WriteBuffer(loops, 4);
    // A buffer size of 0 is left out; reading gives 0 again for a new object, whose field starts
    // at 0.
    if (FBufferSize > 0) {
        const uint8_t buffer[6] = {5, 2, uint8_t(FBufferSize), uint8_t(FBufferSize >> 8), uint8_t(FBufferSize >> 16),
                                   uint8_t(FBufferSize >> 24)};
        Stream.WriteBuffer(buffer, 6);
    }
    WriteByte(Stream, 0);
}

void TVsGIFLoopExtension::LoadData(rtl::TStream& Stream) {
    while (const int size = NextDataBlock(Stream)) {
        const uint8_t id = ReadByte(Stream);
        // Tracks what is left of the sub-block behind the id. Each case takes off what it reads
        // and the rest is skipped, so unknown ids and longer sub-blocks still leave the stream at
        // the next size byte. A loop sub-block of 5 bytes starts with 4, reads 2 and skips 2.
        int count = size - 1;
        switch (id & 7) {
            case 1: {
                if (count < 2) RaiseGIFError(sInvalidGIFData);
                uint8_t b[2];
                ReadCheck(Stream, b, 2);
                FLoops = uint16_t(b[0] | (b[1] << 8));
                count -= 2;
                break;
            }
            case 2: {
                if (count < 4) RaiseGIFError(sInvalidGIFData);
                uint8_t b[4];
                ReadCheck(Stream, b, 4);
                FBufferSize = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
                count -= 4;
                break;
            }
            default: break;
        }
        if (count > 0) Stream.Seek(count, rtl::TSeekOrigin::soCurrent);
    }
}
