/*
 * Keeps the library's start-up and shut-down steps paired in one table, which both functions hand
 * to the unit runner, so each step is listed only once.
 */
#include "localisation/RQWLocalisation.h"

#include "localisation/language/uMadExceptRQW.h"
#include "localisation/drawing/uRQTimeStamp.h"
#include "localisation/drawing/uRQUxTheme.h"
#include "platform/rtl/Units.h"

namespace {

constexpr rtl::TUnit kUnits[] = {
    {RegisterDefaultMadTexts, FreeDefaultMadTexts},
    {InitializeTimeStampUnit, FinalizeTimeStampUnit},
    {uRQUxTheme::InitializeThemeUnit, uRQUxTheme::FinalizeThemeUnit},
};

}  // namespace

void InitializeLocalisationLibrary() { rtl::StartUnits(kUnits); }

void FinalizeLocalisationLibrary() noexcept { rtl::StopUnits(kUnits); }
