#pragma once
// The hot loops of decoding, drawing and the conversion to 32-bit bitmaps, one row at a time. Each has
// a plain form and SIMD forms with the same results; the form without a suffix takes the best
// one the processor has.
#include <cstdint>

// Whether the processor has SSE2, and SSSE3 (byte shuffles); the hot loops of the PNG units choose
// their form by them.
bool HasSse2() noexcept;
bool HasSsse3() noexcept;

// Count straight 32-bit colours (blue, green, red, alpha in memory) from stored blue, green, red
// bytes and their alpha values. Reads exactly 3 x Count bytes of Bgr and Count of Alpha.
void PngBgrAlphaToBgra(const uint8_t* Bgr, const uint8_t* Alpha, uint32_t* Out, uint32_t Count);
void PngBgrAlphaToBgraPlain(const uint8_t* Bgr, const uint8_t* Alpha, uint32_t* Out, uint32_t Count);
void PngBgrAlphaToBgraSse2(const uint8_t* Bgr, const uint8_t* Alpha, uint32_t* Out, uint32_t Count);
void PngBgrAlphaToBgraSsse3(const uint8_t* Bgr, const uint8_t* Alpha, uint32_t* Out, uint32_t Count);

// Count target pixels (blue, green, red, fourth byte) under straight source colours with alpha a:
// each channel becomes ((255 - a) x target + a x source + 127) div 255 and the fourth byte
// 255 - ((255 - fourth byte) x (255 - a) + 127) div 255. Alpha 0 leaves the target as it was and
// alpha 255 copies the colour with a fourth byte of 255, so no pixel needs a road of its own.
void PngBlendRow(uint8_t* Target, const uint32_t* Source, uint32_t Count);
void PngBlendRowPlain(uint8_t* Target, const uint32_t* Source, uint32_t Count);
void PngBlendRowSse2(uint8_t* Target, const uint32_t* Source, uint32_t Count);

// Decoding 8-bit rows without gamma: Count RGBA pixels into stored blue, green, red bytes and
// their alpha values, and Count RGB pixels into stored blue, green, red bytes.
void PngSplitRgbaRow(const uint8_t* Rgba, uint8_t* Bgr, uint8_t* Alpha, uint32_t Count);
void PngSplitRgbaRowPlain(const uint8_t* Rgba, uint8_t* Bgr, uint8_t* Alpha, uint32_t Count);
void PngSplitRgbaRowSse2(const uint8_t* Rgba, uint8_t* Bgr, uint8_t* Alpha, uint32_t Count);
void PngSwapRgbRow(const uint8_t* Rgb, uint8_t* Bgr, uint32_t Count);
void PngSwapRgbRowPlain(const uint8_t* Rgb, uint8_t* Bgr, uint32_t Count);
void PngSwapRgbRowSsse3(const uint8_t* Rgb, uint8_t* Bgr, uint32_t Count);
