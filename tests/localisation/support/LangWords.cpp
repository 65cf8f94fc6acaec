/*
 * Rebuilds a manager's translation tables in two passes: languages first, then captions, because a
 * word is attached to the language object made in the first pass. Objects and input words are
 * matched by index.
 */
#include "tests/localisation/support/LangWords.h"

#include <set>

namespace langtest {

void FillTranslations(TRQWLangManager& aManager, const std::vector<TLangWords>& aLanguages) {
    TRQWTranslations& t = *aManager.Translations();
    // The manager's current language goes with the old data; it is chosen again below, before anyone asks.
    t.ClearData();
    std::set<int32_t> ids;
    std::vector<TRQWLanguage*> languages;
    for (const TLangWords& l : aLanguages) {
        // The last argument is true only while no language has been made yet, which marks the
        // first as the default.
        auto* language = new TRQWLanguage(t.Languages(), L"L" + std::to_wstring(l.Id), "S", "", l.Id, languages.empty());
        t.Languages()->AddLanguage(language);
        languages.push_back(language);
        for (const auto& [id, word] : l.Words) ids.insert(id);
    }
    // The set holds the union of ids, so an id shared by several languages gives one caption. Id 7
    // is named c7.
    for (int32_t id : ids) {
        std::string name = std::to_string(id);
        auto* caption = new TRQWCaption(t.Captions(), true, static_cast<uint32_t>(id), name.insert(0, 1, 'c'));
        for (size_t i = 0; i < aLanguages.size(); ++i)
            if (auto it = aLanguages[i].Words.find(id); it != aLanguages[i].Words.end())
                caption->AddWord(languages[i], it->second);
        t.Captions()->AddCaption(caption);
    }
    aManager.SetCurrentLanguage(languages.empty() ? nullptr : languages.front());
}

void SelectLanguage(TRQWLangManager& aManager, uint32_t aId) {
    aManager.SetCurrentLanguage(aManager.Translations()->Languages()->LanguageById(aId));
}

}  // namespace langtest
