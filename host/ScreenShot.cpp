/*
 * Copies a window's rectangle from the screen into a 32-bit bitmap, encodes the pixels as a PNG in
 * memory and writes the result to disk. Because the source is the screen and not the window,
 * anything covering the window appears in the picture. The file is created only after copying and
 * encoding succeed, so a failure there leaves an existing picture untouched.
 */
#include "host/ScreenShot.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"

namespace kvhost {
namespace {

void PutBig32(std::vector<uint8_t>& aOut, uint32_t aValue) {
    for (int shift = 24; shift >= 0; shift -= 8) aOut.push_back(static_cast<uint8_t>(aValue >> shift));
}

// The length counts the data alone, while the checksum covers the kind and the data; IEND thus has
// length 0 but still a CRC over its four letters.
void PutChunk(std::vector<uint8_t>& aOut, const char* aKind, const std::vector<uint8_t>& aData) {
    PutBig32(aOut, static_cast<uint32_t>(aData.size()));
    const size_t start = aOut.size();
    aOut.insert(aOut.end(), aKind, aKind + 4);
    aOut.insert(aOut.end(), aData.begin(), aData.end());
    PutBig32(aOut, static_cast<uint32_t>(crc32(0, aOut.data() + start, static_cast<uInt>(aOut.size() - start))));
}

// Rows of BGRA pixels, top row first, as a PNG of RGB rows without filtering.
std::vector<uint8_t> EncodePng(int aWidth, int aHeight, const std::vector<uint8_t>& aBgra) {
    // Each row takes one filter byte plus three bytes per pixel: a 2 by 2 picture gives 2 * (1 +
    // 6) = 14 bytes.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(aHeight) * (1 + static_cast<size_t>(aWidth) * 3));
    for (int y = 0; y < aHeight; ++y) {
        raw.push_back(0);
        const uint8_t* row = aBgra.data() + static_cast<size_t>(y) * aWidth * 4;
        for (int x = 0; x < aWidth; ++x) raw.insert(raw.end(), {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]});
    }
    // Starts as the worst-case size; compress2 replaces it with the size used, to which the buffer
    // is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw rtl::Exception(L"The picture could not be compressed");
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    PutBig32(header, static_cast<uint32_t>(aWidth));
    PutBig32(header, static_cast<uint32_t>(aHeight));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filtering choice, no interlace
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace

void SaveWindowShot(HWND aWindow, const std::wstring& aPngFile) {
    RECT r;
    if (!GetWindowRect(aWindow, &r)) rtl::RaiseLastOSError(L"GetWindowRect");
    const int width = r.right - r.left, height = r.bottom - r.top;
    rtl::UniqueScreenDc screen(GetDC(nullptr));
    rtl::UniqueDc memory(CreateCompatibleDC(screen.Get()));
    BITMAPINFO info{};
    // The negative height puts the top row first, as EncodePng expects. At 32 bits per pixel rows
    // need no padding, so each is exactly width * 4 bytes.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    rtl::UniqueBitmap section(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bool copied = false;
    if (memory && section) {
        // Scoped to this block so that the bitmap is deselected before it is destroyed.
        rtl::ScopedSelect select(memory.Get(), section.Get());
        copied = BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), r.left, r.top, SRCCOPY) != FALSE;
    }
    if (!copied) throw rtl::Exception(L"The window could not be read from the screen");
    // These pixels belong to the bitmap section, which must outlive the copy made for EncodePng.
    const auto* pixels = static_cast<const uint8_t*>(bits);
    const std::vector<uint8_t> png = EncodePng(width, height, {pixels, pixels + static_cast<size_t>(width) * height * 4});
    rtl::UniqueFile file(CreateFileW(aPngFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.Get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr) ||
        written != png.size())
        rtl::RaiseLastOSError(aPngFile);
}

}  // namespace kvhost
