#include "localisation/RQWLocalisation.h"

#include "localisation/uMadExceptRQW.h"
#include "localisation/uRQTimeStamp.h"
#include "localisation/uRQUxTheme.h"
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
