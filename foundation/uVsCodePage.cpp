#include "foundation/uVsCodePage.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsSystemInfo.h"

namespace {

struct TLanguage {
    std::wstring_view theSymbol;
    uint32_t theLCID;
    std::wstring_view theName;
};

// The order matters: look-ups take the first matching row.
constexpr TLanguage Languages[] = {
    {L"af", 0x0436, L"Afrikaans"},
    {L"sq", 0x041C, L"Albanian"},
    {L"ar_sa", 0x0401, L"Arabic (Saudi Arabia)"},
    {L"ar_iq", 0x0801, L"Arabic (Iraq)"},
    {L"ar_eg", 0x0C01, L"Arabic (Egypt)"},
    {L"ar_ly", 0x1001, L"Arabic (Libya)"},
    {L"ar_dz", 0x1401, L"Arabic (Algeria)"},
    {L"ar_ma", 0x1801, L"Arabic (Morocco)"},
    {L"ar_tn", 0x1C01, L"Arabic (Tunisia)"},
    {L"ar_om", 0x2001, L"Arabic (Oman)"},
    {L"ar_ye", 0x2401, L"Arabic (Yemen)"},
    {L"ar_sy", 0x2801, L"Arabic (Syria)"},
    {L"ar_jo", 0x2C01, L"Arabic (Jordan)"},
    {L"ar_lb", 0x3001, L"Arabic (Lebanon)"},
    {L"ar_kw", 0x3401, L"Arabic (Kuwait)"},
    {L"ar_ae", 0x3801, L"Arabic (U.A.E.)"},
    {L"ar_bh", 0x3C01, L"Arabic (Bahrain)"},
    {L"ar_qa", 0x4001, L"Arabic (Qatar)"},
    {L"eu", 0x042D, L"Basque"},
    {L"bg", 0x0402, L"Bulgarian"},
    {L"be", 0x0423, L"Belarusian"},
    {L"ca", 0x0403, L"Catalan"},
    {L"zh_tw", 0x0404, L"Chinese (Taiwan)"},
    {L"zh_cn", 0x0804, L"Chinese (PRC)"},
    {L"zh_hk", 0x0C04, L"Chinese (Hong Kong SAR)"},
    {L"zh_sg", 0x1004, L"Chinese (Singapore)"},
    {L"hr", 0x101A, L"Croatian"},
    {L"cs", 0x0405, L"Czech"},
    {L"da", 0x0406, L"Danish"},
    {L"nl", 0x0413, L"Dutch (Standard)"},
    {L"nl_be", 0x0813, L"Dutch (Belgium)"},
    {L"en", 0x0409, L"English"},
    {L"en_us", 0x0409, L"English (United States)"},
    {L"en-gb", 0x0809, L"English (United Kingdom)"},
    {L"en_au", 0x0C09, L"English (Australia)"},
    {L"en_ca", 0x1009, L"English (Canada)"},
    {L"en_nz", 0x1409, L"English (New Zealand)"},
    {L"en_ie", 0x1809, L"English (Ireland)"},
    {L"en_za", 0x1C09, L"English (South Africa)"},
    {L"en_jm", 0x2009, L"English (Jamaica)"},
    {L"en", 0x2409, L"English (Caribbean)"},
    {L"en_bz", 0x2809, L"English (Belize)"},
    {L"en_tt", 0x2C09, L"English (Trinidad)"},
    {L"et", 0x0425, L"Estonian"},
    {L"fo", 0x0438, L"Faeroese"},
    {L"fa", 0x0429, L"Farsi"},
    {L"fi", 0x040B, L"Finnish"},
    {L"fr", 0x040C, L"French (Standard)"},
    {L"fr_be", 0x080C, L"French (Belgium)"},
    {L"fr_ca", 0x0C0C, L"French (Canada)"},
    {L"fr_ch", 0x100C, L"French (Switzerland)"},
    {L"fr_lu", 0x140C, L"French (Luxembourg)"},
    {L"gd", 0x043C, L"Gaelic (Scotland)"},
    {L"ga", 0x083C, L"Irish"},
    {L"de", 0x0407, L"German (Standard)"},
    {L"de_ch", 0x0807, L"German (Switzerland)"},
    {L"de_at", 0x0C07, L"German (Austria)"},
    {L"de_lu", 0x1007, L"German (Luxembourg)"},
    {L"de_li", 0x1407, L"German (Liechtenstein)"},
    {L"el", 0x0408, L"Greek"},
    {L"he", 0x040D, L"Hebrew"},
    {L"hi", 0x0439, L"Hindi"},
    {L"hu", 0x040E, L"Hungarian"},
    {L"is", 0x040F, L"Icelandic"},
    {L"id", 0x0421, L"Indonesian"},
    {L"it", 0x0410, L"Italian (Standard)"},
    {L"it_ch", 0x0810, L"Italian (Switzerland)"},
    {L"ja", 0x0411, L"Japanese"},
    {L"ko", 0x0412, L"Korean"},
    {L"ko", 0x0812, L"Korean (Johab)"},
    {L"lv", 0x0426, L"Latvian"},
    {L"lt", 0x0427, L"Lithuanian"},
    {L"mk", 0x042F, L"Macedonian (FYROM)"},
    {L"ms", 0x043E, L"Malaysian"},
    {L"mt", 0x043A, L"Maltese"},
    {L"no", 0x0414, L"Norwegian (Bokmal)"},
    {L"no", 0x0814, L"Norwegian (Nynorsk)"},
    {L"pl", 0x0415, L"Polish"},
    {L"pt_br", 0x0416, L"Portuguese (Brazil)"},
    {L"pt", 0x0816, L"Portuguese (Portugal)"},
    {L"rm", 0x0417, L"Rhaeto-Romanic"},
    {L"ro", 0x0418, L"Romanian"},
    {L"ro_mo", 0x0818, L"Romanian (Republic of Moldova)"},
    {L"ru", 0x0419, L"Russian"},
    {L"ru_mo", 0x0819, L"Russian (Republic of Moldova)"},
    {L"sz", 0x043B, L"Sami (Lappish)"},
    {L"sr", 0x0C1A, L"Serbian (Cyrillic)"},
    {L"sr", 0x081A, L"Serbian (Latin)"},
    {L"sk", 0x041B, L"Slovak"},
    {L"sl", 0x0424, L"Slovenian"},
    {L"sb", 0x042E, L"Sorbian"},
    {L"es", 0x040A, L"Spanish (Spain)"},
    {L"es_mx", 0x080A, L"Spanish (Mexico)"},
    {L"es_gt", 0x100A, L"Spanish (Guatemala)"},
    {L"es_cr", 0x140A, L"Spanish (Costa Rica)"},
    {L"es_pa", 0x180A, L"Spanish (Panama)"},
    {L"es_do", 0x1C0A, L"Spanish (Dominican Republic)"},
    {L"es_ve", 0x200A, L"Spanish (Venezuela)"},
    {L"es_co", 0x240A, L"Spanish (Colombia)"},
    {L"es_pe", 0x280A, L"Spanish (Peru)"},
    {L"es_ar", 0x2C0A, L"Spanish (Argentina)"},
    {L"es_ec", 0x300A, L"Spanish (Ecuador)"},
    {L"es_cl", 0x340A, L"Spanish (Chile)"},
    {L"es_uy", 0x380A, L"Spanish (Uruguay)"},
    {L"es_py", 0x3C0A, L"Spanish (Paraguay)"},
    {L"es_bo", 0x400A, L"Spanish (Bolivia)"},
    {L"es_sv", 0x440A, L"Spanish (El Salvador)"},
    {L"es_hn", 0x480A, L"Spanish (Honduras)"},
    {L"es_ni", 0x4C0A, L"Spanish (Nicaragua)"},
    {L"es_pr", 0x500A, L"Spanish (Puerto Rico)"},
    {L"sx", 0x0430, L"Sutu"},
    {L"sv", 0x041D, L"Swedish"},
    {L"sv_fi", 0x081D, L"Swedish (Finland)"},
    {L"th", 0x041E, L"Thai"},
    {L"ts", 0x0431, L"Tsonga"},
    {L"tn", 0x0432, L"Tswana"},
    {L"tr", 0x041F, L"Turkish"},
    {L"uk", 0x0422, L"Ukrainian"},
    {L"ur", 0x0420, L"Urdu"},
    {L"ve", 0x0433, L"Venda"},
    {L"vi", 0x042A, L"Vietnamese"},
    {L"xh", 0x0434, L"Xhosa"},
    {L"ji", 0x043D, L"Yiddish"},
    {L"zu", 0x0435, L"Zulu"},
};
static_assert(std::size(Languages) == 124);

constexpr int ScratchSize = 1024;
thread_local char ByteScratch[ScratchSize];
thread_local wchar_t WideScratch[ScratchSize];

const TLanguage* FindByLCID(uint32_t aLCID) {
    for (const TLanguage& l : Languages)
        if (l.theLCID == aLCID) return &l;
    return nullptr;
}

const TLanguage* FindBySymbol(const std::wstring& aSymbol) {
    for (const TLanguage& l : Languages)
        if (l.theSymbol == aSymbol) return &l;
    return nullptr;
}

std::optional<CHARSETINFO> Translate(uintptr_t aSource, DWORD aFlags) {
    CHARSETINFO info{};
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(aSource), &info, aFlags)) return std::nullopt;
    return info;
}

// Digits with an optional sign and nothing else.
std::optional<int32_t> StrictToInt(std::wstring_view aText) {
    size_t i = 0;
    bool negative = false;
    if (i < aText.size() && (aText[i] == L'-' || aText[i] == L'+')) negative = aText[i++] == L'-';
    if (i == aText.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < aText.size(); ++i) {
        if (aText[i] < L'0' || aText[i] > L'9') return std::nullopt;
        value = value * 10 + (aText[i] - L'0');
        if (value > 0x80000000LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(value);
}

bool IsOldSystem() {
    const TVsSystemInfo* info = VsSystemInfo();
    return info && info->MajorVersion() < 5;
}

// The locale's default ANSI code page; nullopt when it cannot be read or is no number.
std::optional<int32_t> LocaleAnsiCodePage(uint16_t aLangId) {
    wchar_t text[10] = {};
    if (GetLocaleInfoW(aLangId, LOCALE_IDEFAULTANSICODEPAGE, text, 10) <= 0) return std::nullopt;
    return StrictToInt(std::wstring_view(text, wcsnlen(text, 10)));
}

}

void TVsCodePage::SetCharset(uint8_t aCharset) {
    theCharset = aCharset;
    if (auto info = Translate(aCharset, TCI_SRCCHARSET)) theCodePage = info->ciACP;
}

void TVsCodePage::SetCodePage(uint32_t aCodePage) {
    theCodePage = aCodePage;
    if (auto info = Translate(aCodePage, TCI_SRCCODEPAGE)) theCharset = static_cast<uint8_t>(info->ciCharset);
}

void TVsCodePage::SetLocale(uint16_t aLangId) {
    if (!IsOldSystem()) {
        if (auto info = Translate(aLangId, TCI_SRCLOCALE)) {
            theCharset = static_cast<uint8_t>(info->ciCharset);
            theCodePage = info->ciACP;
            return;
        }
    }
    if (auto cp = LocaleAnsiCodePage(aLangId)) SetCodePage(static_cast<uint32_t>(*cp));
}

uint8_t TVsCodePage::LocaleToCharset(uint16_t aLangId) {
    if (!IsOldSystem()) {
        if (auto info = Translate(aLangId, TCI_SRCLOCALE)) return static_cast<uint8_t>(info->ciCharset);
    }
    auto cp = LocaleAnsiCodePage(aLangId);
    if (!cp) return 1;
    auto info = Translate(static_cast<uint32_t>(*cp), TCI_SRCCODEPAGE);
    return info ? static_cast<uint8_t>(info->ciCharset) : 1;
}

uint32_t TVsCodePage::CharsetToCodePage(uint8_t aCharset) {
    auto info = Translate(aCharset, TCI_SRCCHARSET);
    return info ? info->ciACP : 0;
}

std::wstring TVsCodePage::LCIDToLangCode(uint32_t aLCID) {
    const TLanguage* l = FindByLCID(aLCID);
    return l ? std::wstring(l->theSymbol) : std::wstring();
}

std::wstring TVsCodePage::GetLangNameByLCID(uint32_t aLCID) {
    const TLanguage* l = FindByLCID(aLCID);
    return l ? std::wstring(l->theName) : std::wstring();
}

uint32_t TVsCodePage::LangCodeToLCID(const std::wstring& aLangCode) {
    const TLanguage* l = FindBySymbol(aLangCode);
    return l ? l->theLCID : 0;
}

std::wstring TVsCodePage::GetLangNameByLangCode(const std::wstring& aLangCode) {
    const TLanguage* l = FindBySymbol(aLangCode);
    return l ? std::wstring(l->theName) : std::wstring();
}

std::string TVsCodePage::WideStringToCodePage(const std::wstring& aWideString, uint32_t aCodePage) {
    const wchar_t* source = aWideString.c_str();
    if (WideCharToMultiByte(aCodePage, 0, source, -1, ByteScratch, ScratchSize, nullptr, nullptr) >= 1)
        return std::string(ByteScratch);
    int needed = WideCharToMultiByte(aCodePage, 0, source, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    auto buffer = std::make_unique<char[]>(static_cast<size_t>(needed));
    if (WideCharToMultiByte(aCodePage, 0, source, -1, buffer.get(), needed, nullptr, nullptr) < 1) return {};
    return std::string(buffer.get(), strnlen(buffer.get(), static_cast<size_t>(needed)));
}

std::wstring TVsCodePage::CodePageToUnicode(uint32_t aCodePage, const std::string& aString) {
    const char* source = aString.c_str();
    if (MultiByteToWideChar(aCodePage, 0, source, -1, WideScratch, ScratchSize) >= 1) return std::wstring(WideScratch);
    int needed = MultiByteToWideChar(aCodePage, 0, source, -1, nullptr, 0);
    if (needed <= 0) {
        DWORD error = GetLastError();
        if (TVsApplicationInfo* app = VsApplicationInfo()) {
            try {
                app->Log().Error(L"TVsCodePage.CodePageToUnicode - Failed to convert with error 0x%.8x", {error});
            } catch (...) {
                // A failing log output must not turn a conversion into an exception.
            }
        }
        return {};
    }
    auto buffer = std::make_unique<wchar_t[]>(static_cast<size_t>(needed));
    if (MultiByteToWideChar(aCodePage, 0, source, -1, buffer.get(), needed) < 1) return {};
    return std::wstring(buffer.get(), wcsnlen(buffer.get(), static_cast<size_t>(needed)));
}

std::string TVsCodePage::WideStringToString(const std::wstring& aWideString) const {
    return WideStringToCodePage(aWideString, theCodePage);
}

std::wstring TVsCodePage::StringToWideString(const std::string& aString) const {
    return CodePageToUnicode(theCodePage, aString);
}

std::string TVsCodePage::ToAnsiString(const std::string& aString, uint32_t aSourceCP, uint32_t aTargetCP) {
    return WideStringToCodePage(CodePageToUnicode(aSourceCP, aString), aTargetCP);
}

std::string TVsCodePage::ToAnsiString(const std::wstring& aString, uint32_t aTargetCP) {
    return WideStringToCodePage(aString, aTargetCP);
}

std::wstring TVsCodePage::ToWideString(const std::string& aString, uint32_t aSourceCP) {
    return CodePageToUnicode(aSourceCP, aString);
}

std::wstring TVsCodePage::ToWideString(const std::wstring& aString) { return aString; }

std::string TVsCodePage::UpperCase(const std::string& aString) {
    std::string result = aString;
    if (!result.empty()) CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

std::wstring TVsCodePage::UpperCase(const std::wstring& aString) {
    std::wstring result = aString;
    if (!result.empty()) CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}
