#include "localisation/RQWLocalisation.h"

#include "localisation/uMadExceptRQW.h"

void InitializeLocalisationLibrary() { RegisterDefaultMadTexts(); }

void FinalizeLocalisationLibrary() noexcept { FreeDefaultMadTexts(); }
