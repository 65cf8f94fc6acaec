#pragma once
// What every picture would otherwise build for itself, kept from library start to unload so that
// each is built once (without a start-up every picture builds its own): the gamma tables of the
// values pictures read, in a store of 32 values where a new value takes the place of the one
// built longest ago, so a value pushed out is built again; and the entries of the halftone
// palette, which ask for a device context.
#include <windows.h>

#include <cstdint>

#include "platform/rtl/Handles.h"

void InitializePngSharedTables();
void FinalizePngSharedTables() noexcept;

// The tables of gamma value G (image gamma x 100000, nonzero): entry i of Forward is
// 255 x (i / 255) ^ (1 / (G / 100000 x 2.2)) rounded to the nearest (halves to even), and Inverse
// maps each value back to the last i that gives it (the identity where no i does).
void PngGammaTables(uint32_t G, uint8_t* Forward, uint8_t* Inverse);
// A palette of the halftone palette's first Entries entries: the default palette of a palette
// layout before its palette chunk is read.
rtl::UniquePalette PngHalftonePalette(UINT Entries);
