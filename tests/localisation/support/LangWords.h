#pragma once
// Translations put straight into a manager, without a language file.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "localisation/language/RQWLangManager.h"

namespace langtest {

struct TLangWords {
    uint32_t Id;
    std::map<int32_t, std::wstring> Words;  // by caption id
};

// Replaces the manager's translations with these languages (the first is the default) and their words,
// then selects the first language (one notification).
void FillTranslations(TRQWLangManager& aManager, const std::vector<TLangWords>& aLanguages);
// Selects the language of that id (one notification).
void SelectLanguage(TRQWLangManager& aManager, uint32_t aId);

}  // namespace langtest
