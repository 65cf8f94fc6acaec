#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "localisation/language/RQWLangData.h"
#include "tests/localisation/support/LangFileBytes.h"
#include "tests/support/TestPaths.h"

namespace {

using langtest::Bytes;
using langtest::Dump;
using langtest::Sample768;

std::vector<uint8_t> ReadFile(const std::wstring& path) {
    rtl::TMemoryStream m;
    m.LoadFromFile(path);
    return m.Bytes();
}

std::wstring AnsiToWide(const std::string& s) {
    std::wstring out(s.size() * 2 + 1, L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(),
                                static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

class LangFileTest : public ::testing::Test {
protected:
    std::wstring Write(const std::vector<uint8_t>& bytes, const std::wstring& name = L"in.mld") {
        std::wstring path = dir.File(name);
        langtest::WriteFile(path, bytes);
        return path;
    }
    testsupport::TempDir dir;
    TRQWTranslations t;
};

TEST_F(LangFileTest, Reads768AndWritesTheSameBytesBack) {
    const auto bytes = Sample768();
    ASSERT_TRUE(t.ReadLangData(Write(bytes)));
    EXPECT_EQ(t.Version(), 768);

    TRQWLanguages& langs = *t.Languages();
    ASSERT_EQ(langs.Count(), 2);
    TRQWLanguage* pl = langs.LanguageById(1045);
    TRQWLanguage* en = langs.LanguageByTag("en_US");
    ASSERT_TRUE(pl && en);
    EXPECT_EQ(pl->Name(), L"Polski");
    EXPECT_EQ(pl->Symbol(), "PL");
    EXPECT_EQ(pl->Tag(), "pl_PL");
    EXPECT_EQ(langs.GetDefault(), en) << "a later flagged record takes the default";
    EXPECT_FALSE(pl->Default());

    TRQWCaptions& caps = *t.Captions();
    ASSERT_EQ(caps.Count(), 3);
    EXPECT_EQ(caps.GetCaption(pl, 1u), L"Zażółć");
    EXPECT_EQ(caps.GetCaption(en, std::string("sTitle")), L"Title");
    EXPECT_EQ(caps.GetCaption(en, 424242u), L"Sheet %d error");
    EXPECT_EQ(caps.GetCaption(en, 2u), L"");
    EXPECT_EQ(caps.GetItem(1)->Count(), 1) << "empty texts are not kept as words";
    EXPECT_EQ(caps.GetCaption(nullptr, 1u), L"");
    EXPECT_EQ(caps.GetCaption(pl, 99u), L"");

    const std::wstring out = dir.File(L"out.mld");
    ASSERT_TRUE(t.WriteLangData(out));
    EXPECT_EQ(ReadFile(out), bytes);
}

TEST_F(LangFileTest, OlderVersionsTakeTagsFromTheTableAndConvertAnsi) {
    const std::string ansiName("J\xEAzyk", 5), ansiWord("S\xB3owo", 5);
    struct Case {
        int32_t version;
        uint32_t id;
        std::string tag;
    };
    for (const Case& c : {Case{256, 1045, "pl_PL"}, Case{256, 9999, ""}, Case{512, 3082, "es_ES"},
                          Case{512, 2068, "no_NO"}}) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.id);
        const bool ansi = c.version == 256;
        Bytes b;
        b.Str("RQMLF").Int(c.version).Int(1);
        if (ansi) b.Str(ansiName); else b.WStr(L"Język");
        b.Str("XX").Int(static_cast<int32_t>(c.id)).Bool(false);
        b.Int(1).Int(7).Str("sWord");
        if (ansi) b.Str(ansiWord); else b.WStr(L"Słowo");

        ASSERT_TRUE(t.ReadLangData(Write(b.data)));
        EXPECT_EQ(t.Version(), c.version);
        ASSERT_EQ(t.Languages()->Count(), 1);
        TRQWLanguage* l = t.Languages()->GetItem(0);
        EXPECT_EQ(l->Tag(), c.tag);
        EXPECT_TRUE(l->Default()) << "the only language is the default";
        EXPECT_EQ(l->Name(), ansi ? AnsiToWide(ansiName) : L"Język");
        EXPECT_EQ(t.Captions()->GetCaption(l, 7u), ansi ? AnsiToWide(ansiWord) : L"Słowo");
    }
}

TEST_F(LangFileTest, RejectedFilesLeaveTheContentAsItWas) {
    ASSERT_TRUE(t.ReadLangData(Write(Sample768(), L"good.mld")));
    const std::wstring before = Dump(t);

    auto cut = Sample768();
    cut.pop_back();
    Bytes badSig, badVersion, dupId, dupName, hugeLangs, hugeCaps, hugeString, hugeWide;
    badSig.Str("RQMLG").Int(768).Int(0).Int(0);
    badVersion.Str("RQMLF").Int(257).Int(0).Int(0);
    dupId.Str("RQMLF").Int(768).Int(0).Int(2).Int(5).Str("a").Int(5).Str("b");
    dupName.Str("RQMLF").Int(768).Int(0).Int(2).Int(5).Str("a").Int(6).Str("a");
    hugeLangs.Str("RQMLF").Int(768).Int(0x7FFFFFFF).WStr(L"x").Str("").Str("").Int(1).Bool(true);
    hugeCaps.Str("RQMLF").Int(768).Int(0).Int(0x10000000).Int(1).Str("");
    hugeString.Str("RQMLF").Int(768).Int(1).WStr(L"x").Int(0x7FFFFFF0);
    hugeWide.Str("RQMLF").Int(768).Int(1).Int(0x40000000).Int(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t version;
    };
    const Case cases[] = {
        {"bad signature", badSig.data, 768},     {"unknown version", badVersion.data, 257},
        {"cut by one byte", cut, 768},           {"duplicate id", dupId.data, 768},
        {"duplicate name", dupName.data, 768},   {"huge language count", hugeLangs.data, 768},
        {"huge caption count", hugeCaps.data, 768}, {"huge 8-bit string", hugeString.data, 768},
        {"huge wide string", hugeWide.data, 768}, {"empty file", {}, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(t.ReadLangData(Write(c.bytes)));
        EXPECT_EQ(t.Version(), c.version);
        EXPECT_EQ(Dump(t), before);
    }
    EXPECT_FALSE(t.ReadLangData(dir.File(L"missing.mld")));
    EXPECT_EQ(Dump(t), before);
}

TEST_F(LangFileTest, EveryCutOfAFileFails) {
    const auto bytes = Sample768();
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_FALSE(t.ReadLangData(Write(cut))) << "cut at " << n;
        EXPECT_EQ(t.Captions()->Count(), 0) << "cut at " << n;
    }
}

TEST_F(LangFileTest, LockedFileIsNotRead) {
    const std::wstring path = Write(Sample768());
    rtl::TFileStream writer(path, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
    EXPECT_FALSE(t.ReadLangData(path));
}

TEST_F(LangFileTest, ConstantsFileText) {
    t.Captions()->AddCaption(new TRQWCaption(t.Captions(), true, 22, "sPluginTitle"));
    t.Captions()->AddCaption(new TRQWCaption(t.Captions(), true, 5, ""));
    t.Captions()->AddCaption(new TRQWCaption(t.Captions(), true, 0xFFFFFFFEu, "sNegative"));
    t.Captions()->AddCaption(new TRQWCaption(t.Captions(), true, 7, "s\xB3"));  // an 8-bit name keeps its byte
    ASSERT_TRUE(t.WriteConsts(dir.File(L"TorvelConsts.pas")));
    const std::string text = "unit TorvelConsts;\r\n"
                             "// RQW CONST FILE\r\n"
                             "// GENERATED AUTOMATICALLY! DO NOT MODIFY!\r\n"
                             "interface\r\n"
                             "const\r\n"
                             "  sPluginTitle = 22;\r\n"
                             "  sNegative = -2;\r\n"
                             "  s\xB3 = 7;\r\n"
                             "implementation\r\n"
                             "end.\r\n";
    auto bytes = ReadFile(dir.File(L"TorvelConsts.pas"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    EXPECT_FALSE(t.WriteConsts(dir.File(L"no\\such\\folder\\X.pas")));
}

// ---- the model

class TranslationsTest : public ::testing::Test {
protected:
    TRQWLanguage* AddLanguage(const std::wstring& name, uint32_t id, bool isDefault = false) {
        auto* l = new TRQWLanguage(t.Languages(), name, "", "", id, isDefault);
        t.Languages()->AddLanguage(l);
        return l;
    }
    TRQWCaption* AddCaption(uint32_t id, const std::string& name) {
        auto* c = new TRQWCaption(t.Captions(), true, id, name);
        t.Captions()->AddCaption(c);
        return c;
    }
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const TRQWCaption* c : *t.Captions()) ids.push_back(c->Id());
        return ids;
    }
    // The maps must give every caption's current index.
    void ExpectMapsConsistent() const {
        for (int i = 0; i < t.Captions()->Count(); ++i) {
            const TRQWCaption* c = t.Captions()->GetItem(i);
            EXPECT_EQ(t.Captions()->IndexById(c->Id()), i) << "id " << c->Id();
            if (!c->Name().empty()) {
                EXPECT_EQ(t.Captions()->IndexByName(c->Name()), i) << c->Name();
            }
        }
    }
    TRQWTranslations t;
};

TEST_F(TranslationsTest, DefaultRule) {
    TRQWLanguage* a = AddLanguage(L"A", 1);
    EXPECT_EQ(t.Languages()->GetDefault(), a) << "first language becomes the default";
    TRQWLanguage* b = AddLanguage(L"B", 2);
    EXPECT_EQ(t.Languages()->GetDefault(), a);
    TRQWLanguage* c = AddLanguage(L"C", 3, true);
    EXPECT_EQ(t.Languages()->GetDefault(), c);
    t.Languages()->SetDefault(b);
    EXPECT_TRUE(b->Default());
    EXPECT_FALSE(a->Default() || c->Default());
    t.Languages()->SetDefault(nullptr);
    EXPECT_EQ(t.Languages()->GetDefault(), b);
}

TEST_F(TranslationsTest, DuplicateCaptionIsRefusedBeforeAnythingChanges) {
    AddCaption(1, "one");
    AddCaption(2, "two");
    auto dupId = std::make_unique<TRQWCaption>(t.Captions(), true, 2, "other");
    auto dupName = std::make_unique<TRQWCaption>(t.Captions(), true, 3, "one");
    EXPECT_THROW(t.Captions()->AddCaption(dupId.get()), rtl::EListError);
    EXPECT_THROW(t.Captions()->AddCaption(dupName.get()), rtl::EListError);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(t.Captions()->IndexByName("other"), -1);
    EXPECT_EQ(t.Captions()->IndexById(3), -1);
    ExpectMapsConsistent();
}

TEST_F(TranslationsTest, IdAndNameRules) {
    TRQWCaption* a = AddCaption(1, "a");
    TRQWCaption* b = AddCaption(2, "b");
    EXPECT_THROW(b->SetId(1), ERQWError);
    EXPECT_THROW(b->SetName("a"), ERQWError);
    EXPECT_EQ(b->Id(), 2u);
    EXPECT_EQ(b->Name(), "b");

    b->SetId(7);
    b->SetName("bee");
    EXPECT_EQ(t.Captions()->IndexById(2), -1);
    EXPECT_EQ(t.Captions()->IndexByName("b"), -1);
    ExpectMapsConsistent();

    a->SetName("");
    EXPECT_EQ(t.Captions()->IndexByName("a"), -1);
    a->SetName("again");
    ExpectMapsConsistent();

    // A caption outside the list must not take keys from the one inside it.
    TRQWCaption loose(t.Captions(), true, 7, "");
    loose.SetId(8);
    loose.SetName("loose");
    EXPECT_EQ(t.Captions()->IndexById(8), -1);
    EXPECT_EQ(t.Captions()->IndexByName("loose"), -1);
    ExpectMapsConsistent();
}

TEST_F(TranslationsTest, DeleteCaptionKeepsLookupsConsistent) {
    for (uint32_t id = 1; id <= 4; ++id) AddCaption(id, std::string("n").append(std::to_string(id)));
    t.Captions()->DeleteCaption(1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(t.Captions()->IndexById(2), -1);
    EXPECT_EQ(t.Captions()->IndexByName("n2"), -1);
    ExpectMapsConsistent();
}

TEST_F(TranslationsTest, WordsPerLanguage) {
    TRQWLanguage* pl = AddLanguage(L"pl", 1045);
    TRQWLanguage* en = AddLanguage(L"en", 1033);
    TRQWCaption* c = AddCaption(1, "x");
    c->AddWord(pl, L"tak");
    c->AddWord(pl, L"TAK");
    EXPECT_EQ(c->Count(), 1) << "one word per language";
    c->PutItemByLangId(1033, L"yes");
    EXPECT_EQ(c->GetItemByLang(en), L"yes");
    EXPECT_EQ(c->GetItemByLangId(1045), L"TAK");
    AddCaption(2, "y")->AddWord(en, L"Yes");

    EXPECT_EQ(t.Captions()->FindByLangId(1033, L"Yes", true)->Id(), 2u);
    EXPECT_EQ(t.Captions()->FindByLangId(1033, L"YES", false)->Id(), 1u);
    EXPECT_EQ(t.Captions()->FindByLangId(1033, L"YES", true), nullptr);
    EXPECT_EQ(t.Captions()->FindByLangId(1045, L"", true)->Id(), 2u) << "a missing word counts as empty";

    t.Languages()->DeleteLanguage(t.Languages()->IndexOf(en));
    EXPECT_EQ(c->Count(), 1);
    EXPECT_EQ(t.Captions()->GetItem(1)->Count(), 0);
    EXPECT_EQ(t.Captions()->GetCaption(pl, 1u), L"TAK");
}

TEST_F(TranslationsTest, FindNumeral) {
    AddCaption(10, "B1");
    AddCaption(20, "BX4");
    AddCaption(30, "BX34");
    struct Case {
        int32_t number;
        int32_t id;
    };
    for (const Case& c : {Case{1, 10}, Case{14, 20}, Case{4, 20}, Case{234, 30}, Case{2, -1}, Case{11, -1}})
        EXPECT_EQ(t.FindNumeral("B", c.number), c.id) << c.number;
    AddCaption(40, "B");
    EXPECT_EQ(t.FindNumeral("B", 2), 40);
    EXPECT_EQ(t.FindNumeral("B", 1234), 30);
}

TEST_F(TranslationsTest, GenNextIdComparesUnsigned) {
    EXPECT_EQ(t.Captions()->GenNextId(), 1u);
    AddCaption(3, "");
    AddCaption(10, "");
    EXPECT_EQ(t.Captions()->GenNextId(), 11u);
    AddCaption(0x80000000u, "");
    EXPECT_EQ(t.Captions()->GenNextId(), 0x80000001u);
}

TEST_F(TranslationsTest, SortsReorderAndRebuildMaps) {
    TRQWLanguage* en = AddLanguage(L"en", 1033);
    const uint32_t ids[] = {5, 0x90000000u, 1, 3, 2, 4};
    const char* names[] = {"delta", "Alpha", "charlie", "Echo", "bravo", "foxtrot"};
    const wchar_t* words[] = {L"e", L"F", L"b", L"A", L"d", L"C"};
    for (int i = 0; i < 6; ++i) AddCaption(ids[i], names[i])->AddWord(en, words[i]);

    t.Captions()->SortById(true);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 0x90000000u}));
    ExpectMapsConsistent();
    t.Captions()->SortById(false);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{0x90000000u, 5, 4, 3, 2, 1}));
    t.Captions()->SortByName(true);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{0x90000000u, 2, 1, 5, 3, 4}));
    ExpectMapsConsistent();
    t.Captions()->SortByLang(en, false);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{0x90000000u, 5, 2, 4, 1, 3}));
    ExpectMapsConsistent();
}

TEST_F(TranslationsTest, SortsManyCaptionsWithEqualKeys) {
    TRQWLanguage* en = AddLanguage(L"en", 1033);
    uint32_t x = 12345;
    for (int i = 0; i < 300; ++i) {
        x = x * 1664525u + 1013904223u;  // distinct ids over the whole unsigned range
        std::wstring word = L"w";
        word += static_cast<wchar_t>(L'a' + x % 7);
        AddCaption(x, "")->AddWord(en, i % 2 ? word : L"W" + word.substr(1));
    }
    for (bool ascending : {true, false}) {
        t.Captions()->SortById(ascending);
        const auto ids = Ids();
        for (size_t i = 1; i < ids.size(); ++i) ASSERT_EQ(ids[i - 1] < ids[i], ascending) << i;
        ExpectMapsConsistent();

        t.Captions()->SortByLang(en, ascending);
        ASSERT_EQ(t.Captions()->Count(), 300);
        for (int i = 1; i < 300; ++i) {
            const std::wstring a = t.Captions()->GetItem(i - 1)->GetItemByLang(en);
            const std::wstring b = t.Captions()->GetItem(i)->GetItemByLang(en);
            int c = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) - CSTR_EQUAL;
            ASSERT_TRUE(ascending ? c <= 0 : c >= 0) << i;
        }
        ExpectMapsConsistent();
    }
}

}  // namespace
