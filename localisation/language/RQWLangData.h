#pragma once
// In-memory translations of one application: languages, captions (id, optional name) and one word
// per caption and language; the binary language file and the constants file.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "localisation/language/RQWError.h"
#include "platform/rtl/Classes.h"

// Raised by the language file's reader.
class ERQWLangData : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TRQWTranslations;
class TRQWLanguages;
class TRQWLanguage;
class TRQWCaptions;
class TRQWCaption;
class TRQWWord;
class TRQWLangFileReader;

// An ordered list of object pointers; whether it frees them is the owner's business.
template <typename T>
class TRQWPointerList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    T* GetItem(int aIndex) const { return items_.at(static_cast<size_t>(aIndex)); }
    void PutItem(int aIndex, T* aItem) { items_.at(static_cast<size_t>(aIndex)) = aItem; }
    T* Items(int aIndex) const { return GetItem(aIndex); }
    int IndexOf(const T* aItem) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == aItem) return static_cast<int>(i);
        return -1;
    }
    void Exchange(int a, int b) { std::swap(items_.at(static_cast<size_t>(a)), items_.at(static_cast<size_t>(b))); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    TRQWPointerList() = default;
    ~TRQWPointerList() = default;
    TRQWPointerList(const TRQWPointerList&) = delete;
    TRQWPointerList& operator=(const TRQWPointerList&) = delete;
    int Append(T* aItem) {
        items_.push_back(aItem);
        return Count() - 1;
    }
    void RemoveAt(int aIndex) { items_.erase(items_.begin() + aIndex); }
    std::vector<T*> items_;
};

class TRQWWord {
public:
    TRQWWord(TRQWLanguage* aLang, std::wstring aWord) : theLang(aLang), theWord(std::move(aWord)) {}
    TRQWLanguage* Lang() const { return theLang; }
    void SetLang(TRQWLanguage* aLang) { theLang = aLang; }
    const std::wstring& Word() const { return theWord; }
    void SetWord(std::wstring aWord) { theWord = std::move(aWord); }

private:
    TRQWLanguage* theLang;
    std::wstring theWord;
};

class TRQWLanguage {
public:
    // The default flag goes through the default rule: setting it clears it on every other language of the list.
    TRQWLanguage(TRQWLanguages* aLanguages, std::wstring aName, std::string aSymbol, std::string aTag, uint32_t aId,
                 bool aDefault);
    // Removes this language's words from every caption of the store.
    ~TRQWLanguage();
    TRQWLanguage(const TRQWLanguage&) = delete;
    TRQWLanguage& operator=(const TRQWLanguage&) = delete;

    TRQWLanguages* Languages() const { return theLanguages; }
    TRQWCaptions* Captions() const { return theCaptions; }
    const std::wstring& Name() const { return theName; }
    void SetName(std::wstring aName) { theName = std::move(aName); }
    uint32_t Id() const { return theId; }
    void SetId(uint32_t aId) { theId = aId; }
    const std::string& Symbol() const { return theSymbol; }
    void SetSymbol(std::string aSymbol) { theSymbol = std::move(aSymbol); }
    const std::string& Tag() const { return theTag; }
    void SetTag(std::string aTag) { theTag = std::move(aTag); }
    bool Default() const { return theDefault; }
    void SetDefault(bool aDefault);

private:
    TRQWLanguages* theLanguages;
    TRQWCaptions* theCaptions;
    std::wstring theName;
    uint32_t theId;
    std::string theSymbol;
    std::string theTag;
    bool theDefault = false;
};

class TRQWLanguages : public TRQWPointerList<TRQWLanguage> {
public:
    TRQWLanguages(TRQWTranslations* aTranslations, bool aFreeOnDestroy);
    ~TRQWLanguages();

    TRQWTranslations* Translations() const { return theTranslations; }
    TRQWCaptions* Captions() const { return theCaptions; }

    void Clear(bool aFree);
    // The first language added to an empty list becomes the default.
    void AddLanguage(TRQWLanguage* Language);
    void DeleteLanguage(int i);
    TRQWLanguage* LanguageById(uint32_t LangId) const;
    TRQWLanguage* LanguageByTag(const std::string& aTag) const;
    TRQWLanguage* GetDefault() const;
    TRQWLanguage* Default() const { return GetDefault(); }
    void SetDefault(TRQWLanguage* aLanguage);

private:
    TRQWTranslations* theTranslations;
    TRQWCaptions* theCaptions;
    bool theFreeOnDestroy;
};

class TRQWCaption : public TRQWPointerList<TRQWWord> {
public:
    // Neither adds the caption to aCaptions nor checks that id and name are unique.
    TRQWCaption(TRQWCaptions* aCaptions, bool aFreeOnDestroy, uint32_t aId, std::string aName);
    ~TRQWCaption();

    TRQWCaptions* Captions() const { return theCaptions; }
    TRQWLanguages* Langugages() const { return theLanguages; }
    uint32_t Id() const { return theId; }
    // Raise ERQWError when another caption of the list has the id or name already.
    void SetId(uint32_t aId);
    const std::string& Name() const { return theName; }
    void SetName(const std::string& aName);

    void Clear(bool aFree);
    void AddWord(TRQWLanguage* aLang, const std::wstring& aWord);
    void DeleteWord(int aIndex);
    TRQWWord* WordByLang(const TRQWLanguage* Lang) const;
    std::wstring GetItemByLang(const TRQWLanguage* aLang) const;
    void PutItemByLang(TRQWLanguage* aLang, const std::wstring& aWord);
    std::wstring GetItemByLangId(uint32_t aLangId) const;
    void PutItemByLangId(uint32_t aLangId, const std::wstring& aWord);

private:
    bool InList() const;

    TRQWCaptions* theCaptions;
    TRQWLanguages* theLanguages;
    uint32_t theId;
    std::string theName;
    bool theFreeOnDestroy;
};

class TRQWCaptions : public TRQWPointerList<TRQWCaption> {
public:
    TRQWCaptions(TRQWTranslations* aTranslations, bool aFreeOnDestroy);
    ~TRQWCaptions();

    TRQWTranslations* Translations() const { return theTranslations; }

    void Clear(bool aFree);
    // Raises before anything changes when the id or the non-empty name is taken; the list owns the caption
    // only once this returns.
    int AddCaption(TRQWCaption* aCaption);
    void DeleteCaption(int aIndex);
    void RebuildMaps();
    int IndexById(uint32_t aId) const;
    int IndexByName(const std::string& aName) const;
    // Empty text when the caption or its word is missing, or aLang is none.
    std::wstring GetCaption(const TRQWLanguage* aLang, uint32_t aId) const;
    std::wstring GetCaption(const TRQWLanguage* aLang, const std::string& aName) const;
    TRQWCaption* FindByLangId(uint32_t aLangId, const std::wstring& aWord, bool aCaseSensitive) const;
    void SortById(bool aAscending);
    void SortByName(bool aAscending);
    void SortByLang(const TRQWLanguage* aLanguage, bool aAscending);
    uint32_t GenNextId() const;

private:
    friend class TRQWCaption;
    template <typename Less>
    void QuickSort(int aLow, int aHigh, const Less& aLess);

    TRQWTranslations* theTranslations;
    bool theFreeOnDestroy;
    std::unordered_map<std::string, int> theNameMap;
    std::map<uint32_t, int> theIdMap;
};

class TRQWTranslations {
public:
    TRQWTranslations();
    ~TRQWTranslations();
    TRQWTranslations(const TRQWTranslations&) = delete;
    TRQWTranslations& operator=(const TRQWTranslations&) = delete;

    int32_t Version() const { return theVersion; }
    TRQWLanguages* Languages() const { return theLanguages.get(); }
    TRQWCaptions* Captions() const { return theCaptions.get(); }

    void ClearData();
    // Id of the caption holding the form of aCaptionName for aNumber, or -1.
    int32_t FindNumeral(const std::string& aCaptionName, int32_t aNumber) const;
    bool WriteConsts(const std::wstring& aFileName) const;
    bool WriteLangData(const std::wstring& aFileName) const;
    // Replaces the whole content from the file; on failure the previous content stays and false is returned.
    bool ReadLangData(const std::wstring& aFileName);

private:
    void ReadContent(TRQWLangFileReader& aReader);

    int32_t theVersion = 256;
    std::unique_ptr<TRQWCaptions> theCaptions;
    std::unique_ptr<TRQWLanguages> theLanguages;
};

class TRQWLangFileWriter : public rtl::TFileStream {
public:
    explicit TRQWLangFileWriter(const std::wstring& aFileName);
    void WriteInteger(int32_t aValue);
    void WriteBoolean(bool aValue);
    void WriteChar(char aValue);
    void WriteExtended(long double aValue);
    void WriteString(const std::string& aValue);
    void WriteWideString(const std::wstring& aValue);
};

// Every read that gets fewer bytes than it asks for raises ERQWLangData "Error reading file!".
// The file is read into memory whole when the reader is made, and parsed from there.
class TRQWLangFileReader : public rtl::TMemoryStream {
public:
    explicit TRQWLangFileReader(const std::wstring& aFileName);
    int32_t ReadInteger();
    bool ReadBoolean();
    char ReadChar();
    long double ReadExtended();
    std::string ReadString();
    std::wstring ReadWideString();
    // Raises like a short read unless aCount records of at least aMinSize bytes each can still follow.
    void CheckCount(int32_t aCount, int64_t aMinSize);

private:
    void ReadExact(void* aBuffer, int64_t aCount);
};
