/*
 * Builds language files byte by byte and turns what a reader made of one into text. Each method of
 * Bytes appends one value and returns the object, so a chain of calls reads in file order: header,
 * languages, then captions with one word per language. WriteFile puts such bytes on disk, and Dump
 * lists the loaded result for comparison.
 */
#include "tests/localisation/support/LangFileBytes.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace langtest {

Bytes& Bytes::Int(int32_t v) {
    // Low byte first: 768 becomes 00 03 00 00. The unsigned cast keeps the shift free of sign
    // bits.
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
}

Bytes& Bytes::Bool(bool v) {
    data.push_back(v ? 1 : 0);
    return *this;
}

Bytes& Bytes::Str(const std::string& s) {
    // The length comes first and no terminator follows, so an empty string is four zero bytes.
    Int(static_cast<int32_t>(s.size()));
    data.insert(data.end(), s.begin(), s.end());
    return *this;
}

Bytes& Bytes::WStr(const std::wstring& s) {
    // Counts characters, not bytes: "Title" gives 5 and then ten bytes, each character low byte
    // first.
    Int(static_cast<int32_t>(s.size()));
    for (wchar_t c : s) {
        data.push_back(static_cast<uint8_t>(c & 0xFF));
        data.push_back(static_cast<uint8_t>(c >> 8));
    }
    return *this;
}

std::vector<uint8_t> Sample768() {
    Bytes b;
    b.Str("RQMLF").Int(768).Int(2);
    b.WStr(L"Polski").Str("PL").Str("pl_PL").Int(1045).Bool(false);
    b.WStr(L"English").Str("EN").Str("en_US").Int(1033).Bool(true);
    b.Int(3);
    b.Int(1).Str("sTitle").WStr(L"Zażółć").WStr(L"Title");
    // Empty name and empty English word, the edge cases of this sample.
    b.Int(2).Str("").WStr(L"Tylko polski").WStr(L"");
    // The id needs more than 16 bits, so a reader that cut it short would show.
    b.Int(424242).Str("sError").WStr(L"Błąd arkusza %d").WStr(L"Sheet %d error");
    return b.data;
}

std::vector<uint8_t> SampleOlder(int32_t aVersion) {
    // Only 256 has 8-bit texts; any other version gets the wide layout.
    const bool ansi = aVersion == 256;
    Bytes b;
    auto text = [&](const std::string& aAnsi, const std::wstring& aWide) -> Bytes& {
        return ansi ? b.Str(aAnsi) : b.WStr(aWide);
    };
    b.Str("RQMLF").Int(aVersion).Int(2);
    text("Polski", L"Polski").Str("PL").Int(1045).Bool(false);
    text("English", L"English").Str("EN").Int(1033).Bool(true);
    b.Int(2);
    b.Int(1).Str("sTitle");
    text("Tytu\xB3", L"Tytuł");
    text("Title", L"Title");
    b.Int(424242).Str("sError");
    // The literal is split because the "d" would otherwise be read as part of the hex escape. B3
    // and B9 are "ł" and "ą" in code page 1250.
    text("B\xB3\xB9" "d %d", L"Błąd %d");
    text("Error %d", L"Error %d");
    return b.data;
}

void WriteFile(const std::wstring& aPath, const std::vector<uint8_t>& aBytes) {
    rtl::TFileStream f(aPath, rtl::fmCreate);
    // An empty vector still creates the file, with no bytes in it.
    if (!aBytes.empty()) f.WriteBuffer(aBytes.data(), static_cast<int32_t>(aBytes.size()));
}

std::wstring Dump(const TRQWTranslations& t) {
    std::wstring out;
    // The first language of Sample768 gives "L Polski|PL|pl_PL|1045"; the default one ends in
    // "|default".
    for (const TRQWLanguage* l : *t.Languages())
        out += L"L " + l->Name() + L"|" + rtl::Utf8ToWide(l->Symbol()) + L"|" + rtl::Utf8ToWide(l->Tag()) + L"|" +
               std::to_wstring(l->Id()) + (l->Default() ? L"|default\n" : L"\n");
    for (const TRQWCaption* c : *t.Captions()) {
        out += L"C " + std::to_wstring(c->Id()) + L"|" + rtl::Utf8ToWide(c->Name());
        // Gives, for example, "|Polski=Zażółć|English=Title"; a word without a language shows "-"
        // instead of failing.
        for (const TRQWWord* w : *c) out += L"|" + (w->Lang() ? w->Lang()->Name() : L"-") + L"=" + w->Word();
        out += L"\n";
    }
    return out;
}

}  // namespace langtest
