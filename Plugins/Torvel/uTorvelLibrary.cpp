/*
 * Keeps the library's units in a single table that start-up and shut-down share, so a unit added
 * there takes part in both and the two orders cannot drift apart.
 */
#include "Plugins/Torvel/uTorvelLibrary.h"

#include "foundation/VsFoundation.h"
#include "foundation/uVsModule.h"
#include "images/VsImages.h"
#include "localisation/RQWLocalisation.h"
#include "platform/rtl/Units.h"
#include "platform/vcl/Forms.h"

namespace {

// Lower layers first: each unit may use the ones before it.
constexpr rtl::TUnit kUnits[] = {
    {vcl::InitializeVcl, vcl::FinalizeVcl},
    {InitializeModuleUnit, FinalizeModuleUnit},
    {InitializeFoundationLibrary, FinalizeFoundationLibrary},
    {InitializeLocalisationLibrary, FinalizeLocalisationLibrary},
    {InitializeImagesLibrary, FinalizeImagesLibrary},
};

}  // namespace

void InitializeTorvelLibrary() { rtl::StartUnits(kUnits); }

// Being noexcept, it ends the process if an exception ever leaves StopUnits.
void FinalizeTorvelLibrary() noexcept { rtl::StopUnits(kUnits); }
