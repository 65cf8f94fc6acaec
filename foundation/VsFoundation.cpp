/*
 * Starts and stops the foundation's three units from one shared table, so both directions use the
 * same list.
 */
#include "foundation/VsFoundation.h"

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsSystemInfo.h"
#include "foundation/uVsWindows.h"
#include "platform/rtl/Units.h"

namespace {

// The application information stands last because it builds on the system information.
constexpr rtl::TUnit kUnits[] = {
    {InitializeWindowsUnit, FinalizeWindowsUnit},
    {InitializeSystemInfoUnit, FinalizeSystemInfoUnit},
    {InitializeApplicationInfoUnit, FinalizeApplicationInfoUnit},
};

}  // namespace

void InitializeFoundationLibrary() { rtl::StartUnits(kUnits); }

void FinalizeFoundationLibrary() noexcept { rtl::StopUnits(kUnits); }
