#pragma once
// What every part of the GIF picture unit shares: its enumerations and file records, its exception
// class and texts, its settings and the small stream utilities.
#include <windows.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "images/uVsImageLimits.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

// The file records are read and written as they lie in memory.
static_assert(std::endian::native == std::endian::little);

enum TVsGIFVersion : uint8_t { gvUnknown, gv87a, gv89a };
enum TVsGIFSeverity : uint8_t { gsInfo, gsWarning, gsError };
// Values 4 to 7 of a file are kept as they are.
enum TVsGIFDisposalMethod : uint8_t { dmNone, dmNoDisposal, dmBackground, dmPrevious };

// The three characters written after "GIF"; nothing for gvUnknown.
std::string_view GIFVersionString(TVsGIFVersion Version) noexcept;

// Sender is whatever object found the problem: an element, a list, a colour map or a stream.
using TVsGIFWarningEvent =
    rtl::TMethod<void(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Message)>;

// A colour table entry, in file order.
struct TVsGIFColor {
    uint8_t Red, Green, Blue;
    friend bool operator==(const TVsGIFColor&, const TVsGIFColor&) = default;
};

#pragma pack(push, 1)
struct TVsLogicalScreenDescriptor {
    uint16_t ScreenWidth;
    uint16_t ScreenHeight;
    uint8_t PackedFields;  // 7 global table; 6-4 colour resolution; 3 sorted; 2-0 table size
    uint8_t BackgroundColorIndex;
    uint8_t AspectRatio;
};
struct TVsImageDescriptor {
    uint8_t Separator;
    uint16_t Left;
    uint16_t Top;
    uint16_t Width;
    uint16_t Height;
    uint8_t PackedFields;  // 7 local table; 6 interlaced; 5 sorted; 4-3 reserved; 2-0 table size
};
#pragma pack(pop)
static_assert(sizeof(TVsLogicalScreenDescriptor) == 7 && sizeof(TVsImageDescriptor) == 10);

inline constexpr uint8_t GIFExtensionIntroducer = 0x21;  // '!'
inline constexpr uint8_t GIFImageSeparator = 0x2C;       // ','
inline constexpr uint8_t GIFTrailer = 0x3B;              // ';'

// Settings of the unit; nothing changes them at run time.
inline constexpr int GIFDecoderBufferSize = 4096;
inline constexpr vcl::TColor GIFTransparentPlaceholderColor = 0;
// A platform bitmap for more pixels than this is switched to 1 bit per pixel before it is sized,
// so that its first, throw-away pixels cost little.
inline constexpr int64_t GIFLargeBitmapThreshold = 500000;
// Frames rendered as soon as they are loaded, and loading progress that asks for redrawing.
inline constexpr bool GIFRenderWhileLoading = false;

// Derived from the platform's invalid-graphic error, so callers of the picture system catch it as such.
class EVsGIFException : public vcl::EInvalidGraphic {
public:
    using vcl::EInvalidGraphic::EInvalidGraphic;
};
// The GIF units' one answer to memory they cannot have: a size beyond the picture library's limits
// (uVsImageLimits.h) or beyond what a load may take, or an allocation that failed.
class EVsGIFOutOfMemory : public EVsGIFException {
public:
    using EVsGIFException::EVsGIFException;
};

// The unit's texts, as its users have always seen them.
inline constexpr std::wstring_view sColorTableOverflow = L"Color table overflow";
inline constexpr std::wstring_view sInvalidColorIndex = L"Invalid color index";
inline constexpr std::wstring_view sColorTableEmpty = L"Color table is empty";
inline constexpr std::wstring_view sPrematureEndOfData = L"Premature end of data";
inline constexpr std::wstring_view sCannotSaveEmptyGIF = L"Cannot save empty GIF";
inline constexpr std::wstring_view sInvalidGIFSignature = L"Invalid GIF signature";
inline constexpr std::wstring_view sInvalidStreamOperation = L"Invalid stream operation";
inline constexpr std::wstring_view sDecoderUnderrun = L"Decoder bit buffer under-run";
inline constexpr std::wstring_view sInvalidGIFData = L"Invalid GIF data";
inline constexpr std::wstring_view sCircularTableEntry = L"Circular decoder table entry";
inline constexpr std::wstring_view sColorNotInColorTable = L"Color not in color table";
inline constexpr std::wstring_view sImageDataExceedsSize = L"Image data exceeds image size";
inline constexpr std::wstring_view sInvalidImageSize = L"Invalid image size";
inline constexpr std::wstring_view sImageEmpty = L"Image is empty";
inline constexpr std::wstring_view sInvalidPixelCoordinates = L"Invalid pixel coordinates";
inline constexpr std::wstring_view sUnknownExtensionType = L"Unknown extension type";
inline constexpr std::wstring_view sImageExceedsScreen = L"Image exceeds Logical Screen size";
inline constexpr std::wstring_view sInvalidExtensionIntroducer = L"Invalid extension introducer";
inline constexpr std::wstring_view sExtensionLabelMismatch =
    L"Internal error: Extension Instance does not match Extension Label";
inline constexpr std::wstring_view sUnsupportedAppBlockSize = L"Unsupported Application Extension block size";
inline constexpr std::wstring_view sMultipleGCE = L"Frame contains multiple Graphic Control Extension blocks";
inline constexpr std::wstring_view sColorMapExpanded = L"Invalid color index - color map expanded";
inline constexpr std::wstring_view sUnknownBlockType = L"Unknown GIF block type";
inline constexpr std::wstring_view sInvalidTrailer = L"Invalid Image trailer";
inline constexpr std::wstring_view sOutOfSystemResources = L"Out of system resources";
inline constexpr std::wstring_view sNoColorTable = L"No global or local color table defined";
inline constexpr std::wstring_view sUnsupportedClass = L"Object type not supported for operation";
inline constexpr std::wstring_view sInvalidBitsPerPixel = L"Invalid Bits Per Pixel value";
inline constexpr std::wstring_view sUnsupportedClipboardFormat = L"Unsupported clipboard format";
inline constexpr std::wstring_view sInvalidPalette = L"Missing, invalid or empty palette";
inline constexpr std::wstring_view sUnsupportedPixelFormat = L"Unsupported PixelFormat";
inline constexpr std::wstring_view sInvalidImageDimensions = L"Invalid image dimensions";
inline constexpr std::wstring_view sNoDIB = L"Image has no DIB";
inline constexpr std::wstring_view sScanlineRange = L"Scan line index out of range";
inline constexpr std::wstring_view sOutOfMemory = L"Not enough memory to hold the GIF picture";

[[noreturn]] void RaiseGIFError(std::wstring_view Message);
[[noreturn]] void RaiseGIFOutOfMemory();
// Allocate() with the allocator's failure raised as EVsGIFOutOfMemory.
template <class Allocate>
decltype(auto) GIFAllocate(Allocate&& allocate) {
    return VsAllocate(std::forward<Allocate>(allocate), [] { RaiseGIFOutOfMemory(); });
}

// Exactly Count bytes, or "Premature end of data".
void ReadCheck(rtl::TStream& Stream, void* Buffer, int32_t Count);
void WriteByte(rtl::TStream& Stream, uint8_t Value);
// One byte; "Premature end of data" at the end of the stream.
uint8_t ReadByte(rtl::TStream& Stream);
// One byte, or -1 at the end of the stream.
int ReadByteOrEnd(rtl::TStream& Stream);
// Part of Whole in per cent, rounded and kept within 0 to 100 (0 for nothing to do).
uint8_t GIFPercent(int64_t Part, int64_t Whole) noexcept;
// Bytes between the position and the end of the stream (never below 0).
int64_t BytesLeft(rtl::TStream& Stream);

// Skips data sub-blocks up to and including their terminator; a length past the end of the
// stream leaves it at its end.
void SkipSubBlocks(rtl::TStream& Stream);

// The lines joined by CR LF, in the system's 8-bit code page, as data sub-blocks and a terminator.
void WriteStringBlocks(rtl::TStream& Stream, const rtl::TStringList& Strings);
// Reads data sub-blocks up to a terminator into the list's text. False when the stream ended
// before the terminator; the text then holds the sub-blocks that were complete.
bool ReadStringBlocks(rtl::TStream& Stream, rtl::TStringList& Strings);

// The platform's out-of-resources error with the system's text for the last error code.
[[noreturn]] void RaiseOutOfResources();
// Around graphics-device calls: a null handle raises the out-of-resources error.
template <class H>
H GIFCheck(H Handle) {
    if (!Handle) RaiseOutOfResources();
    return Handle;
}
