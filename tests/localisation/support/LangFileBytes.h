#pragma once
// Language files built by hand, independently of the writer under test, and what a reader made of one.
#include <cstdint>
#include <string>
#include <vector>

#include "localisation/language/RQWLangData.h"

namespace langtest {

struct Bytes {
    std::vector<uint8_t> data;
    Bytes& Int(int32_t v);
    Bytes& Bool(bool v);
    Bytes& Str(const std::string& s);
    Bytes& WStr(const std::wstring& s);
};

// Polish first (not flagged), English flagged as the default; caption 2 has no English word.
std::vector<uint8_t> Sample768();
// The same two languages and captions in an older layout (256: 8-bit texts, 512: wide texts, neither with tags).
std::vector<uint8_t> SampleOlder(int32_t aVersion);

// Writes the bytes as the whole file at aPath.
void WriteFile(const std::wstring& aPath, const std::vector<uint8_t>& aBytes);

// Everything a reader fills in, as one text, so that "unchanged" is one comparison.
std::wstring Dump(const TRQWTranslations& t);

}  // namespace langtest
