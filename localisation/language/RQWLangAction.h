#pragma once
// The translated action: an action whose caption and hint come from the language manager by caption id,
// and which passes its ids, caption suffix and hot-key name on to the language-aware controls linked to it.
#include <windows.h>
#include <unknwn.h>

#include <cstdint>
#include <string>

#include "localisation/language/RQWLangManager.h"
#include "platform/vcl/ActnList.h"

// {E241434D-F11F-473F-9507-1FEDB3D6669D}
inline constexpr GUID IID_IRQWLangActionLink = {
    0xe241434d, 0xf11f, 0x473f, {0x95, 0x07, 0x1f, 0xed, 0xb3, 0xd6, 0x66, 0x9d}};

// What a language-aware control's action link offers the translated action. The queries tell whether the
// control's value is still the action's; the action calls the setters before it stores a new value.
class IRQWLangActionLink : public IUnknown {
public:
    virtual bool IsRQWMainLinked() = 0;
    virtual bool IsCaptionIdLinked() = 0;
    virtual bool IsCaptionSuffixLinked() = 0;
    virtual bool IsHintIdLinked() = 0;
    virtual bool IsHotNameLinked() = 0;
    virtual bool IsHotNameIdLinked() = 0;
    virtual void SetRQWMain(TRQWLangManager* Value) = 0;
    virtual void SetCaptionId(int32_t Value) = 0;
    virtual void SetCaptionSuffix(const std::wstring& Value) = 0;
    virtual void SetHintId(int32_t Value) = 0;
    virtual void SetHotName(const std::wstring& Value) = 0;
    virtual void SetHotNameId(int32_t Value) = 0;
    // The action changed in a way the control takes as a whole (its action list's images).
    virtual void UpdateFromAction() = 0;

protected:
    ~IRQWLangActionLink() = default;
};

// The link's interface when it offers one.
IRQWLangActionLink* LangActionLinkOf(vcl::TBasicActionLink* aLink) noexcept;

class TRQWLangAction : public vcl::TCustomAction {
public:
    explicit TRQWLangAction(vcl::TComponent* aOwner);
    // Leaves the manager's caption-update event.
    ~TRQWLangAction() override;

    TRQWLangManager* RQWMain() const noexcept { return theRQWMain; }
    void SetRQWMain(TRQWLangManager* Value);
    int32_t CaptionId() const noexcept { return theCaptionId; }
    void SetCaptionId(int32_t Value);
    const std::wstring& CaptionSuffix() const noexcept { return theCaptionSuffix; }
    void SetCaptionSuffix(const std::wstring& Value);
    const std::wstring& CaptionMenuSuffix() const noexcept { return theCaptionMenuSuffix; }
    void SetCaptionMenuSuffix(const std::wstring& Value);
    int32_t HintId() const noexcept { return theHintId; }
    void SetHintId(int32_t Value);
    const std::wstring& HotName() const noexcept { return theHotName; }
    void SetHotName(const std::wstring& Value);
    int32_t HotNameId() const noexcept { return theHotNameId; }
    void SetHotNameId(int32_t Value);

    // Caption() stays the plain translation; menu items are given it with CaptionMenuSuffix, every other
    // client with CaptionSuffix.
    void SetCaption(const std::wstring& Value) override;

    // The manager's caption-update handler.
    void CaptionsUpdated(rtl::TPersistent* Sender);

protected:
    void Change() override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
    // Take the translation of the caption (hint) id, when there is an id and the manager has translations.
    void UpdateCaption();
    void UpdateHint();

private:
    void Subscribe(bool aOn);

    TRQWLangManager* theRQWMain = nullptr;
    int32_t theCaptionId = -1;
    std::wstring theCaptionSuffix;
    std::wstring theCaptionMenuSuffix;
    int32_t theHintId = -1;
    std::wstring theHotName;
    int32_t theHotNameId = -1;
};
