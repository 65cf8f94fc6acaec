/*
 * Gives row access to bitmaps in two ways: the reader converts the bitmap itself and returns its
 * own scan lines, while the writer composes a bitmap file in one memory stream whose rows the
 * caller fills in place. The writer's first GetScanline allocates that stream, later calls compute
 * addresses in it, and UpdateBitmap loads it into the bitmap and frees it. Row pointers taken from
 * the writer are therefore invalid after UpdateBitmap.
 */
#include "images/gif/uVsGIFDIB.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Palette.h"

TVsDIBReader::TVsDIBReader(vcl::TBitmap& ABitmap, vcl::TPixelFormat APixelFormat) : TDIB(ABitmap, APixelFormat) {
    FBitmap.SetPixelFormat(APixelFormat);
}

void* TVsDIBReader::GetScanline(int Row) { return FBitmap.ScanLine(Row); }

TVsDIBWriter::TVsDIBWriter(vcl::TBitmap& ABitmap, vcl::TPixelFormat APixelFormat, int AWidth, int AHeight,
                           HPALETTE APalette)
    : TDIB(ABitmap, APixelFormat), FPalette(APalette), FHeight(AHeight), FWidth(AWidth) {
    if (APixelFormat != vcl::pf8bit && APixelFormat != vcl::pf24bit) RaiseGIFError(sUnsupportedPixelFormat);
    if (AWidth <= 0 || AHeight <= 0) RaiseGIFError(sInvalidImageDimensions);
}

void TVsDIBWriter::AllocateDIB() {
    const int bits = FPixelFormat == vcl::pf8bit ? 8 : 24;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD table[256];
    } info{};
    const size_t infoSize = sizeof(BITMAPINFOHEADER) + (bits == 8 ? sizeof(info.table) : 0);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = FWidth;
    info.header.biHeight = FHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bits);
    info.header.biCompression = BI_RGB;
    if (bits == 8) {
        const UINT n = rtl::PaletteColourTable(FPalette, info.table);
        info.header.biClrUsed = 256;
        info.header.biClrImportant = n;
    }
    // Rows are padded to whole 32-bit units: five pixels take (40 + 31) / 32 * 4 = 8 bytes at 8
    // bits and (120 + 31) / 32 * 4 = 16 at 24 bits. The 64-bit product keeps a very wide row from
    // overflowing.
    FStride = (int64_t(FWidth) * bits + 31) / 32 * 4;
    const int64_t offBits = int64_t(sizeof(BITMAPFILEHEADER) + infoSize);
    // Beyond what one picture may take no allocation is tried; every size that fits is a 32-bit one.
    if (!VsPictureFits(TVsSize(uint64_t(FWidth)) * uint64_t(FHeight),
                       TVsSize(uint64_t(FStride)) * uint64_t(FHeight) + uint64_t(offBits)))
        RaiseGIFOutOfMemory();
    const int64_t bitsSize = FStride * FHeight;
    info.header.biSizeImage = DWORD(bitsSize);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = DWORD(offBits);
    file.bfSize = DWORD(offBits + bitsSize);
    auto dib = std::make_unique<rtl::TMemoryStream>();
    GIFAllocate([&] { dib->SetSize(offBits + bitsSize); });  // zeroed
    auto* memory = static_cast<uint8_t*>(dib->Memory());
    std::memcpy(memory, &file, sizeof(file));
    std::memcpy(memory + sizeof(file), &info, infoSize);
    FBits = memory + offBits;
    FDIB = std::move(dib);
}

void* TVsDIBWriter::GetScanline(int Row) {
    if (!FDIB && !FUpdated) AllocateDIB();
    if (!FDIB) RaiseGIFError(sNoDIB);
    if (Row < 0 || Row >= FHeight) throw vcl::EInvalidGraphicOperation(std::wstring(sScanlineRange));
    // A positive biHeight means the rows lie bottom up: with FHeight 3, row 0 starts two strides
    // in and row 2 starts at FBits.
    return FBits + (int64_t(FHeight) - Row - 1) * FStride;
}

void TVsDIBWriter::UpdateBitmap() {
    if (!FDIB) return;
    // The writer ends here whether or not the bitmap takes the rows.
    const std::unique_ptr<rtl::TMemoryStream> dib = std::move(FDIB);
    FBits = nullptr;
    FUpdated = true;
    FBitmap.LoadFromStream(*dib);
}
