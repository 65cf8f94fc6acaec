// mldgen SOURCE OUTPUT: turns the editable language source (UTF-8 text, format described at the top of
// data/Torvel.lang.txt) into a binary language file written by the library's own writer.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "localisation/language/RQWLangData.h"

namespace {

// A fault in the source text. It carries only the reason; Run adds the file and line number when
// it catches it.
class ESourceError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Blank input gives an empty string. Dropping "\r" lets files with CRLF line ends read like those
// with LF.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// "\n" line break, "\s" space (to keep spaces at the ends), "\\" backslash.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) throw ESourceError(L"a backslash ends the line");
        switch (s[i]) {
        case 'n': out += '\n'; break;
        case 's': out += ' '; break;
        case '\\': out += '\\'; break;
        default: throw ESourceError(L"unknown escape \\" + std::wstring(1, static_cast<wchar_t>(s[i])));
        }
    }
    return out;
}

bool IsPlainWord(const std::string& s) {
    if (s.empty()) return false;
    // The unsigned type matters: isalnum is undefined for the negative values a plain char can
    // hold for bytes of UTF-8 text.
    for (unsigned char c : s)
        if (!(isalnum(c) || c == '_')) return false;
    return true;
}

// Only digits pass, so there is no sign or space for stoull to accept, and ten digits can't
// overflow it. The range check then makes the cast exact: 4294967295 is accepted, 4294967296 is
// refused.
uint32_t ParseId(const std::string& s) {
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos)
        throw ESourceError(L"not an id: " + rtl::Utf8ToWide(s));
    unsigned long long v = std::stoull(s);
    if (v > 0xFFFFFFFFull) throw ESourceError(L"id out of range: " + rtl::Utf8ToWide(s));
    return static_cast<uint32_t>(v);
}

// Feeds the translations one line at a time and keeps the state between lines: the caption that
// words go to and the languages it already has. The order is languages first, then each caption
// followed by its words.
class TSourceReader {
public:
    explicit TSourceReader(TRQWTranslations& aTranslations) : t(aTranslations) {}

    void Line(std::string line) {
        // Matches only at position 0, where a UTF-8 byte order mark would otherwise become part of
        // the first word.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') return;
        std::istringstream in(trimmed);
        std::string head;
        in >> head;
        // The first blank-separated word picks the kind of line. "en = Open" and "en=Open" both
        // fall through to Word, while "caption = x" is taken as a caption line, so a language with
        // the symbol "caption" could get no words.
        if (head == "language") return Language(in);
        if (head == "caption") return Caption(in);
        Word(trimmed);
    }

private:
    // language <id> <symbol> <tag> <name>; the first language is the default.
    void Language(std::istringstream& in) {
        std::string id, symbol, tag, name;
        in >> id >> symbol >> tag;
        // Takes the rest of the line, so a language name may hold spaces.
        std::getline(in, name);
        name = Trim(name);
        if (!IsPlainWord(symbol) || !IsPlainWord(tag) || name.empty())
            throw ESourceError(L"expected: language <id> <symbol> <tag> <name>");
        if (t.Captions()->Count()) throw ESourceError(L"languages come before the first caption");
        if (t.Languages()->LanguageById(ParseId(id)) || Symbol(symbol))
            throw ESourceError(L"language listed twice");
        t.Languages()->AddLanguage(
            new TRQWLanguage(t.Languages(), rtl::Utf8ToWide(Unescape(name)), symbol, tag, ParseId(id), false));
    }

    // caption <id> [<name>]
    void Caption(std::istringstream& in) {
        std::string id, name, rest;
        in >> id >> name >> rest;
        // A third word lands in rest and is refused, so "caption 12 Open File" is an error while
        // "caption 12" and "caption 12 Open" pass.
        if (!rest.empty() || (!name.empty() && !IsPlainWord(name)))
            throw ESourceError(L"expected: caption <id> [<name>]");
        // Held here until the list has accepted it, so a refused caption is freed; release then
        // gives up ownership.
        auto caption = std::make_unique<TRQWCaption>(t.Captions(), true, ParseId(id), name);
        try {
            t.Captions()->AddCaption(caption.get());
        } catch (const rtl::EListError&) {
            throw ESourceError(L"caption id or name used twice");
        }
        current = caption.release();
        // The languages seen belong to one caption, so a new caption starts with none.
        seen.clear();
    }

    // <symbol> = <text>
    void Word(const std::string& line) {
        // The first "=" divides the line, so the text may contain more: "en = a = b" gives "a =
        // b".
        size_t eq = line.find('=');
        if (eq == std::string::npos) throw ESourceError(L"expected: <symbol> = <text>");
        TRQWLanguage* lang = Symbol(Trim(line.substr(0, eq)));
        if (!lang) throw ESourceError(L"unknown language symbol");
        if (!current) throw ESourceError(L"a word before the first caption");
        if (!seen.insert(lang).second) throw ESourceError(L"two words for one language");
        // Trimming comes before unescaping; the other way round, the spaces written as "\s" at the
        // ends would be lost.
        current->AddWord(lang, rtl::Utf8ToWide(Unescape(Trim(line.substr(eq + 1)))));
    }

    // Matches the exact symbol, case included. Null means unknown, which Word treats as an error
    // and Language needs before adding one.
    TRQWLanguage* Symbol(const std::string& symbol) const {
        for (TRQWLanguage* l : *t.Languages())
            if (l->Symbol() == symbol) return l;
        return nullptr;
    }

    TRQWTranslations& t;
    TRQWCaption* current = nullptr;
    std::set<const TRQWLanguage*> seen;
};

void PrintError(const std::wstring& text) {
    std::string utf8 = rtl::WideToUtf8(text) + "\n";
    fputs(utf8.c_str(), stderr);
}

int Run(const std::wstring& aSource, const std::wstring& aOutput) {
    rtl::TMemoryStream source;
    source.LoadFromFile(aSource);
    const auto& bytes = source.Bytes();
    std::istringstream text(std::string(bytes.begin(), bytes.end()));

    TRQWTranslations t;
    TSourceReader reader(t);
    std::string line;
    for (int n = 1; std::getline(text, line); ++n) {
        try {
            reader.Line(line);
        } catch (const rtl::Exception& e) {
            PrintError(aSource + L"(" + std::to_wstring(n) + L"): " + e.Message());
            // Stops at the first bad line, before anything is written, so an existing output file
            // stays as it was.
            return 1;
        }
    }
    if (!t.Languages()->Count()) {
        PrintError(aSource + L": no languages");
        return 1;
    }
    if (!t.WriteLangData(aOutput)) {
        // A failed write may leave part of a file, which a later step could take for a finished
        // one.
        DeleteFileW(aOutput.c_str());
        PrintError(L"cannot write " + aOutput);
        return 1;
    }
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    // Windows hands out the argument array as one block that LocalFree releases. Reading the wide
    // command line keeps paths that the ANSI code page can't express.
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &argc), &LocalFree);
    if (!argv || argc != 3) {
        PrintError(L"usage: mldgen SOURCE OUTPUT");
        // Wrong usage exits with 2, a failed conversion with 1.
        return 2;
    }
    try {
        return Run(argv.get()[1], argv.get()[2]);
    } catch (const std::exception& e) {
        // Exceptions the line loop doesn't catch, such as one from loading the source, are
        // reported here without a line number.
        PrintError(rtl::ExceptionMessage(e));
        return 1;
    }
}
