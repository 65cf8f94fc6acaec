#pragma once
// Shortcuts (a key with shift flags) and their texts, and menu items: the caption, hint, shortcut and
// state a menu shows for a command, taken from an action when one is linked.
#include <windows.h>

#include <string>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"

namespace vcl {

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// 0 for a key code above one byte.
TShortCut ShortCut(WORD Key, TShiftState Shift) noexcept;
// The key code and the shift state (ssShift, ssCtrl, ssAlt) of a shortcut.
void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift) noexcept;
// As menus show it: "Shift+", "Ctrl+" and "Alt+" as set, then the key's name ("Shift+Ctrl+F5");
// empty for a key without a name.
std::wstring ShortCutToText(TShortCut ShortCut);

class TMenuActionLink;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::wstring& Caption() const noexcept { return caption_; }
    void SetCaption(const std::wstring& Value) { caption_ = Value; }
    const std::wstring& Hint() const noexcept { return hint_; }
    void SetHint(const std::wstring& Value) { hint_ = Value; }
    TShortCut ShortCut() const noexcept { return shortCut_; }
    void SetShortCut(TShortCut Value) noexcept { shortCut_ = Value; }
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool Value) noexcept { enabled_ = Value; }
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool Value) noexcept { visible_ = Value; }
    bool Checked() const noexcept { return checked_; }
    void SetChecked(bool Value) noexcept { checked_ = Value; }

    TBasicAction* Action() const noexcept { return action_.Action(); }
    void SetAction(TBasicAction* Value);

    // Only while enabled: OnClick, or the linked action.
    virtual void Click();
    TNotifyEvent OnClick;

protected:
    TMenuActionLink* ActionLink() const noexcept { return action_.Link(); }
    virtual void ActionChange(TBasicAction* Sender, bool CheckDefaults);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::wstring caption_;
    std::wstring hint_;
    TShortCut shortCut_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    TActionClient<TMenuActionLink> action_;
};

class TMenuActionLink : public TClientActionLink<TMenuItem> {
public:
    bool IsCheckedLinked() override;
    bool IsShortCutLinked() override;
    void SetChecked(bool Value) override;
    void SetShortCut(TShortCut Value) override;
};

}  // namespace vcl
