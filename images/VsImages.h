#pragma once
// Start-up and shut-down of the image units: the chunk-class registry, the shared gamma tables and
// the picture classes' registration with the picture system.

// Registers the chunk classes, "PNG" as "Vs Portable Network Graphics" and "GIF" (with its
// clipboard format) as "Vs GIF Image"; nested calls count.
void InitializeImagesLibrary();
// Undoes the registration when the last start-up is ended; safe without a start-up.
void FinalizeImagesLibrary() noexcept;
