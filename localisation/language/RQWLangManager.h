#pragma once
// The language manager: owns the translations, keeps the current language, answers captions and
// tells every translated control and every listener when the language changes.
#include <windows.h>

#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/uVsMulticastEvent.h"
#include "localisation/language/RQWError.h"
#include "localisation/language/RQWLangData.h"
#include "localisation/language/RQWMessages.h"
#include "localisation/language/RQWUserRights.h"
#include "platform/rtl/ByteSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Method.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

enum TRQWState : uint8_t { sEdit, sInsert, sBrowse, sSelect, sReset };
// A set of panel states in one byte, bit n for the state of value n.
using TRQWStates = rtl::TByteSet<TRQWState, 5>;
enum TRQWHotKeyStyle : uint8_t { hksAlwaysActive, hksActiveWhenFocused };

inline constexpr std::array<std::wstring_view, 5> DefaultStateNames = {L"Edit", L"Insert", L"Browse", L"Select",
                                                                       L"Please wait..."};

using TRQWStateIndices = std::array<int32_t, 5>;

// How a control keeps one translated text: its caption id (-1: not translated), the untranslated text
// and the suffix shown after the translation.
struct TRQWCaptionData {
    int32_t Id = -1;
    std::wstring DefText;
    std::wstring Suffix;
};
using TRQWExceptionEvent = vcl::TExceptionEvent;

// The language-bound panel carries this mark, so the manager can address it: the panel does not
// answer WM_RQW_QUERYAWARE.
class IRQWLangBoundPanel {
public:
    virtual ~IRQWLangBoundPanel() = default;
};

class TRQWLangManager : public vcl::TComponent {
public:
    explicit TRQWLangManager(vcl::TComponent* AOwner);
    ~TRQWLangManager() override;

    // A design-time label: reads empty, writing does nothing.
    std::wstring About() const { return {}; }
    void SetAbout(const std::wstring&) {}
    // The five state caption ids as "id;id;id;id;id".
    std::wstring StateNamesLangData() const;
    // Commits only exactly five integers (one trailing ";" allowed); anything else changes nothing.
    void SetStateNamesLangData(const std::wstring& Value);
    const std::wstring& LanguageFile() const noexcept { return fLanguageFile; }
    void SetLanguageFile(const std::wstring& Value);
    uint8_t Charset() const noexcept { return fCharset; }
    void SetCharset(uint8_t Value);
    TRQWUserProfile* UserProfile() const noexcept { return fUserProfile.get(); }
    void SetUserProfile(const TRQWUserProfile* Value);

    rtl::TNotifyEvent OnGetUserProfile;
    rtl::TNotifyEvent OnUserProfileChange;
    rtl::TNotifyEvent OnActiveControlChange;
    rtl::TNotifyEvent OnActiveFormChange;
    TRQWExceptionEvent OnException;
    rtl::TNotifyEvent OnUpdateLanguage;
    rtl::TNotifyEvent OnLangFileNeeded;

    bool TranslationsLoaded() const;
    TRQWTranslations* Translations() const noexcept { return theTranslations.get(); }
    TRQWLanguage* CurrentLanguage() const noexcept { return fCurrentLanguage; }
    // Stores without any check and always runs UpdateLanguage.
    void SetCurrentLanguage(TRQWLanguage* Value);
    const TRQWStateIndices& RawStateIndices() const noexcept { return fStateIndices; }
    void SetRawStateIndices(const TRQWStateIndices& Value);
    int32_t StateIndices(TRQWState i) const { return fStateIndices[i]; }
    void SetStateIndex(TRQWState i, int32_t v);
    // The state's caption in the current language, else its default name.
    std::wstring StateNames(TRQWState i) const;
    std::wstring RealLanguageFile() const { return DecodeFileName(fLanguageFile); }
    TVsMulticastEvent<rtl::TNotifyEvent>& OnUpdateCaptions() const noexcept { return *theOnUpdateCaptions; }

    // Empty text when the caption, its word or the current language is missing.
    std::wstring GetCaption(int32_t aId) const;
    std::wstring GetCaption(const std::string& aName) const;
    std::string GetAnsiCaption(int32_t aId) const;
    std::string GetAnsiCaption(const std::string& aName) const;
    int32_t FindNumeralId(const std::string& aCaptionName, int32_t aNumber) const;
    std::wstring FindNumeral(const std::string& aCaptionName, int32_t aNumber) const;

    int MessageBox(int32_t aCaptionId, int32_t aTitleId, UINT aFlags);
    // The caption is a format text from the language file: a mismatch with aArgs raises EConvertError
    // before any box is shown.
    int FormatMessageBox(int32_t aCaptionId, std::initializer_list<rtl::TVarRec> aArgs, int32_t aTitleId,
                         UINT aFlags);

    // Expands "$(name)" environment references; a relative result is put beside this library.
    std::wstring DecodeFileName(const std::wstring& aFileName) const;

    // The one notification path: the translated controls of every form, OnUpdateLanguage, OnUpdateCaptions.
    void UpdateLanguage();
    void UpdateChildrenLanguage(vcl::TComponent* aParent);

    virtual void ApplyUserRights();
    virtual void ActiveControlChanged(rtl::TPersistent* Sender);
    virtual void ActiveFormChanged(rtl::TPersistent* Sender);
    virtual void ApplicationException(rtl::TPersistent* Sender, const std::exception& E);

protected:
    // Asks OnLangFileNeeded for the language file, or loads the one already set.
    void Loaded() override;

private:
    std::unique_ptr<TVsMulticastEvent<rtl::TNotifyEvent>> theOnUpdateCaptions;
    uint8_t fCharset = 1;
    std::unique_ptr<TRQWUserProfile> fUserProfile;
    rtl::TNotifyEvent fOldActiveControlChange;
    rtl::TNotifyEvent fOldActiveFormChange;
    TRQWExceptionEvent fOldOnException;
    bool fHooked = false;
    std::wstring fLanguageFile;
    TRQWLanguage* fCurrentLanguage = nullptr;
    std::unique_ptr<TRQWTranslations> theTranslations;
    TRQWStateIndices fStateIndices{-1, -1, -1, -1, -1};
};

// Shortcuts and their texts are the platform's, as menus show them.
using vcl::scAlt;
using vcl::scCtrl;
using vcl::scShift;
using vcl::ShortCutToText;
using vcl::TShortCut;

// One hot-key line of a panel: "<" the shortcut's text "> " aName and three spaces.
std::wstring FormatHotKeyText(TShortCut aShortCut, const std::wstring& aName);

// A control that answers WM_RQW_QUERYAWARE with 0x0508.
bool IsLanguageAware(vcl::TComponent* aComponent);
// The value of the environment variable, or empty text when it is not set.
std::wstring GetEnvVariable(const std::wstring& aName);
// False for "\..." and for a drive letter with a colon; true otherwise, also for the empty name.
bool IsRelativeFileName(const std::wstring& aName);
