#include "Plugins/Torvel/uTorvelLibrary.h"

#include <iterator>

#include "foundation/VsFoundation.h"
#include "foundation/uVsModule.h"
#include "images/VsImages.h"
#include "localisation/RQWLocalisation.h"
#include "platform/vcl/Forms.h"

namespace {

struct TUnit {
    void (*Initialize)();
    void (*Finalize)();
};

// Lower layers first: each unit may use the ones before it.
const TUnit kUnits[] = {
    {vcl::InitializeVcl, vcl::FinalizeVcl},
    {InitializeModuleUnit, FinalizeModuleUnit},
    {InitializeFoundationLibrary, FinalizeFoundationLibrary},
    {InitializeLocalisationLibrary, FinalizeLocalisationLibrary},
    {InitializeImagesLibrary, FinalizeImagesLibrary},
};

}  // namespace

void InitializeTorvelLibrary() {
    size_t started = 0;
    try {
        for (; started < std::size(kUnits); ++started) kUnits[started].Initialize();
    } catch (...) {
        while (started > 0) kUnits[--started].Finalize();
        throw;
    }
}

void FinalizeTorvelLibrary() noexcept {
    for (size_t i = std::size(kUnits); i > 0; --i) {
        try {
            kUnits[i - 1].Finalize();
        } catch (...) {
            // Unloading goes on: a unit that cannot shut down cleanly must not keep the others alive.
        }
    }
}
