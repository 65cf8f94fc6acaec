/*
 * Gives the PNG code one way to fail: a caller names an exception type and a wide text, RaiseError
 * builds the exception from the two and throws it. Nothing ties a type to its text, so each call
 * site has to pair them itself. EVsPngExceptionBase is only another name for rtl::Exception, so a
 * handler for it also catches errors from other units that derive from that class.
 * RaisePngOutOfResources packs one such pair into a function without arguments, which the drawing
 * code calls directly or hands on as a failure callback.
 */
#pragma once
// The PNG units' exception classes, one per kind of fault, each with its fixed message.
#include <string>
#include <string_view>

#include "platform/rtl/SysUtils.h"

// Each class derives directly from the platform's base exception and carries only its message.
using EVsPngExceptionBase = rtl::Exception;

// Several texts go with this type, the EPngUsageError ones, so a handler that must tell a second
// critical chunk from a missing palette entry has only the message to go by.
RTL_EXCEPTION_CLASS(EVsPngUsageError, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngCRCError, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngHeaderCorrupt, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngSizeTooLarge, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngCompressionUnknown, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngInterlaceUnknown, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngPaletteInvalid, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngImagePartsMissing, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngDecompressError, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngSignatureInvalid, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngUnexpectedEnd, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngHeaderNotFirst, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngCriticalChunkUnknown, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngImageDataMissing, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngNoHeader, EVsPngExceptionBase);
// Covers sizes as well as failed allocations: DrawBlended raises it when VsBitmap32Fits refuses
// the visible W x H, before it makes a bitmap or touches the canvas.
RTL_EXCEPTION_CLASS(EVsPngOutOfResources, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngCreateParamsInvalid, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngResourceLoadError, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngTransparencyNotAllowed, EVsPngExceptionBase);
RTL_EXCEPTION_CLASS(EVsPngResizeInvalid, EVsPngExceptionBase);

// The messages, as the users of these units have always seen them (wording kept as it is).
inline constexpr std::wstring_view EPngUsageErrorExistentCriticalText =
    L"The program tried to add a existent critical chunk to the current image which is not allowed.";
inline constexpr std::wstring_view EPngUsageErrorInvalidImageText =
    L"It's not allowed to add a new chunk because the current image is invalid.";
inline constexpr std::wstring_view EPngUsageErrorIncompatibleText = L"The chunks must be compatible to be assigned.";
inline constexpr std::wstring_view EPngUsageErrorNoPaletteEntryText = L"There is no such palette entry.";
inline constexpr std::wstring_view EPngCRCErrorText =
    L"This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of data (crc error)";
// Adjacent literals are joined with nothing between them, so the space that ends a piece is part
// of the sentence: without it this would read "mightbe corrupted".
inline constexpr std::wstring_view EPngHeaderCorruptText =
    L"The \"Portable Network Graphics\" image could not be loaded because one of its main piece of data (ihdr) might "
    L"be corrupted";
// The limit is spelled out in the text and not filled in from a constant, so a change to the
// accepted size has to be made here too.
inline constexpr std::wstring_view EPngSizeTooLargeText =
    L"This \"Portable Network Graphics\" image is not supported because either its width or height exceeds the "
    L"maximum size of 65535 pixels.";
inline constexpr std::wstring_view EPngCompressionUnknownText =
    L"This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which could not be "
    L"decoded.";
inline constexpr std::wstring_view EPngInterlaceUnknownText =
    L"This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be decoded.";
inline constexpr std::wstring_view EPngPaletteInvalidText =
    L"The \"Portable Network Graphics\" image contains an invalid palette.";
inline constexpr std::wstring_view EPngImagePartsMissingText =
    L"This \"Portable Network Graphics\" image is invalid because it has missing image parts.";
// Followed by the zlib description of the failing result (PngZlibDescription).
inline constexpr std::wstring_view EPngDecompressErrorText =
    L"Could not decompress the image because it contains invalid compressed data.\r\n Description: ";
inline constexpr std::wstring_view EPngSignatureInvalidText =
    L"The file being read is not a valid \"Portable Network Graphics\" image because it contains an invalid header. "
    L"This file may be corrupted, try obtaining it again";
inline constexpr std::wstring_view EPngUnexpectedEndText =
    L"This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected end of the file.";
inline constexpr std::wstring_view EPngHeaderNotFirstText =
    L"This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n"
    L"(IHDR chunk is not the first)";
inline constexpr std::wstring_view EPngCriticalChunkUnknownText =
    L"This \"Portable Network Graphics\" image contains an unknown critical part which could not be decoded.";
inline constexpr std::wstring_view EPngImageDataMissingText =
    L"This \"Portable Network Graphics\" image contains no data.";
inline constexpr std::wstring_view EPngNoHeaderText =
    L"This operation is not valid because the current image contains no valid header.";
// Names no cause, because one text serves them all: in the drawing code alone, a visible part too
// large for a bitmap, a failed section or device context, and a screen context that GetDC did not
// give.
inline constexpr std::wstring_view EPngOutOfResourcesText =
    L"Some operation could not be performed because the system is out of resources. Close some windows and try "
    L"again.";
inline constexpr std::wstring_view EPngCreateParamsInvalidText =
    L"The \"Portable Network Graphics\" could not be created because invalid image type parameters have being "
    L"provided.";
inline constexpr std::wstring_view EPngResourceLoadErrorText = L"The png image could not be loaded from the resource ID.";
inline constexpr std::wstring_view EPngTransparencyNotAllowedText =
    L"Setting bit transparency color is not allowed for png images containing alpha value for each pixel "
    L"(COLOR_RGBALPHA and COLOR_GRAYSCALEALPHA)";
inline constexpr std::wstring_view EPngResizeInvalidText = L"The new size provided for image resizing is invalid.";

// Every error of the PNG units is raised through here.
template <class E>
[[noreturn]] void RaiseError(std::wstring_view Text) {
    // Text only points at characters owned elsewhere. The std::wstring copies them before the
    // throw, so a caller may pass a temporary, such as the decompression text with a zlib
    // description appended, although unwinding destroys it. The copy goes by the view's length, so
    // no terminating null is needed. E occurs in no parameter and cannot be deduced: the caller
    // writes it out, as in RaiseError<EVsPngOutOfResources>.
    throw E(std::wstring(Text));
}

// The PNG units' one answer to memory they cannot have: a size beyond the picture library's limits,
// an allocation that failed, a bitmap or device context the system would not make.
[[noreturn]] inline void RaisePngOutOfResources() { RaiseError<EVsPngOutOfResources>(EPngOutOfResourcesText); }
