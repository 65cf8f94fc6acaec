#include "images/VsImages.h"

#include "images/gif/uVsGIFExtensions.h"
#include "images/gif/uVsGIFImage.h"
#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngGammaStore.h"
#include "images/png/uVsPngImage.h"
#include "platform/rtl/Units.h"
#include "platform/vcl/Picture.h"

namespace {

void RegisterPngFormat() {
    vcl::TPicture::RegisterFileFormat(L"PNG", L"Vs Portable Network Graphics", TVsPngImage::StaticClass());
}
void UnregisterPngFormat() { vcl::TPicture::UnregisterGraphicClass(TVsPngImage::StaticClass()); }
// The GIF extension registries are made on first use; shut-down frees them. The libraries loaded on
// first use (blending, the animation clock) are the plug-in's Finalize's to free, never the unload's.
void StartOnFirstUse() {}

// Stopped in reverse: the GIF extension registries are freed before the GIF class is unregistered.
constexpr rtl::TUnit kUnits[] = {
    {InitializePngChunkRegistry, FinalizePngChunkRegistry},
    {InitializePngSharedTables, FinalizePngSharedTables},
    {RegisterPngFormat, UnregisterPngFormat},
    {RegisterGIFImage, UnregisterGIFImage},
    {StartOnFirstUse, FreeGIFExtensionRegistries},
};

// Start-ups nest: only the last shut-down removes the registrations.
int initCount = 0;

}  // namespace

void InitializeImagesLibrary() {
    if (initCount == 0) rtl::StartUnits(kUnits);
    ++initCount;
}

void FinalizeImagesLibrary() noexcept {
    if (initCount == 0 || --initCount > 0) return;
    rtl::StopUnits(kUnits);
}
