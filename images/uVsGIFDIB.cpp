/*
 * Gives access to a bitmap's rows for reading, and builds a new bitmap for writing through a
 * bottom-up DIB in global memory. The writer allocates that memory at the first row request;
 * UpdateBitmap then wraps headers and rows as a BMP file in a stream, which the bitmap loads. Rows
 * must be written before that call, as it frees the memory and later row requests raise an error.
 */
#include "images/uVsGIFDIB.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Classes.h"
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

TVsDIBWriter::~TVsDIBWriter() {
    // A non-null FBits means the block is still locked, which is no longer so after UpdateBitmap.
    if (FBits) GlobalUnlock(FDIBBits.Get());
}

void TVsDIBWriter::AllocateDIB() {
    const int bits = FPixelFormat == vcl::pf8bit ? 8 : 24;
    FDIBInfo.assign(sizeof(BITMAPINFOHEADER) + (bits == 8 ? 256 * sizeof(RGBQUAD) : 0), 0);
    auto& header = *reinterpret_cast<BITMAPINFOHEADER*>(FDIBInfo.data());
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = FWidth;
    header.biHeight = FHeight;
    header.biPlanes = 1;
    header.biBitCount = WORD(bits);
    header.biCompression = BI_RGB;
    if (bits == 8) {
        auto* table = reinterpret_cast<RGBQUAD*>(FDIBInfo.data() + sizeof(BITMAPINFOHEADER));
        const UINT n = rtl::PaletteColourTable(FPalette, table);
        header.biClrUsed = 256;
        header.biClrImportant = n;
    }
    // Rows are padded to 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16 for 15 bytes
    // of pixels.
    FStride = (int64_t(FWidth) * bits + 31) / 32 * 4;
    FDIBBitsSize = FStride * FHeight;
    // The size a stream and a bitmap can take in one piece; beyond it no allocation is tried.
    if (FDIBBitsSize + int64_t(FDIBInfo.size()) + 14 > INT32_MAX) throw rtl::EOutOfMemory(std::wstring(sDIBMemory));
    FDIBBits.Reset(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(FDIBBitsSize)));
    FBits = FDIBBits ? static_cast<uint8_t*>(GlobalLock(FDIBBits.Get())) : nullptr;
    if (!FBits) {
        FDIBBits.Reset();
        throw rtl::EOutOfMemory(std::wstring(sDIBMemory));
    }
    header.biSizeImage = DWORD(FDIBBitsSize);
}

void* TVsDIBWriter::GetScanline(int Row) {
    // FUpdated keeps a request after the update from allocating a fresh, blank DIB.
    if (!FBits && !FUpdated) AllocateDIB();
    if (!FBits) RaiseGIFError(sNoDIB);
    if (Row < 0 || Row >= FHeight) throw vcl::EInvalidGraphicOperation(std::wstring(sScanlineRange));
    GdiFlush();
    // The last image row comes first in memory, so with height 10 row 0 starts at 9 x FStride.
    return FBits + (int64_t(FHeight) - Row - 1) * FStride;
}

void TVsDIBWriter::UpdateBitmap() {
    if (!FBits) return;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = DWORD(sizeof(BITMAPFILEHEADER) + FDIBInfo.size());
    file.bfSize = DWORD(file.bfOffBits + FDIBBitsSize);
    {
        rtl::TMemoryStream stream;
        stream.WriteBuffer(&file, sizeof(file));
        stream.WriteBuffer(FDIBInfo.data(), int32_t(FDIBInfo.size()));
        stream.WriteBuffer(FBits, int32_t(FDIBBitsSize));
        // The rows are in the stream; the memory goes before the bitmap makes its own copy.
        GlobalUnlock(FDIBBits.Get());
        // Cleared before the load, so that the destructor does not unlock again if loading throws.
        FBits = nullptr;
        FDIBBits.Reset();
        FUpdated = true;
        // Writing left the position at the end, and the load has to start at the file header.
        stream.SetPosition(0);
        FBitmap.LoadFromStream(stream);
    }
}
