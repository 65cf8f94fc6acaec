#pragma once
// The About box: the plug-in's name and version, the host it is made for, its author and rights
// holder, the logo and the maker's web page. Its words come from the language module's manager by
// caption id; its placement is kept under the host's registry root.
#include <cstdint>
#include <string>

#include "foundation/uVsAutoScalingForm.h"
#include "localisation/controls/RQWButton.h"
#include "localisation/controls/RQWLabel.h"
#include "localisation/controls/RQWLangPanel.h"
#include "localisation/controls/RQWLinkButton.h"
#include "platform/vcl/ExtCtrls.h"

class TfKvTorvelAbout : public TVsAutoScalingForm {
public:
    // Applies the form's data; raises when the language module is not there to give it its words.
    explicit TfKvTorvelAbout(vcl::TComponent* AOwner);
    // Empties fKvTorvelAbout when it names this form, whoever frees it.
    ~TfKvTorvelAbout() override;

    vcl::TBevel* Bevel2 = nullptr;
    TRQWButton* bOK = nullptr;
    TRQWLinkButton* lWebPage = nullptr;
    TRQWLangPanel* RQW = nullptr;
    TRQWLabel* lName = nullptr;
    TRQWLabel* lVersion = nullptr;
    vcl::TBevel* Bevel1 = nullptr;
    TRQWLabel* lAuthorsLabel = nullptr;
    TRQWLabel* lHolderLabel = nullptr;
    TRQWLabel* lAuthors = nullptr;
    TRQWLabel* lHolder = nullptr;
    TRQWLabel* RQLabel1 = nullptr;
    vcl::TImage* iLogo = nullptr;
    // Where the window's placement is kept; set by the creator before the form is shown.
    std::wstring theRegRoot;

    void bOKClick(rtl::TPersistent* Sender);
    void FormShow(rtl::TPersistent* Sender);
    void FormCloseQuery(rtl::TPersistent* Sender, bool& CanClose);
    void RQWUpdateLanguage(rtl::TPersistent* Sender);

private:
    void LoadFormData();
    void SetVersionLine();
    // The word of a caption id in the current language; empty when there is none.
    std::wstring Word(int32_t aId) const;
};

// The open About box, none while it is closed.
extern TfKvTorvelAbout* fKvTorvelAbout;

// The maker's material the form shows.
namespace torvel_about {
inline constexpr wchar_t kAuthors[] = L"Tomasz Wrona";
inline constexpr wchar_t kHolder[] = L"\u00A9 2025 Velmar";
inline constexpr wchar_t kHolderLabel[] = L"Prawa autorskie:";
inline constexpr wchar_t kWebPage[] = L"velmar.example";
inline constexpr wchar_t kLogoResource[] = L"TORVEL_LOGO";
}  // namespace torvel_about
