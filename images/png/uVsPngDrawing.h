#pragma once
// Drawing of PNG pictures (TVsPngImage::Draw and DrawUsingPixelInformation): what can be asked of
// the drawing apart from a canvas.
#include <windows.h>

#include <cstdint>

class TChunkIHDR;

// The size a Width x Height picture with the densities PPUnitX, PPUnitY (pixels per unit of the
// physical-pixel-dimensions chunk) is drawn at on a screen of ScreenPpmX x ScreenPpmY pixels per
// metre, each side truncated. Densities that give no size to draw (0, or a size beyond 32 bits)
// leave the picture's own size.
SIZE PngPhysicalSize(int32_t Width, int32_t Height, uint32_t PPUnitX, uint32_t PPUnitY, double ScreenPpmX,
                     double ScreenPpmY) noexcept;
// The header's pixel memory stretched into R of Dc, nearest pixel.
void PngDrawPlain(HDC Dc, const RECT& R, const TChunkIHDR& Header);
