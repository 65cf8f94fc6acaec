#include "platform/vcl/Menus.h"

namespace vcl {

TShortCut ShortCut(WORD Key, TShiftState Shift) noexcept {
    if (Key > 0xFF) return scNone;
    TShortCut result = Key;
    if (Shift & ssShift) result |= scShift;
    if (Shift & ssCtrl) result |= scCtrl;
    if (Shift & ssAlt) result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift) noexcept {
    Key = ShortCut & 0xFF;
    Shift = 0;
    if (ShortCut & scShift) Shift |= ssShift;
    if (ShortCut & scCtrl) Shift |= ssCtrl;
    if (ShortCut & scAlt) Shift |= ssAlt;
}

namespace {

std::wstring KeyName(WORD key) {
    struct Named {
        WORD Key;
        const wchar_t* Name;
    };
    static constexpr Named names[] = {
        {VK_BACK, L"BkSp"},  {VK_TAB, L"Tab"},   {VK_ESCAPE, L"Esc"}, {VK_RETURN, L"Enter"},  {VK_SPACE, L"Space"},
        {VK_PRIOR, L"PgUp"}, {VK_NEXT, L"PgDn"}, {VK_END, L"End"},    {VK_HOME, L"Home"},     {VK_LEFT, L"Left"},
        {VK_UP, L"Up"},      {VK_RIGHT, L"Right"}, {VK_DOWN, L"Down"}, {VK_INSERT, L"Ins"},   {VK_DELETE, L"Del"},
    };
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::wstring(1, static_cast<wchar_t>(key));
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return std::wstring(1, static_cast<wchar_t>(L'0' + key - VK_NUMPAD0));
    if (key >= VK_F1 && key <= VK_F24) return L"F" + std::to_wstring(key - VK_F1 + 1);
    for (const Named& n : names)
        if (n.Key == key) return n.Name;
    // Other keys by the keyboard layout's name of their scan code.
    UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    if (scan == 0) return {};
    wchar_t name[64] = {};
    int length = GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64);
    return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace

std::wstring ShortCutToText(TShortCut ShortCut) {
    std::wstring name = KeyName(ShortCut & 0xFF);
    if (name.empty()) return {};
    std::wstring text;
    if (ShortCut & scShift) text += L"Shift+";
    if (ShortCut & scCtrl) text += L"Ctrl+";
    if (ShortCut & scAlt) text += L"Alt+";
    return text + name;
}

// ---------------------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetAction(TBasicAction* Value) {
    if (action_.Relink(*this, Value, &CreateActionLink<TMenuActionLink>)) ActionChange(Value, Value->IsLoading());
}

void TMenuItem::Click() {
    if (enabled_) ClickThroughAction(this, OnClick, ActionLink());
}

void TMenuItem::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
    auto* action = dynamic_cast<TContainedAction*>(Sender);
    if (!action) return;
    CopyActionProperties(*this, *action, CheckDefaults);
    if (!CheckDefaults || !checked_) checked_ = action->Checked();
    if (!CheckDefaults || shortCut_ == scNone) shortCut_ = action->ShortCut();
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove) action_.DropOrphanedLink();
}

// ---------------------------------------------------------------------------------------------------------
// TMenuActionLink

bool TMenuActionLink::IsCheckedLinked() {
    return TActionLink::IsCheckedLinked() && Client()->Checked() == ContainedAction()->Checked();
}

bool TMenuActionLink::IsShortCutLinked() {
    return TActionLink::IsShortCutLinked() && Client()->ShortCut() == ContainedAction()->ShortCut();
}

void TMenuActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) Client()->SetChecked(Value);
}

void TMenuActionLink::SetShortCut(TShortCut Value) {
    if (IsShortCutLinked()) Client()->SetShortCut(Value);
}

}  // namespace vcl
