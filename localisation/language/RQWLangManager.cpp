/*
 * Keeps the current language and answers caption lookups from the loaded translations, with
 * built-in names as the fallback for panel states. A change of language, charset or state ids ends
 * in UpdateLanguage, which walks the application's components, sends messages to the translated
 * controls and then raises the change events. The constructor also chains the manager into the
 * global application and screen events, so handlers that were there before keep being called until
 * the destructor puts them back. While the component is still loading, SetLanguageFile just
 * remembers the name, and Loaded takes over from there.
 */
#include "localisation/language/RQWLangManager.h"
#include "foundation/uVsCodePage.h"

#include <cwctype>
#include <optional>
#include <vector>

#include "foundation/uVsModule.h"
#include "platform/rtl/FileUtils.h"
#include "platform/vcl/Controls.h"

namespace {

// The run-time library's string-to-integer rule: optional blanks and sign, decimal or "$" hexadecimal.
std::optional<int32_t> TryStrToInt(std::wstring_view s) {
    // Parses left to right: blanks, sign, prefix, digits. Nothing may follow the digits, so " 12"
    // gives 12 while "12 " is rejected.
    size_t i = 0;
    while (i < s.size() && s[i] == L' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) negative = s[i++] == L'-';
    int base = 10;
    if (i < s.size() && s[i] == L'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    // Reaching the end here means there are no digits: an empty text, blanks, a lone sign, or a
    // bare "$" or "0x".
    if (i >= s.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        wchar_t c = s[i];
        int digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (base == 16 && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else if (base == 16 && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so the 64-bit accumulator cannot overflow however long the
        // text is.
        if (value > 0xFFFFFFFFLL) return std::nullopt;
    }
    if (base == 10) {
        // The negative range reaches one further: "-2147483648" passes, "2147483648" does not.
        if (negative ? value > 0x80000000LL : value > 0x7FFFFFFFLL) return std::nullopt;
        return static_cast<int32_t>(negative ? -value : value);
    }
    // Hexadecimal texts give the 32-bit pattern.
    int32_t bits = static_cast<int32_t>(static_cast<uint32_t>(value));
    // "$FFFFFFFF" gives -1 and "-$10" gives -16.
    return negative ? -bits : bits;
}

std::string ToAnsi(const std::wstring& text) { return TVsCodePage::WideStringToCodePage(text, CP_ACP); }

// Self-referring or mutually referring variables would expand for ever.
constexpr int kMaxSubstitutions = 64;
// Tested before each substitution, not after it, so the last replacement can still leave a longer
// text.
constexpr size_t kMaxDecodedLength = 32767;

}  // namespace

// Each existing handler is saved before it is overwritten, because the replacements call the saved
// ones first. Without both Application and Screen nothing is hooked, and fHooked stays false so
// that the destructor restores nothing.
TRQWLangManager::TRQWLangManager(vcl::TComponent* AOwner)
    : vcl::TComponent(AOwner),
      theOnUpdateCaptions(std::make_unique<TVsMulticastEvent<rtl::TNotifyEvent>>()),
      fUserProfile(std::make_unique<TRQWUserProfile>()),
      theTranslations(std::make_unique<TRQWTranslations>()) {
    fUserProfile->OnProfileChange = OnUserProfileChange;
    if (vcl::Application && vcl::Screen) {
        fOldOnException = vcl::Application->OnException;
        vcl::Application->OnException = rtl::MakeMethod<&TRQWLangManager::ApplicationException>(this);
        fOldActiveControlChange = vcl::Screen->OnActiveControlChange;
        vcl::Screen->OnActiveControlChange = rtl::MakeMethod<&TRQWLangManager::ActiveControlChanged>(this);
        fOldActiveFormChange = vcl::Screen->OnActiveFormChange;
        vcl::Screen->OnActiveFormChange = rtl::MakeMethod<&TRQWLangManager::ActiveFormChanged>(this);
        fHooked = true;
    }
}

// The screen handlers are put back before the profile and the translations are freed, so a focus
// change during the rest of the teardown no longer arrives here.
TRQWLangManager::~TRQWLangManager() {
    theOnUpdateCaptions.reset();
    if (fHooked && vcl::Screen) {
        vcl::Screen->OnActiveFormChange = fOldActiveFormChange;
        vcl::Screen->OnActiveControlChange = fOldActiveControlChange;
    }
    // An application that is freeing its components (this manager among them) has no handler left to keep.
    if (fHooked && vcl::Application && !vcl::Application->IsDestroying())
        vcl::Application->OnException = fOldOnException;
    fUserProfile.reset();
    // The pointer refers to a language held by the translations, which are freed next.
    fCurrentLanguage = nullptr;
    theTranslations.reset();
}

// The inherited call comes first: as long as IsLoading() holds, SetLanguageFile would store the
// name again and read nothing.
void TRQWLangManager::Loaded() {
    vcl::TComponent::Loaded();
    if (OnLangFileNeeded)
        OnLangFileNeeded(this);
    else
        SetLanguageFile(fLanguageFile);
}

// The initial ids give "-1;-1;-1;-1;-1", a form that SetStateNamesLangData reads back to the same
// values.
std::wstring TRQWLangManager::StateNamesLangData() const {
    std::wstring text;
    for (size_t i = 0; i < fStateIndices.size(); ++i) {
        if (i) text += L';';
        text += std::to_wstring(fStateIndices[i]);
    }
    return text;
}

// Parses into a local array and commits at the end, so a bad item in the middle leaves the old ids
// in place and sends no update.
void TRQWLangManager::SetStateNamesLangData(const std::wstring& Value) {
    std::wstring_view rest(Value);
    // "1;2;3;4;5;" therefore yields five items, while "1;2;3;4;5;;" keeps an empty sixth and fails
    // the count below.
    if (!rest.empty() && rest.back() == L';') rest.remove_suffix(1);
    if (rest.empty()) return;
    std::vector<std::wstring_view> items;
    for (;;) {
        size_t pos = rest.find(L';');
        items.push_back(rest.substr(0, pos));
        if (pos == std::wstring_view::npos) break;
        rest.remove_prefix(pos + 1);
    }
    if (items.size() != fStateIndices.size()) return;
    TRQWStateIndices ids;
    for (size_t i = 0; i < items.size(); ++i) {
        auto id = TryStrToInt(items[i]);
        if (!id) return;
        ids[i] = *id;
    }
    SetRawStateIndices(ids);
}

// Carries the chosen language over to the new file by its id, because the language object itself
// does not outlive the read.
void TRQWLangManager::SetLanguageFile(const std::wstring& Value) {
    if (IsLoading()) {
        fLanguageFile = Value;
        return;
    }
    const bool hadLanguage = fCurrentLanguage != nullptr;
    const uint32_t previousId = hadLanguage ? fCurrentLanguage->Id() : 0;
    // The read replaces the languages, so the old current language is gone from here on.
    fCurrentLanguage = nullptr;
    // An empty name unloads: the data is cleared and the controls and listeners are still told,
    // now with no current language.
    if (Value.empty()) {
        fLanguageFile = Value;
        theTranslations->ClearData();
        SetCurrentLanguage(nullptr);
        return;
    }
    // The name is stored as given, with its "$(name)" references, so RealLanguageFile can expand
    // it afresh on each call. After a failed read the previous name stays.
    if (theTranslations->ReadLangData(DecodeFileName(Value))) fLanguageFile = Value;
    TRQWLanguages* languages = theTranslations->Languages();
    // With no language before, the Windows locale of the user picks one; if the file lacks the
    // wanted id, its default language is used.
    uint32_t wanted = hadLanguage ? previousId : static_cast<uint32_t>(GetUserDefaultLCID());
    TRQWLanguage* language = languages->LanguageById(wanted);
    SetCurrentLanguage(language ? language : languages->GetDefault());
}

// Value is held without ownership, so it must stay alive until it is replaced.
void TRQWLangManager::SetCurrentLanguage(TRQWLanguage* Value) {
    fCurrentLanguage = Value;
    UpdateLanguage();
}

// Setting the same charset again is silent, unlike the language and state id setters, which notify
// even when nothing changed.
void TRQWLangManager::SetCharset(uint8_t Value) {
    if (Value == fCharset) return;
    fCharset = Value;
    UpdateLanguage();
}

// Copies into the owned profile, so a pointer obtained from UserProfile() stays valid.
void TRQWLangManager::SetUserProfile(const TRQWUserProfile* Value) { fUserProfile->Assign(Value); }

bool TRQWLangManager::TranslationsLoaded() const { return theTranslations->Captions()->Count() > 0; }

void TRQWLangManager::SetRawStateIndices(const TRQWStateIndices& Value) {
    fStateIndices = Value;
    UpdateLanguage();
}

void TRQWLangManager::SetStateIndex(TRQWState i, int32_t v) {
    fStateIndices[i] = v;
    UpdateLanguage();
}

// A blank translation counts as missing, so sBrowse then shows "Browse".
std::wstring TRQWLangManager::StateNames(TRQWState i) const {
    std::wstring name = GetCaption(fStateIndices[i]);
    return name.empty() ? std::wstring(DefaultStateNames[i]) : name;
}

std::wstring TRQWLangManager::GetCaption(int32_t aId) const {
    return theTranslations->Captions()->GetCaption(fCurrentLanguage, static_cast<uint32_t>(aId));
}

std::wstring TRQWLangManager::GetCaption(const std::string& aName) const {
    return theTranslations->Captions()->GetCaption(fCurrentLanguage, aName);
}

std::string TRQWLangManager::GetAnsiCaption(int32_t aId) const { return ToAnsi(GetCaption(aId)); }

std::string TRQWLangManager::GetAnsiCaption(const std::string& aName) const { return ToAnsi(GetCaption(aName)); }

int32_t TRQWLangManager::FindNumeralId(const std::string& aCaptionName, int32_t aNumber) const {
    return theTranslations->FindNumeral(aCaptionName, aNumber);
}

// -1 is the "not found" answer and is caught here, before it could be looked up as a caption id.
std::wstring TRQWLangManager::FindNumeral(const std::string& aCaptionName, int32_t aNumber) const {
    int32_t id = FindNumeralId(aCaptionName, aNumber);
    return id == -1 ? std::wstring() : GetCaption(id);
}

// Without an Application object the box comes straight from Windows and has no owner window.
int TRQWLangManager::MessageBox(int32_t aCaptionId, int32_t aTitleId, UINT aFlags) {
    std::wstring title = GetCaption(aTitleId);
    std::wstring text = GetCaption(aCaptionId);
    return vcl::Application ? vcl::Application->MessageBox(text, title, aFlags)
                            : ::MessageBoxW(nullptr, text.c_str(), title.c_str(), aFlags);
}

// The arguments fill the body text; the title is shown as translated, without formatting.
int TRQWLangManager::FormatMessageBox(int32_t aCaptionId, std::initializer_list<rtl::TVarRec> aArgs,
                                      int32_t aTitleId, UINT aFlags) {
    std::wstring title = GetCaption(aTitleId);
    std::wstring text = rtl::Format(GetCaption(aCaptionId), aArgs);
    return vcl::Application ? vcl::Application->MessageBox(text, title, aFlags)
                            : ::MessageBoxW(nullptr, text.c_str(), title.c_str(), aFlags);
}

// Each pass replaces the first reference and searches again from the start, so a variable's value
// may contain references itself. If LANG holds "de", "$(LANG)\app.lng" becomes "de\app.lng", which
// is relative and so goes behind the module's folder. An unset variable is replaced by nothing.
std::wstring TRQWLangManager::DecodeFileName(const std::wstring& aFileName) const {
    std::wstring result = aFileName;
    for (int substitutions = 0; substitutions < kMaxSubstitutions && result.size() <= kMaxDecodedLength;
         ++substitutions) {
        size_t start = result.find(L"$(");
        if (start == std::wstring::npos) break;
        size_t end = result.find(L')', start + 2);
        // An unclosed "$(" ends the expansion and stays in the name.
        if (end == std::wstring::npos) break;
        std::wstring name = result.substr(start + 2, end - start - 2);
        result.replace(start, end - start + 1, GetEnvVariable(name));
    }
    // Tested after the expansion, because a variable may supply the drive or the leading
    // backslash.
    if (IsRelativeFileName(result)) result = rtl::ExtractFilePath(GetModuleName()) + result;
    return result;
}

// Controls are told before the events fire, so an event handler that adjusts a control's text is
// not overwritten by the same update.
void TRQWLangManager::UpdateLanguage() {
    if (vcl::Application) {
        for (int i = 0; i < vcl::Application->ComponentCount(); ++i) {
            vcl::TComponent* c = vcl::Application->Components(i);
            if (dynamic_cast<vcl::TWinControl*>(c)) UpdateChildrenLanguage(c);
        }
    }
    if (OnUpdateLanguage) OnUpdateLanguage(this);
    theOnUpdateCaptions->Invoke()(this);
}

// Walks by ownership, not by visual parent. A component that receives the message is not descended
// into; an unaware window control that owns components is.
void TRQWLangManager::UpdateChildrenLanguage(vcl::TComponent* aParent) {
    for (int i = 0; i < aParent->ComponentCount(); ++i) {
        vcl::TComponent* c = aParent->Components(i);
        // The mark class says nothing about the base, so a class carrying IRQWLangBoundPanel must
        // also derive from TControl for the cast below to hold.
        if (dynamic_cast<IRQWLangBoundPanel*>(c) || IsLanguageAware(c)) {
            // A panel only raises its own event; the form owns the panel's controls, so they are reached here.
            static_cast<vcl::TControl*>(c)->Perform(WM_RQW_UPDATELANGUAGE, 0, 0);
        } else if (dynamic_cast<vcl::TWinControl*>(c) && c->ComponentCount() > 0) {
            // A container that owns controls of its own, such as a frame.
            UpdateChildrenLanguage(c);
        } else {
            OutputDebugStringW(c->Name().c_str());
        }
    }
}

// Looks at the components each form owns directly and, unlike UpdateChildrenLanguage, does not
// descend into nested owners.
void TRQWLangManager::ApplyUserRights() {
    if (!vcl::Application) return;
    for (int i = 0; i < vcl::Application->ComponentCount(); ++i) {
        auto* form = dynamic_cast<vcl::TForm*>(vcl::Application->Components(i));
        if (!form) continue;
        for (int j = 0; j < form->ComponentCount(); ++j) {
            vcl::TComponent* c = form->Components(j);
            if (IsLanguageAware(c)) static_cast<vcl::TControl*>(c)->Perform(WM_RQW_RIGHTSCHANGED, 0, 0);
        }
    }
}

// The handler saved at construction runs first, then the manager's own event, then the panels of
// the active form, so both handlers have finished before a panel reacts.
void TRQWLangManager::ActiveControlChanged(rtl::TPersistent*) {
    if (fOldActiveControlChange) fOldActiveControlChange(vcl::Screen);
    if (OnActiveControlChange) OnActiveControlChange(this);
    vcl::TForm* form = vcl::Screen ? vcl::Screen->ActiveForm() : nullptr;
    if (!form) return;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        vcl::TComponent* c = form->Components(i);
        auto* panel = dynamic_cast<vcl::TWinControl*>(c);
        // A panel that has no parent yet is skipped.
        if (panel && dynamic_cast<IRQWLangBoundPanel*>(c) && panel->Parent())
            panel->Perform(WM_RQW_ACTIVECONTROLCHANGED, 0, 0);
    }
}

void TRQWLangManager::ActiveFormChanged(rtl::TPersistent*) {
    if (fOldActiveFormChange) fOldActiveFormChange(vcl::Screen);
    if (OnActiveFormChange) OnActiveFormChange(this);
}

// Assigning the manager's OnException adds a listener and does not displace the handler the
// application had before.
void TRQWLangManager::ApplicationException(rtl::TPersistent* Sender, const std::exception& E) {
    if (fOldOnException) fOldOnException(Sender, E);
    if (OnException) OnException(Sender, E);
}

// Where the shortcut's text is "Ctrl+S", the name "Save" gives "<Ctrl+S> Save" and the three
// spaces.
std::wstring FormatHotKeyText(TShortCut aShortCut, const std::wstring& aName) {
    return L"<" + ShortCutToText(aShortCut) + L"> " + aName + L"   ";
}

// The control answers the query with the message's own number, so the 0 of a control that ignores
// the message reads as "not aware". A null pointer or a component that is no control gives false.
bool IsLanguageAware(vcl::TComponent* aComponent) {
    auto* control = dynamic_cast<vcl::TControl*>(aComponent);
    return control && control->Perform(WM_RQW_QUERYAWARE, 0, 0) == static_cast<LRESULT>(WM_RQW_QUERYAWARE);
}

std::wstring GetEnvVariable(const std::wstring& aName) {
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD n = GetEnvironmentVariableW(aName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) return {};
        // On success n leaves out the terminator and is below the buffer size; otherwise it is the
        // size needed, terminator included. A value of 300 characters returns 301 first, then 300
        // on the second pass.
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        // This loops instead of retrying once, since the variable may grow between two calls.
        value.resize(n);
    }
}

// Judges the text alone, without touching the disk: "C:app.lng" is not relative, "..\app.lng" is.
bool IsRelativeFileName(const std::wstring& aName) {
    if (!aName.empty() && aName[0] == L'\\') return false;
    if (aName.size() >= 2 && ((aName[0] >= L'A' && aName[0] <= L'Z') || (aName[0] >= L'a' && aName[0] <= L'z')) &&
        aName[1] == L':')
        return false;
    return true;
}
