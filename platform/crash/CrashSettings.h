#pragma once
// The crash reporter's texts for this module, and the hook it calls for every assistant it creates.
#include <string>
#include <vector>

namespace crash {

#define CRASH_TEXT_SETTINGS(X)                                                                                       \
    X(TitleBar) X(ExceptMsg) X(FrozenMsg) X(BitFaultMsg) X(SendBtnCaption) X(SaveBtnCaption) X(PrintBtnCaption)      \
    X(ShowBtnCaption) X(ContinueBtnCaption) X(RestartBtnCaption) X(CloseBtnCaption) X(OkBtnCaption)                  \
    X(DetailsBtnCaption) X(PleaseWaitTitle) X(PleaseWaitText) X(MailSubject) X(MailBody) X(SendBoxTitle)              \
    X(PrepareAttachMsg) X(MxLookupMsg) X(ConnectMsg) X(SendMailMsg) X(FieldsMsg) X(SendAttachMsg)                   \
    X(SendFinalizeMsg) X(SendFailureMsg)

class TModuleSettings {
public:
#define CRASH_DECLARE_TEXT(Name)                                             \
    const std::wstring& Name() const noexcept { return Name##_; }           \
    void Set##Name(const std::wstring& Value) { Name##_ = Value; }
    CRASH_TEXT_SETTINGS(CRASH_DECLARE_TEXT)
#undef CRASH_DECLARE_TEXT

private:
#define CRASH_DECLARE_FIELD(Name) std::wstring Name##_;
    CRASH_TEXT_SETTINGS(CRASH_DECLARE_FIELD)
#undef CRASH_DECLARE_FIELD
};

// The settings of the module that holds this code.
TModuleSettings& ModuleSettings();

// An assistant dialog: pages ("forms") of items. It is configured with text names that the hook
// replaces by texts.
enum class TAssistantItemKind { Button, Label, CheckBox, Edit, Image };

struct TAssistantItem {
    TAssistantItemKind Kind;
    std::wstring Caption;  // an edit field's text
};

struct TAssistantForm {
    std::wstring Title;
    std::vector<TAssistantItem> Items;
};

struct TAssistant {
    std::wstring Title;
    std::vector<TAssistantForm> Forms;
};

using TAssistantCreateHook = void (*)(TAssistant& Assistant);

// Replaces the hook; gives the previous one (none at start).
TAssistantCreateHook SetAssistantCreateHook(TAssistantCreateHook Hook) noexcept;
TAssistantCreateHook AssistantCreateHook() noexcept;
// What the reporter does with each assistant it creates, before showing it.
void AssistantCreated(TAssistant& Assistant);

}  // namespace crash
