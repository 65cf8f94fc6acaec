#include "localisation/language/RQWLangData.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/StringList.h"

#include <windows.h>

#include <cstring>
#include <iterator>

namespace {

const char kSignature[] = "RQMLF";
constexpr int32_t kVersion256 = 256;
constexpr int32_t kVersion512 = 512;
constexpr int32_t kVersion768 = 768;

struct TLangTag {
    uint32_t id;
    const char* tag;
};

// Older files carry no tags; they are taken from here by id, first row first.
const TLangTag kLangTags[] = {
    {1026, "bg_BG"},  {1027, "ca_ES"},  {1029, "cs_CZ"},  {1030, "da_DK"},  {1032, "el_GR"},  {1035, "fi_FI"},
    {1045, "pl_PL"},  {1048, "ro_RO"},  {1049, "ru_RU"},  {1050, "hr_HR"},  {3098, "sr_CS"},  {2074, "sr_RS"},
    {1051, "sk_SK"},  {1052, "sq_AL"},  {1055, "tr_TR"},  {1057, "id_ID"},  {1058, "uk_UA"},  {1059, "be_BY"},
    {1060, "sl_SI"},  {1061, "et_EE"},  {1062, "lv_LV"},  {1063, "lt_LT"},  {1069, "eu_ES"},  {1078, "af_AF"},
    {1080, "fo_FO"},  {1038, "hu_HU"},  {1039, "is_IS"},  {2052, "zh_CN"},  {1031, "de_DE"},  {2055, "de_CH"},
    {3079, "de_AT"},  {4103, "de_LU"},  {5127, "de_LI"},  {1033, "en_US"},  {2057, "en_GB"},  {3081, "en_AU"},
    {4105, "en_CA"},  {5129, "en_NZ"},  {6153, "en_IE"},  {7177, "en_ZA"},  {8201, "en_JM"},  {9225, "en_CB"},
    {10249, "en_BZ"}, {11273, "en_TT"}, {1034, "es_ES"},  {2058, "es_MX"},  {3082, "es_ES"},  {4106, "es_GT"},
    {5130, "es_CR"},  {6154, "es_PA"},  {7178, "es_DO"},  {8202, "es_VE"},  {9226, "es_CO"},  {10250, "es_PE"},
    {11274, "es_AR"}, {12298, "es_EC"}, {13322, "es_CL"}, {14346, "es_UY"}, {15370, "es_PY"}, {16394, "es_BO"},
    {17418, "es_SV"}, {18442, "es_HN"}, {19466, "es_NI"}, {20490, "es_PR"}, {1036, "fr_FR"},  {2060, "fr_BE"},
    {3084, "fr_CA"},  {4108, "fr_CH"},  {5132, "fr_LU"},  {1040, "it_IT"},  {2064, "it_CH"},  {1043, "nl_NL"},
    {2067, "nl_BE"},  {1044, "nb_NO"},  {2068, "no_NO"},  {1046, "pt_BR"},  {2070, "pt_PT"},  {1053, "sv_SE"},
    {2077, "sv_FI"},
};
static_assert(std::size(kLangTags) == 79);

std::string TagOfId(uint32_t aId) {
    for (const auto& row : kLangTags)
        if (row.id == aId) return row.tag;
    return {};
}

int CompareAnsiText(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) - CSTR_EQUAL;
}

std::wstring UpperCaseUser(const std::wstring& aText) {
    if (aText.empty()) return {};
    std::wstring out(aText.size(), L'\0');
    int n = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, aText.data(), static_cast<int>(aText.size()),
                         out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

[[noreturn]] void RaiseReadError() { throw ERQWLangData(L"Error reading file!"); }

}  // namespace

// ---- TRQWLanguage

TRQWLanguage::TRQWLanguage(TRQWLanguages* aLanguages, std::wstring aName, std::string aSymbol, std::string aTag,
                           uint32_t aId, bool aDefault)
    : theLanguages(aLanguages),
      theCaptions(aLanguages && aLanguages->Translations() ? aLanguages->Translations()->Captions()
                  : aLanguages                             ? aLanguages->Captions()
                                                           : nullptr),
      theName(std::move(aName)),
      theId(aId),
      theSymbol(std::move(aSymbol)),
      theTag(std::move(aTag)) {
    SetDefault(aDefault);
}

TRQWLanguage::~TRQWLanguage() {
    if (!theCaptions) return;
    for (TRQWCaption* caption : *theCaptions)
        for (int i = caption->Count() - 1; i >= 0; --i)
            if (caption->GetItem(i)->Lang() == this) caption->DeleteWord(i);
}

void TRQWLanguage::SetDefault(bool aDefault) {
    theDefault = aDefault;
    if (!aDefault || !theLanguages) return;
    for (TRQWLanguage* other : *theLanguages)
        if (other != this) other->theDefault = false;
}

// ---- TRQWLanguages

TRQWLanguages::TRQWLanguages(TRQWTranslations* aTranslations, bool aFreeOnDestroy)
    : theTranslations(aTranslations),
      theCaptions(aTranslations ? aTranslations->Captions() : nullptr),
      theFreeOnDestroy(aFreeOnDestroy) {}

TRQWLanguages::~TRQWLanguages() { Clear(theFreeOnDestroy); }

void TRQWLanguages::Clear(bool aFree) {
    if (aFree)
        for (TRQWLanguage* language : items_) delete language;
    items_.clear();
}

void TRQWLanguages::AddLanguage(TRQWLanguage* Language) {
    Append(Language);
    if (Count() == 1 && Language) Language->SetDefault(true);
}

void TRQWLanguages::DeleteLanguage(int i) {
    TRQWLanguage* language = GetItem(i);
    delete language;
    RemoveAt(i);
}

TRQWLanguage* TRQWLanguages::LanguageById(uint32_t LangId) const {
    for (TRQWLanguage* language : items_)
        if (language && language->Id() == LangId) return language;
    return nullptr;
}

TRQWLanguage* TRQWLanguages::LanguageByTag(const std::string& aTag) const {
    for (TRQWLanguage* language : items_)
        if (language && language->Tag() == aTag) return language;
    return nullptr;
}

TRQWLanguage* TRQWLanguages::GetDefault() const {
    for (TRQWLanguage* language : items_)
        if (language && language->Default()) return language;
    return nullptr;
}

void TRQWLanguages::SetDefault(TRQWLanguage* aLanguage) {
    if (aLanguage) aLanguage->SetDefault(true);
}

// ---- TRQWCaption

TRQWCaption::TRQWCaption(TRQWCaptions* aCaptions, bool aFreeOnDestroy, uint32_t aId, std::string aName)
    : theCaptions(aCaptions),
      theLanguages(aCaptions && aCaptions->Translations() ? aCaptions->Translations()->Languages() : nullptr),
      theId(aId),
      theName(std::move(aName)),
      theFreeOnDestroy(aFreeOnDestroy) {}

TRQWCaption::~TRQWCaption() { Clear(theFreeOnDestroy); }

void TRQWCaption::Clear(bool aFree) {
    if (aFree)
        for (TRQWWord* word : items_) delete word;
    items_.clear();
}

// Only a caption that its list holds may re-key the list's maps; a detached one would break another's keys.
bool TRQWCaption::InList() const {
    if (!theCaptions) return false;
    int index = theCaptions->IndexById(theId);
    return index >= 0 && theCaptions->GetItem(index) == this;
}

void TRQWCaption::SetId(uint32_t aId) {
    if (aId == theId) return;
    if (theCaptions && theCaptions->IndexById(aId) >= 0) throw ERQWError(L"Caption identifier already exists!");
    if (InList()) {
        auto& map = theCaptions->theIdMap;
        auto old = map.find(theId);
        int index = old->second;
        map.erase(old);
        map.emplace(aId, index);
    }
    theId = aId;
}

void TRQWCaption::SetName(const std::string& aName) {
    if (aName == theName) return;
    if (theCaptions && theCaptions->IndexByName(aName) >= 0) throw ERQWError(L"Caption name already exists!");
    if (InList()) {
        auto& map = theCaptions->theNameMap;
        if (!theName.empty()) map.erase(theName);
        if (!aName.empty()) map.emplace(aName, theCaptions->IndexById(theId));
    }
    theName = aName;
}

void TRQWCaption::AddWord(TRQWLanguage* aLang, const std::wstring& aWord) {
    if (TRQWWord* word = WordByLang(aLang)) {
        word->SetWord(aWord);
        return;
    }
    auto word = std::make_unique<TRQWWord>(aLang, aWord);
    Append(word.get());
    word.release();
}

void TRQWCaption::DeleteWord(int aIndex) {
    TRQWWord* word = GetItem(aIndex);
    RemoveAt(aIndex);
    delete word;
}

TRQWWord* TRQWCaption::WordByLang(const TRQWLanguage* Lang) const {
    for (TRQWWord* word : items_)
        if (word->Lang() == Lang) return word;
    return nullptr;
}

std::wstring TRQWCaption::GetItemByLang(const TRQWLanguage* aLang) const {
    const TRQWWord* word = WordByLang(aLang);
    return word ? word->Word() : std::wstring();
}

void TRQWCaption::PutItemByLang(TRQWLanguage* aLang, const std::wstring& aWord) { AddWord(aLang, aWord); }

std::wstring TRQWCaption::GetItemByLangId(uint32_t aLangId) const {
    for (const TRQWWord* word : items_)
        if (word->Lang() && word->Lang()->Id() == aLangId) return word->Word();
    return {};
}

void TRQWCaption::PutItemByLangId(uint32_t aLangId, const std::wstring& aWord) {
    for (TRQWWord* word : items_)
        if (word->Lang() && word->Lang()->Id() == aLangId) {
            word->SetWord(aWord);
            return;
        }
    auto word = std::make_unique<TRQWWord>(theLanguages ? theLanguages->LanguageById(aLangId) : nullptr, aWord);
    Append(word.get());
    word.release();
}

// ---- TRQWCaptions

TRQWCaptions::TRQWCaptions(TRQWTranslations* aTranslations, bool aFreeOnDestroy)
    : theTranslations(aTranslations), theFreeOnDestroy(aFreeOnDestroy) {}

TRQWCaptions::~TRQWCaptions() { Clear(theFreeOnDestroy); }

void TRQWCaptions::Clear(bool aFree) {
    theNameMap.clear();
    theIdMap.clear();
    if (aFree)
        for (TRQWCaption* caption : items_) delete caption;
    items_.clear();
}

int TRQWCaptions::AddCaption(TRQWCaption* aCaption) {
    // Checked up front so that a refused caption is neither listed nor half-keyed.
    if (theIdMap.count(aCaption->Id()) || (!aCaption->Name().empty() && theNameMap.count(aCaption->Name())))
        throw rtl::EListError(L"Duplicates not allowed");
    int index = Append(aCaption);
    if (!aCaption->Name().empty()) theNameMap.emplace(aCaption->Name(), index);
    theIdMap.emplace(aCaption->Id(), index);
    return index;
}

void TRQWCaptions::DeleteCaption(int aIndex) {
    TRQWCaption* caption = GetItem(aIndex);
    RemoveAt(aIndex);
    delete caption;
    // Later captions moved down one place; their keys must follow.
    RebuildMaps();
}

void TRQWCaptions::RebuildMaps() {
    theNameMap.clear();
    theIdMap.clear();
    for (int i = 0; i < Count(); ++i) {
        const TRQWCaption* caption = GetItem(i);
        if (!caption->Name().empty()) theNameMap.emplace(caption->Name(), i);
        theIdMap.emplace(caption->Id(), i);
    }
}

int TRQWCaptions::IndexById(uint32_t aId) const {
    auto it = theIdMap.find(aId);
    return it == theIdMap.end() ? -1 : it->second;
}

int TRQWCaptions::IndexByName(const std::string& aName) const {
    auto it = theNameMap.find(aName);
    return it == theNameMap.end() ? -1 : it->second;
}

std::wstring TRQWCaptions::GetCaption(const TRQWLanguage* aLang, uint32_t aId) const {
    int index = IndexById(aId);
    return aLang && index >= 0 ? GetItem(index)->GetItemByLang(aLang) : std::wstring();
}

std::wstring TRQWCaptions::GetCaption(const TRQWLanguage* aLang, const std::string& aName) const {
    int index = IndexByName(aName);
    return aLang && index >= 0 ? GetItem(index)->GetItemByLang(aLang) : std::wstring();
}

TRQWCaption* TRQWCaptions::FindByLangId(uint32_t aLangId, const std::wstring& aWord, bool aCaseSensitive) const {
    const std::wstring wanted = aCaseSensitive ? aWord : UpperCaseUser(aWord);
    for (TRQWCaption* caption : items_) {
        std::wstring text = caption->GetItemByLangId(aLangId);
        if ((aCaseSensitive ? text : UpperCaseUser(text)) == wanted) return caption;
    }
    return nullptr;
}

template <typename Compare>
void TRQWCaptions::QuickSort(int aLow, int aHigh, const Compare& aCompare) {
    do {
        int i = aLow;
        int j = aHigh;
        const TRQWCaption* pivot = items_[(static_cast<unsigned>(aLow) + static_cast<unsigned>(aHigh)) >> 1];
        do {
            while (aCompare(items_[i], pivot) < 0) ++i;
            while (aCompare(items_[j], pivot) > 0) --j;
            if (i <= j) {
                if (i != j) Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (aLow < j) QuickSort(aLow, j, aCompare);
        aLow = i;
    } while (aLow < aHigh);
}

void TRQWCaptions::SortById(bool aAscending) {
    if (Count() > 1)
        QuickSort(0, Count() - 1, [aAscending](const TRQWCaption* a, const TRQWCaption* b) {
            int c = a->Id() < b->Id() ? -1 : a->Id() > b->Id() ? 1 : 0;
            return aAscending ? c : -c;
        });
    RebuildMaps();
}

void TRQWCaptions::SortByName(bool aAscending) {
    if (Count() > 1)
        QuickSort(0, Count() - 1, [aAscending](const TRQWCaption* a, const TRQWCaption* b) {
            int c = CompareAnsiText(a->Name(), b->Name());
            return aAscending ? c : -c;
        });
    RebuildMaps();
}

void TRQWCaptions::SortByLang(const TRQWLanguage* aLanguage, bool aAscending) {
    if (Count() > 1)
        QuickSort(0, Count() - 1, [aLanguage, aAscending](const TRQWCaption* a, const TRQWCaption* b) {
            int c = rtl::CompareText(a->GetItemByLang(aLanguage), b->GetItemByLang(aLanguage));
            return aAscending ? c : -c;
        });
    RebuildMaps();
}

uint32_t TRQWCaptions::GenNextId() const {
    if (items_.empty()) return 1;
    uint32_t largest = 0;
    for (const TRQWCaption* caption : items_)
        if (caption->Id() > largest) largest = caption->Id();
    return largest + 1;
}

// ---- TRQWTranslations

TRQWTranslations::TRQWTranslations() {
    theCaptions = std::make_unique<TRQWCaptions>(this, true);
    theLanguages = std::make_unique<TRQWLanguages>(this, true);
}

TRQWTranslations::~TRQWTranslations() {
    ClearData();
    theLanguages.reset();
    theCaptions.reset();
}

void TRQWTranslations::ClearData() {
    if (theCaptions) theCaptions->Clear(true);
    if (theLanguages) theLanguages->Clear(true);
}

int32_t TRQWTranslations::FindNumeral(const std::string& aCaptionName, int32_t aNumber) const {
    const std::string number = std::to_string(aNumber);
    int index = theCaptions->IndexByName(aCaptionName + number);
    for (std::string s = number; index < 0 && !s.empty(); s.erase(0, 1))
        index = theCaptions->IndexByName(aCaptionName + "X" + s);
    if (index < 0) index = theCaptions->IndexByName(aCaptionName);
    return index < 0 ? -1 : static_cast<int32_t>(theCaptions->GetItem(index)->Id());
}

bool TRQWTranslations::WriteConsts(const std::wstring& aFileName) const {
    try {
        const std::wstring fileName = rtl::ExtractFileName(aFileName);
        const std::wstring unitName = fileName.substr(0, fileName.size() - rtl::ExtractFileExt(fileName).size());
        rtl::TStringList lines;
        lines.Add(L"unit " + unitName + L";");
        lines.Add(L"// RQW CONST FILE");
        lines.Add(L"// GENERATED AUTOMATICALLY! DO NOT MODIFY!");
        lines.Add(L"interface");
        lines.Add(L"const");
        for (const TRQWCaption* caption : *theCaptions)
            if (!caption->Name().empty())
                lines.Add(L"  " + rtl::AnsiToWide(caption->Name()) + L" = " +
                          std::to_wstring(static_cast<int32_t>(caption->Id())) + L";");
        lines.Add(L"implementation");
        lines.Add(L"end.");
        lines.SaveToFile(aFileName, rtl::TStringEncoding::seAnsi);
        return true;
    } catch (...) {
        return false;
    }
}

bool TRQWTranslations::WriteLangData(const std::wstring& aFileName) const {
    try {
        TRQWLangFileWriter writer(aFileName);
        writer.WriteString(kSignature);
        writer.WriteInteger(kVersion768);
        writer.WriteInteger(theLanguages->Count());
        for (const TRQWLanguage* language : *theLanguages) {
            writer.WriteWideString(language->Name());
            writer.WriteString(language->Symbol());
            writer.WriteString(language->Tag());
            writer.WriteInteger(static_cast<int32_t>(language->Id()));
            writer.WriteBoolean(language->Default());
        }
        writer.WriteInteger(theCaptions->Count());
        for (const TRQWCaption* caption : *theCaptions) {
            writer.WriteInteger(static_cast<int32_t>(caption->Id()));
            writer.WriteString(caption->Name());
            for (const TRQWLanguage* language : *theLanguages) writer.WriteWideString(caption->GetItemByLang(language));
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool TRQWTranslations::ReadLangData(const std::wstring& aFileName) {
    std::unique_ptr<TRQWCaptions> oldCaptions = std::move(theCaptions);
    std::unique_ptr<TRQWLanguages> oldLanguages = std::move(theLanguages);
    try {
        theCaptions = std::make_unique<TRQWCaptions>(this, true);
        theLanguages = std::make_unique<TRQWLanguages>(this, true);
        TRQWLangFileReader reader(aFileName);
        ReadContent(reader);
    } catch (...) {
        ClearData();
        theLanguages.reset();
        theCaptions.reset();
        theCaptions = std::move(oldCaptions);
        theLanguages = std::move(oldLanguages);
        return false;
    }
    // Captions go first, so that freeing the languages finds no words left to remove.
    oldCaptions->Clear(true);
    oldLanguages->Clear(true);
    oldLanguages.reset();
    oldCaptions.reset();
    return true;
}

void TRQWTranslations::ReadContent(TRQWLangFileReader& aReader) {
    if (aReader.ReadString() != kSignature) throw ERQWLangData(L"");
    theVersion = aReader.ReadInteger();
    if (theVersion != kVersion256 && theVersion != kVersion512 && theVersion != kVersion768) throw ERQWLangData(L"");
    const bool ansiTexts = theVersion == kVersion256;
    const bool tagged = theVersion == kVersion768;

    // Smallest records: empty strings, then id and default flag.
    const int32_t languageCount = aReader.ReadInteger();
    aReader.CheckCount(languageCount, (tagged ? 12 : 8) + 4 + 1);
    for (int32_t i = 0; i < languageCount; ++i) {
        std::wstring name = ansiTexts ? rtl::AnsiToWide(aReader.ReadString()) : aReader.ReadWideString();
        std::string symbol = aReader.ReadString();
        std::string tag = tagged ? aReader.ReadString() : std::string();
        auto id = static_cast<uint32_t>(aReader.ReadInteger());
        bool isDefault = aReader.ReadBoolean();
        if (!tagged) tag = TagOfId(id);
        auto language = std::make_unique<TRQWLanguage>(theLanguages.get(), std::move(name), std::move(symbol),
                                                       std::move(tag), id, isDefault);
        theLanguages->AddLanguage(language.get());
        language.release();
    }

    const int32_t captionCount = aReader.ReadInteger();
    const int languages = theLanguages->Count();
    aReader.CheckCount(captionCount, 8 + 4 * static_cast<int64_t>(languages));
    for (int32_t i = 0; i < captionCount; ++i) {
        auto id = static_cast<uint32_t>(aReader.ReadInteger());
        auto caption = std::make_unique<TRQWCaption>(theCaptions.get(), true, id, aReader.ReadString());
        for (int j = 0; j < languages; ++j) {
            std::wstring text = ansiTexts ? rtl::AnsiToWide(aReader.ReadString()) : aReader.ReadWideString();
            if (!text.empty()) caption->AddWord(theLanguages->GetItem(j), text);
        }
        theCaptions->AddCaption(caption.get());
        caption.release();
    }
}

// ---- TRQWLangFileWriter

TRQWLangFileWriter::TRQWLangFileWriter(const std::wstring& aFileName)
    : rtl::TFileStream(aFileName, rtl::fmCreate | rtl::fmShareExclusive) {}

void TRQWLangFileWriter::WriteInteger(int32_t aValue) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(aValue) >> (8 * i));
    WriteBuffer(bytes, 4);
}

void TRQWLangFileWriter::WriteBoolean(bool aValue) {
    uint8_t byte = aValue ? 1 : 0;
    WriteBuffer(&byte, 1);
}

void TRQWLangFileWriter::WriteChar(char aValue) { WriteBuffer(&aValue, 1); }

void TRQWLangFileWriter::WriteExtended(long double aValue) {
    static_assert(sizeof(long double) >= 10, "extended precision is the x87 80-bit format");
    WriteBuffer(&aValue, 10);
}

void TRQWLangFileWriter::WriteString(const std::string& aValue) {
    WriteInteger(static_cast<int32_t>(aValue.size()));
    if (!aValue.empty()) WriteBuffer(aValue.data(), static_cast<int32_t>(aValue.size()));
}

void TRQWLangFileWriter::WriteWideString(const std::wstring& aValue) {
    WriteInteger(static_cast<int32_t>(aValue.size()));
    if (!aValue.empty()) WriteBuffer(aValue.data(), static_cast<int32_t>(aValue.size() * sizeof(wchar_t)));
}

// ---- TRQWLangFileReader

TRQWLangFileReader::TRQWLangFileReader(const std::wstring& aFileName) { LoadFromFile(aFileName); }

void TRQWLangFileReader::ReadExact(void* aBuffer, int64_t aCount) {
    auto* p = static_cast<uint8_t*>(aBuffer);
    while (aCount > 0) {
        int32_t n = Read(p, static_cast<int32_t>(aCount > 0x40000000 ? 0x40000000 : aCount));
        if (n <= 0) RaiseReadError();
        p += n;
        aCount -= n;
    }
}

void TRQWLangFileReader::CheckCount(int32_t aCount, int64_t aMinSize) {
    if (aCount > 0 && static_cast<int64_t>(aCount) * aMinSize > Remaining()) RaiseReadError();
}

int32_t TRQWLangFileReader::ReadInteger() {
    uint8_t bytes[4];
    ReadExact(bytes, 4);
    return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

bool TRQWLangFileReader::ReadBoolean() {
    uint8_t byte = 0;
    ReadExact(&byte, 1);
    return byte != 0;
}

char TRQWLangFileReader::ReadChar() {
    char c = 0;
    ReadExact(&c, 1);
    return c;
}

long double TRQWLangFileReader::ReadExtended() {
    long double value = 0;
    ReadExact(&value, 10);
    return value;
}

std::string TRQWLangFileReader::ReadString() {
    int32_t count = ReadInteger();
    if (count <= 0) return {};
    // A count larger than the file is a cut or hostile file: refuse it before allocating.
    if (count > Remaining()) RaiseReadError();
    std::string text(static_cast<size_t>(count), '\0');
    ReadExact(text.data(), count);
    return text;
}

std::wstring TRQWLangFileReader::ReadWideString() {
    int32_t count = ReadInteger();
    if (count <= 0) return {};
    if (2 * static_cast<int64_t>(count) > Remaining()) RaiseReadError();
    std::wstring text(static_cast<size_t>(count), L'\0');
    ReadExact(text.data(), 2 * static_cast<int64_t>(count));
    return text;
}
