#include "images/VsImages.h"

#include <exception>

#include "images/uVsPngChunks.h"
#include "images/uVsPngImage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Picture.h"

namespace {
int initCount = 0;
}

void InitializeImagesLibrary() {
    if (initCount > 0) {
        ++initCount;
        return;
    }
    try {
        InitializePngChunkRegistry();
        vcl::TPicture::RegisterFileFormat(L"PNG", L"Vs Portable Network Graphics", TVsPngImage::StaticClass());
    } catch (const std::exception& e) {
        vcl::TPicture::UnregisterGraphicClass(TVsPngImage::StaticClass());
        FinalizePngChunkRegistry();
        if (dynamic_cast<const rtl::Exception*>(&e)) throw;
        // The caller turns a failed start-up into a refused load; it expects one exception class.
        throw rtl::Exception(L"Image library start-up failed: " + rtl::ExceptionMessage(e));
    }
    initCount = 1;
}

void FinalizeImagesLibrary() noexcept {
    if (initCount == 0 || --initCount > 0) return;
    vcl::TPicture::UnregisterGraphicClass(TVsPngImage::StaticClass());
    FinalizePngChunkRegistry();
}
