/*
 * Supplies the crash reporter's dialogs with texts, taken from a registered language manager or,
 * without one, from a built-in English table. RegisterDefaultMadTexts fills that table and
 * SetMadExceptLangManager connects the manager and installs the assistant hook.
 * UpdateMadExceptTexts then pushes the fixed texts into the reporter's settings, whereas
 * assistants are translated through the hook as they are created. The table, the manager pointer
 * and the hook state are shared by the whole module until FreeDefaultMadTexts releases them.
 */
#include "localisation/language/uMadExceptRQW.h"
#include "foundation/uVsCodePage.h"

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/vcl/Components.h"

namespace {

using TTextTable = std::vector<std::pair<std::string, std::wstring>>;

// Null before registration and after release; GetMadText then answers with empty text.
std::unique_ptr<TTextTable> defaultTexts;
// Not owned. It is cleared either by WithdrawManager or by the watch below.
TRQWLangManager* langManager = nullptr;

// Hears of the registered manager's destruction, so a crash after it never reaches a freed manager.
class TManagerWatch : public vcl::TComponent {
public:
    TManagerWatch() : vcl::TComponent(nullptr) {}

protected:
    // Removal notices can concern other components too, so the pointer is compared before it is
    // dropped. From then on GetMadText uses the built-in table again.
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override {
        vcl::TComponent::Notification(AComponent, Operation);
        if (Operation == vcl::TOperation::opRemove && AComponent == langManager) langManager = nullptr;
    }
};

// Created with the first manager and reused for later ones.
std::unique_ptr<TManagerWatch> managerWatch;
bool hookInstalled = false;
// Meaningful while hookInstalled is true; it may be null even then, if no hook was set before.
crash::TAssistantCreateHook previousHook = nullptr;

using TSetter = void (crash::TModuleSettings::*)(const std::wstring&);

// Pairs a caption name with the settings member that takes its text, so a further pushed text
// needs just one more row in the table below.
struct TPushedText {
    const char* Name;
    TSetter Set;
};

// Each name here also needs an entry in the table of RegisterDefaultMadTexts, or its text is empty
// when no manager is registered.
const TPushedText kPushedTexts[] = {
    {"cLangMadTitleBar", &crash::TModuleSettings::SetTitleBar},
    {"cLangMadExceptMsg", &crash::TModuleSettings::SetExceptMsg},
    {"cLangMadFrozenMsg", &crash::TModuleSettings::SetFrozenMsg},
    {"cLangMadBitFaultMsg", &crash::TModuleSettings::SetBitFaultMsg},
    {"cLangMadSendBtnCaption", &crash::TModuleSettings::SetSendBtnCaption},
    {"cLangMadSaveBtnCaption", &crash::TModuleSettings::SetSaveBtnCaption},
    {"cLangMadPrintBtnCaption", &crash::TModuleSettings::SetPrintBtnCaption},
    {"cLangMadShowBtnCaption", &crash::TModuleSettings::SetShowBtnCaption},
    {"cLangMadContinueBtnCaption", &crash::TModuleSettings::SetContinueBtnCaption},
    {"cLangMadRestartBtnCaption", &crash::TModuleSettings::SetRestartBtnCaption},
    {"cLangMadCloseBtnCaption", &crash::TModuleSettings::SetCloseBtnCaption},
    {"cLangMadOkBtnCaption", &crash::TModuleSettings::SetOkBtnCaption},
    {"cLangMadDetailsBtnCaption", &crash::TModuleSettings::SetDetailsBtnCaption},
    {"cLangMadPleaseWaitTitle", &crash::TModuleSettings::SetPleaseWaitTitle},
    {"cLangMadPleaseWaitText", &crash::TModuleSettings::SetPleaseWaitText},
    {"cLangMadMailSubject", &crash::TModuleSettings::SetMailSubject},
    {"cLangMadMailBody", &crash::TModuleSettings::SetMailBody},
    {"cLangMadSendBoxTitle", &crash::TModuleSettings::SetSendBoxTitle},
    {"cLangMadPrepareAttachMsg", &crash::TModuleSettings::SetPrepareAttachMsg},
    {"cLangMadMxLookupMsg", &crash::TModuleSettings::SetMxLookupMsg},
    {"cLangMadConnectMsg", &crash::TModuleSettings::SetConnectMsg},
    {"cLangMadSendMailMsg", &crash::TModuleSettings::SetSendMailMsg},
    {"cLangMadFieldsMsg", &crash::TModuleSettings::SetFieldsMsg},
    {"cLangMadSendAttachMsg", &crash::TModuleSettings::SetSendAttachMsg},
    {"cLangMadSendFinalizeMsg", &crash::TModuleSettings::SetSendFinalizeMsg},
    {"cLangMadSendFailureMsg", &crash::TModuleSettings::SetSendFailureMsg},
};

std::string ToAnsi(const std::wstring& text) { return TVsCodePage::WideStringToCodePage(text, CP_ACP); }

// The text passed in is the caption name and is overwritten by its translation, so this must run
// once per text: a second run would look up the translation as if it were a name.
void Translate(std::wstring& aText) { aText = GetMadText(ToAnsi(aText)); }

// Ends the notification link as well as the pointer, so the old manager keeps no reference to the
// watch. Without a manager it does nothing.
void WithdrawManager() noexcept {
    if (langManager && managerWatch) langManager->RemoveFreeNotification(managerWatch.get());
    langManager = nullptr;
}

}  // namespace

// Can be called again; the new table then replaces the old one.
void RegisterDefaultMadTexts() {
    auto table = std::make_unique<TTextTable>();
    *table = {
        {"cLangMadTitleBar", L"%appname%"},
        {"cLangMadExceptMsg", L"An application error occurred."},
        {"cLangMadFrozenMsg", L"The application seems to be frozen."},
        {"cLangMadBitFaultMsg", L"It seems that the file \"%modname%\" is damaged!"},
        {"cLangMadSendBtnCaption", L"REPORT THE ERROR"},
        {"cLangMadSaveBtnCaption", L"Save"},
        {"cLangMadPrintBtnCaption", L"Print"},
        {"cLangMadShowBtnCaption", L"Show details"},
        {"cLangMadContinueBtnCaption", L"Continue using the application"},
        {"cLangMadRestartBtnCaption", L"Restart application"},
        {"cLangMadCloseBtnCaption", L"Close application"},
        {"cLangMadOkBtnCaption", L"&OK"},
        {"cLangMadDetailsBtnCaption", L"&Details"},
        {"cLangMadPleaseWaitTitle", L"Please wait..."},
        {"cLangMadPleaseWaitText", L"Please wait a moment..."},
        {"cLangMadMailSubject", L"Bug report"},
        {"cLangMadMailBody", L"Please find the bug report attached."},
        {"cLangMadSendBoxTitle", L"Sending bug report..."},
        {"cLangMadPrepareAttachMsg", L"Preparing attachments..."},
        {"cLangMadMxLookupMsg", L"Searching for mail server..."},
        {"cLangMadConnectMsg", L"Connecting to server..."},
        {"cLangMadAuthMsg", L"Authenticating..."},
        {"cLangMadSendMailMsg", L"Sending..."},
        {"cLangMadFieldsMsg", L"Setting up connection..."},
        {"cLangMadSendAttachMsg", L"Sending attachments..."},
        {"cLangMadSendFinalizeMsg", L"Finalizing..."},
        {"cLangMadSendFailureMsg",
         L"We are sorry but sending the bug report has failed. Please check your Internet connection."},
        {"cLangMadSendAssistant", L"Send bug report"},
        {"cLangMadSaveAssistant", L"Save bug report"},
        {"cLangMadPrintAssistant", L"Print bug report"},
        {"cLangMadContactForm", L"Contact details"},
        {"cLangMadContinue", L"Next >>"},
        {"cLangMadSkip", L"Skip >>"},
        {"cLangMadCancel", L"Cancel"},
        {"cLangMadYourName", L"Your name:"},
        {"cLangMadYourEmail", L"Your e-mail address:"},
        {"cLangMadRememberMe", L"Remember me"},
        {"cLangMadDetailsForm", L"Error details"},
        {"cLangMadDetails", L"In what situation did the error occur?"},
        {"cLangMadScrShotForm", L"The screen view at the time the error occurred"},
        {"cLangMadAttachCheck", L"Attach a screenshot to the bug report"},
        {"cLangMadEditImage", L"(click image to edit it)"},
    };
    // Swapped in once complete, so an exception while filling leaves the previous table untouched.
    defaultTexts = std::move(table);
}

// The manager is withdrawn first because that step still needs the watch, which is destroyed right
// after. The texts go last, once the hook that reads them has been dealt with.
void FreeDefaultMadTexts() noexcept {
    WithdrawManager();
    managerWatch.reset();
    if (hookInstalled) {
        // Only when nobody has replaced ours since.
        if (crash::AssistantCreateHook() == &TranslateAssistant) crash::SetAssistantCreateHook(previousHook);
        hookInstalled = false;
        previousHook = nullptr;
    }
    defaultTexts.reset();
}

// A registered manager answers alone: a caption it lacks comes back empty and is not sought in the
// built-in table. Without a manager the names are compared exactly, case included.
std::wstring GetMadText(const std::string& aName) {
    if (langManager) return langManager->GetCaption(aName);
    // Called in the middle of a crash report: an unknown name must not raise there.
    if (!defaultTexts) return {};
    for (const auto& [name, text] : *defaultTexts)
        if (name == aName) return text;
    return {};
}

// Passing null disconnects the manager but leaves the hook in place, so assistants then get the
// built-in texts. Passing the same manager again merely sets the hook anew.
void SetMadExceptLangManager(TRQWLangManager* aManager) {
    if (aManager != langManager) {
        WithdrawManager();
        if (aManager) {
            if (!managerWatch) managerWatch = std::make_unique<TManagerWatch>();
            // The watch is attached before the pointer is published, so langManager never holds a
            // manager whose destruction would go unnoticed.
            aManager->FreeNotification(managerWatch.get());
        }
        langManager = aManager;
    }
    crash::TAssistantCreateHook old = crash::SetAssistantCreateHook(&TranslateAssistant);
    // The earlier hook is remembered on the first installation alone. On a second call the
    // returned hook is normally TranslateAssistant itself, and saving that would make
    // FreeDefaultMadTexts put our own function back.
    if (!hookInstalled) {
        previousHook = old;
        hookInstalled = true;
    }
}

// Looks the texts up at the moment of the call, so it has to be called again after a change of
// language or manager.
void UpdateMadExceptTexts() {
    crash::TModuleSettings& settings = crash::ModuleSettings();
    for (const TPushedText& t : kPushedTexts) (settings.*t.Set)(GetMadText(t.Name));
}

// Expects titles and captions to hold caption names. Without a manager, a title of
// "cLangMadSendAssistant" becomes "Send bug report".
void TranslateAssistant(crash::TAssistant& aAssistant) {
    Translate(aAssistant.Title);
    for (crash::TAssistantForm& form : aAssistant.Forms) {
        Translate(form.Title);
        for (crash::TAssistantItem& item : form.Items) {
            switch (item.Kind) {
                case crash::TAssistantItemKind::Button:
                case crash::TAssistantItemKind::Label:
                case crash::TAssistantItemKind::CheckBox:
                    Translate(item.Caption);
                    break;
                // The captions of these kinds are not treated as names and stay as they are;
                // looking them up would blank any text that is not a known name.
                case crash::TAssistantItemKind::Edit:
                case crash::TAssistantItemKind::Image:
                    break;
            }
        }
    }
}
