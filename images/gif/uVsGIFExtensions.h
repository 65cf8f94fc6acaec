#pragma once
// The extension blocks in front of a frame's image (graphic control, plain text, comment,
// application, looping) and the registries that choose the class of a block while reading.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "images/gif/uVsGIFColorMap.h"
#include "images/gif/uVsGIFItem.h"
#include "platform/rtl/StringList.h"

class TVsGIFFrame;
class TVsGIFExtension;
struct TVsGIFExtensionClassInfo;

// A class of extension as the registries know it: its constructor for a frame.
using TGIFExtensionClass = const TVsGIFExtensionClassInfo*;
// A class derived from the application extension.
using TGIFAppExtensionClass = TGIFExtensionClass;

struct TVsGIFExtensionClassInfo {
    // Made for a frame, the extension belongs to the frame's extension list.
    TVsGIFExtension* (*Create)(TVsGIFFrame* AFrame);
};

#define GIF_EXTENSION_CLASS(Name)                                                                    \
public:                                                                                              \
    static TGIFExtensionClass StaticClass() noexcept {                                               \
        static constexpr TVsGIFExtensionClassInfo info{                                              \
            [](TVsGIFFrame* AFrame) -> TVsGIFExtension* { return new Name(AFrame); }};               \
        return &info;                                                                                \
    }                                                                                                \
    TGIFExtensionClass ClassType() const noexcept override { return StaticClass(); }

class TVsGIFExtension : public TVsGIFItem {
public:
    // Made for a frame, the extension joins the frame's list, which owns it; without one it stands alone.
    explicit TVsGIFExtension(TVsGIFFrame* AFrame);
    ~TVsGIFExtension() override;

    virtual TGIFExtensionClass ClassType() const noexcept = 0;
    virtual uint8_t GetExtensionType() const = 0;
    TVsGIFVersion GetVersion() const override { return gv89a; }
    // The introducer and the label.
    void SaveToStream(rtl::TStream& Stream) override;
    // The introducer and a label that must be this class's.
    void LoadFromStream(rtl::TStream& Stream) override;
    // A copy through a stream, so an extension of another kind raises the label mismatch.
    void Assign(const rtl::TPersistent* Source) override;
    // Two bytes: "Invalid extension introducer" unless the first is 0x21; gives the label.
    uint8_t ReadIntroducer(rtl::TStream& Stream) const;

    static void RegisterExtension(uint8_t eLabel, TGIFExtensionClass eClass);
    // With the stream just behind an introducer: the class for the block's label, and for an
    // application block the class for its identifier; none when the label is not registered. The
    // stream is left where it was.
    static TGIFExtensionClass FindExtension(rtl::TStream& Stream);

    TVsGIFFrame* Frame() const noexcept { return FFrame; }

protected:
    // Warns "Premature end of data" and moves the stream to its end when fewer than Count bytes are left.
    bool CheckLeft(rtl::TStream& Stream, int64_t Count) const;
    TVsGIFFrame* FFrame;
};

#pragma pack(push, 1)
struct TVsGIFGCExtensionRec {
    uint8_t BlockSize;
    uint8_t PackedFields;  // 0 transparent; 1 user input; 2-4 disposal; 5-7 reserved
    uint16_t DelayTime;
    uint8_t TransparentColorIndex;
    uint8_t Terminator;
};
struct TVsGIFPlainTextExtensionRec {
    uint8_t BlockSize;
    uint16_t Left, Top, Width, Height;
    uint8_t CellWidth, CellHeight;
    uint8_t TextFGColorIndex, TextBGColorIndex;
};
#pragma pack(pop)
static_assert(sizeof(TVsGIFGCExtensionRec) == 6 && sizeof(TVsGIFPlainTextExtensionRec) == 13);

class TVsGIFGraphicControlExtension : public TVsGIFExtension {
    GIF_EXTENSION_CLASS(TVsGIFGraphicControlExtension)

public:
    // A frame keeps its first graphic control extension; a second one warns.
    explicit TVsGIFGraphicControlExtension(TVsGIFFrame* AFrame);
    ~TVsGIFGraphicControlExtension() override;
    uint8_t GetExtensionType() const override { return 0xF9; }
    void SaveToStream(rtl::TStream& Stream) override;
    // A block cut short by the end of the stream warns and keeps what was read.
    void LoadFromStream(rtl::TStream& Stream) override;

    bool Transparent() const noexcept { return FGCExtension.PackedFields & 0x01; }
    void SetTransparent(bool Value);
    uint8_t TransparentColorIndex() const noexcept { return FGCExtension.TransparentColorIndex; }
    // Checked against the frame's active map: its count grows the map by the placeholder colour,
    // anything beyond warns and stores 0.
    void SetTransparentColorIndex(int Value);
    // Stores the index as it is (remapping of a map's entries).
    void StoreTransparentColorIndex(uint8_t Value) noexcept;
    vcl::TColor TransparentColor() const;
    void SetTransparentColor(vcl::TColor Value);
    uint16_t Delay() const noexcept { return FGCExtension.DelayTime; }
    void SetDelay(uint16_t Value) noexcept { FGCExtension.DelayTime = Value; }
    bool UserInput() const noexcept { return FGCExtension.PackedFields & 0x02; }
    void SetUserInput(bool Value) noexcept;
    // 0 to 7: values above dmPrevious are kept as they are.
    TVsGIFDisposalMethod Disposal() const noexcept { return TVsGIFDisposalMethod((FGCExtension.PackedFields >> 2) & 7); }
    void SetDisposal(int Value) noexcept;
    const TVsGIFGCExtensionRec& Data() const noexcept { return FGCExtension; }

private:
    TVsGIFColorMap* ActiveMap() const noexcept;
    // Tells the picture that what its frames show changed.
    void NoteEdit() const noexcept;
    TVsGIFGCExtensionRec FGCExtension{4, 0, 0, 0, 0};
};

class TVsGIFTextExtension : public TVsGIFExtension {
    GIF_EXTENSION_CLASS(TVsGIFTextExtension)

public:
    explicit TVsGIFTextExtension(TVsGIFFrame* ASubImage) : TVsGIFExtension(ASubImage) {}
    uint8_t GetExtensionType() const override { return 0x01; }
    void SaveToStream(rtl::TStream& Stream) override;
    void LoadFromStream(rtl::TStream& Stream) override;

    // From the frame's own map, and from its active map.
    vcl::TColor ForegroundColor() const;
    vcl::TColor BackgroundColor() const;
    rtl::TStringList& Text() noexcept { return FText; }
    void SetText(const rtl::TStringList& Value) { FText = Value; }
    TVsGIFPlainTextExtensionRec& PlainText() noexcept { return FPlainTextExtension; }

private:
    rtl::TStringList FText;
    TVsGIFPlainTextExtensionRec FPlainTextExtension{12, 0, 0, 0, 0, 0, 0, 0, 0};
};

class TVsGIFCommentExtension : public TVsGIFExtension {
    GIF_EXTENSION_CLASS(TVsGIFCommentExtension)

public:
    explicit TVsGIFCommentExtension(TVsGIFFrame* AFrame) : TVsGIFExtension(AFrame) {}
    uint8_t GetExtensionType() const override { return 0xFE; }
    void SaveToStream(rtl::TStream& Stream) override;
    void LoadFromStream(rtl::TStream& Stream) override;
    rtl::TStringList& Text() noexcept { return FText; }
    void SetText(const rtl::TStringList& Value) { FText = Value; }

private:
    rtl::TStringList FText;
};

// The application identifier (8 bytes) and authentication code (3 bytes).
using TVsGIFApplicationRec = std::array<uint8_t, 11>;
TVsGIFApplicationRec MakeApplicationRec(std::string_view Ident11);

class TVsGIFApplicationExtension : public TVsGIFExtension {
    GIF_EXTENSION_CLASS(TVsGIFApplicationExtension)

public:
    explicit TVsGIFApplicationExtension(TVsGIFFrame* ASubImage) : TVsGIFExtension(ASubImage) {}
    TVsGIFApplicationExtension(TVsGIFFrame* ASubImage, const TVsGIFApplicationRec& Ident)
        : TVsGIFExtension(ASubImage), FIdent(Ident) {}
    uint8_t GetExtensionType() const override { return 0xFF; }
    // Introducer, label, the size 11, the identifier block, then the data.
    void SaveToStream(rtl::TStream& Stream) override;
    void LoadFromStream(rtl::TStream& Stream) override;
    // This class itself has no data of its own: it writes only the terminator and reads none
    // (an identifier block longer than 11 bytes ends here with "Unsupported Application Extension block size").
    virtual void SaveData(rtl::TStream& Stream);
    virtual void LoadData(rtl::TStream& Stream);

    // Up to the first zero byte; setting copies at most the field's width and pads it with blanks.
    std::wstring Identifier() const;
    void SetIdentifier(std::wstring_view Value);
    std::wstring Authentication() const;
    void SetAuthentication(std::wstring_view Value);
    const TVsGIFApplicationRec& Ident() const noexcept { return FIdent; }

    static void RegisterExtension(const TVsGIFApplicationRec& eIdent, TGIFAppExtensionClass eClass);

protected:
    // The size of the next data sub-block, or 0 when the data ends (at its terminator, or where
    // the stream ends, which warns "Premature end of data").
    int NextDataBlock(rtl::TStream& Stream) const;
    TVsGIFApplicationRec FIdent{};
};

// Any data sub-blocks of one block, kept as they are.
class TVsGIFBlock {
public:
    explicit TVsGIFBlock(uint8_t ASize) : FSize(ASize), FData(ASize, 0) {}
    void SaveToStream(rtl::TStream& Stream) const;
    // Exactly FSize bytes, or "Premature end of data".
    void LoadFromStream(rtl::TStream& Stream);
    uint8_t Size() const noexcept { return FSize; }
    const std::vector<uint8_t>& Data() const noexcept { return FData; }

private:
    uint8_t FSize;
    std::vector<uint8_t> FData;
};

// An application extension of an identifier no class is registered for: written back byte for byte.
class TVsGIFUnknownAppExtension : public TVsGIFApplicationExtension {
    GIF_EXTENSION_CLASS(TVsGIFUnknownAppExtension)

public:
    explicit TVsGIFUnknownAppExtension(TVsGIFFrame* ASubImage) : TVsGIFApplicationExtension(ASubImage) {}
    void SaveData(rtl::TStream& Stream) override;
    void LoadData(rtl::TStream& Stream) override;
    const std::vector<std::unique_ptr<TVsGIFBlock>>& Blocks() const noexcept { return FBlocks; }

private:
    std::vector<std::unique_ptr<TVsGIFBlock>> FBlocks;
};

class TVsGIFLoopExtension : public TVsGIFApplicationExtension {
    GIF_EXTENSION_CLASS(TVsGIFLoopExtension)

public:
    // Identifier "NETSCAPE2.0".
    explicit TVsGIFLoopExtension(TVsGIFFrame* AFrame);
    void SaveData(rtl::TStream& Stream) override;
    void LoadData(rtl::TStream& Stream) override;
    // The number of plays; 0 means without end.
    uint16_t Loops() const noexcept { return FLoops; }
    void SetLoops(uint16_t Value) noexcept { FLoops = Value; }
    uint32_t BufferSize() const noexcept { return FBufferSize; }
    void SetBufferSize(uint32_t Value) noexcept { FBufferSize = Value; }

private:
    uint16_t FLoops = 0;
    uint32_t FBufferSize = 0;
};

// Records of a key and a class.
template <class Key>
class TVsGIFRegistry {
public:
    void Add(const Key& AKey, TGIFExtensionClass eClass) { FRecords.push_back({eClass, AKey}); }
    // The class of the record added last for the key, or none.
    TGIFExtensionClass FindExt(const Key& AKey) const noexcept {
        for (auto it = FRecords.rbegin(); it != FRecords.rend(); ++it)
            if (it->Id == AKey) return it->Class;
        return nullptr;
    }
    void Remove(TGIFExtensionClass eClass) noexcept {
        std::erase_if(FRecords, [&](const Record& r) { return r.Class == eClass; });
    }

private:
    struct Record {
        TGIFExtensionClass Class;
        Key Id;
    };
    std::vector<Record> FRecords;
};

class TVsGIFExtensionRegistry : public TVsGIFRegistry<uint8_t> {
public:
    // Holds the text, graphic control, comment and application classes for their labels.
    TVsGIFExtensionRegistry();
};

// Identifiers are compared in all 11 bytes.
class TVsGIFAppExtensionRegistry : public TVsGIFRegistry<TVsGIFApplicationRec> {
public:
    // Holds the loop class for "NETSCAPE2.0" and "ANIMEXTS1.0".
    TVsGIFAppExtensionRegistry();
};

// One of each per process, made on first use and freed by FreeGIFExtensionRegistries.
TVsGIFExtensionRegistry& GetExtensionRegistry();
TVsGIFAppExtensionRegistry& GetAppExtensionRegistry();
void FreeGIFExtensionRegistries() noexcept;
