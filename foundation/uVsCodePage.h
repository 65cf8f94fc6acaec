#pragma once
// Conversions between Windows code pages and UTF-16, and the mapping of character sets,
// code pages, language ids, short language codes and English language names.
#include <cstdint>
#include <string>

class TVsCodePage {
public:
    TVsCodePage() = default;
    virtual ~TVsCodePage() = default;

    uint8_t Charset() const noexcept { return theCharset; }
    // The code page follows when the system knows the character set.
    void SetCharset(uint8_t aCharset);
    uint32_t CodePage() const noexcept { return theCodePage; }
    // The character set follows when the system knows the code page.
    void SetCodePage(uint32_t aCodePage);
    void SetLocale(uint16_t aLangId);

    std::string WideStringToString(const std::wstring& aWideString) const;
    std::wstring StringToWideString(const std::string& aString) const;

    // 1 (the default character set) when none can be found.
    static uint8_t LocaleToCharset(uint16_t aLangId);
    // 0 when the system cannot translate the character set.
    static uint32_t CharsetToCodePage(uint8_t aCharset);

    // Look-ups in the language table take its first matching row; no row gives "" or 0.
    static std::wstring LCIDToLangCode(uint32_t aLCID);
    static std::wstring GetLangNameByLCID(uint32_t aLCID);
    static uint32_t LangCodeToLCID(const std::wstring& aLangCode);
    static std::wstring GetLangNameByLangCode(const std::wstring& aLangCode);

    // Conversions never raise: a failure gives the empty text. Both take their input up to its first NUL.
    static std::string WideStringToCodePage(const std::wstring& aWideString, uint32_t aCodePage);
    static std::wstring CodePageToUnicode(uint32_t aCodePage, const std::string& aString);

    static std::string ToAnsiString(const std::string& aString, uint32_t aSourceCP, uint32_t aTargetCP);
    static std::string ToAnsiString(const std::wstring& aString, uint32_t aTargetCP);
    static std::wstring ToWideString(const std::string& aString, uint32_t aSourceCP);
    static std::wstring ToWideString(const std::wstring& aString);

    // The whole length is upper-cased, bytes or units after a NUL included.
    static std::string UpperCase(const std::string& aString);
    static std::wstring UpperCase(const std::wstring& aString);

private:
    uint8_t theCharset = 1;
    uint32_t theCodePage = 0;
};
