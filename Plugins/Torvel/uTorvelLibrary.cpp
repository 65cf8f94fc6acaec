#include "Plugins/Torvel/uTorvelLibrary.h"

#include <iterator>

#include "foundation/VsFoundation.h"
#include "foundation/uVsModule.h"
#include "images/VsImages.h"
#include "localisation/RQWLocalisation.h"
#include "platform/vcl/Forms.h"

namespace {

// Lower layers first: each unit may use the ones before it.
const TLibraryUnit kUnits[] = {
    {vcl::InitializeVcl, vcl::FinalizeVcl},
    {InitializeModuleUnit, FinalizeModuleUnit},
    {InitializeFoundationLibrary, FinalizeFoundationLibrary},
    {InitializeLocalisationLibrary, FinalizeLocalisationLibrary},
    {InitializeImagesLibrary, FinalizeImagesLibrary},
};

}  // namespace

void StartUnits(const TLibraryUnit* aUnits, size_t aCount) {
    size_t started = 0;
    try {
        for (; started < aCount; ++started) aUnits[started].Initialize();
    } catch (...) {
        while (started > 0) aUnits[--started].Finalize();
        throw;
    }
}

void StopUnits(const TLibraryUnit* aUnits, size_t aCount) noexcept {
    for (size_t i = aCount; i > 0; --i) {
        try {
            aUnits[i - 1].Finalize();
        } catch (...) {
            // Unloading goes on: a unit that cannot shut down cleanly must not keep the others alive.
        }
    }
}

void InitializeTorvelLibrary() { StartUnits(kUnits, std::size(kUnits)); }

void FinalizeTorvelLibrary() noexcept { StopUnits(kUnits, std::size(kUnits)); }
