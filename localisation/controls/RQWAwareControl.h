#pragma once
// What the language-aware label, link button and glyph button share: caption, hint and hot-key name
// by caption id, enabling by the panel's state and the user's rights, the panel's hot keys, and the ids
// taken from a translated action through an action link that offers IRQWLangActionLink.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "localisation/language/RQWLangAction.h"
#include "localisation/language/RQWLangManager.h"
#include "localisation/controls/RQWLangPanel.h"
#include "localisation/language/RQWUserRights.h"
#include "platform/rtl/Method.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

using TOnGetHotKeyText = rtl::TMethod<void(rtl::TPersistent* aSender, std::wstring& aText)>;
using TOnStateChange = rtl::TMethod<void(rtl::TPersistent* aSender, bool& aEnable)>;

template <class Base>
class TRQWAwareControl : public Base {
public:
    explicit TRQWAwareControl(vcl::TComponent* AOwner);
    ~TRQWAwareControl() override;

    virtual int32_t GetCaptionId() const { return fCaptionData.Id; }
    // Stores the id; a translation for it becomes the caption, with the suffix.
    virtual void SetCaptionId(int32_t Value);
    virtual const std::wstring& GetCaptionSuffix() const { return fCaptionData.Suffix; }
    virtual void SetCaptionSuffix(const std::wstring& Value);
    virtual int32_t GetHintId() const { return fHintData.Id; }
    virtual void SetHintId(int32_t Value);
    virtual int32_t GetHotNameId() const { return fHotNameData.Id; }
    virtual void SetHotNameId(int32_t Value);
    // The control's own manager, else its panel's.
    virtual TRQWLangManager* GetRQWMain() const;

    TRQWLangManager* RQWMain() const noexcept { return fRQWMain; }
    void SetRQWMain(TRQWLangManager* Value) noexcept { fRQWMain = Value; }
    bool AutoUpdateCharset = true;
    TShortCut HotKey() const noexcept { return fHotKey; }
    void SetHotKey(TShortCut Value);
    const std::wstring& HotName() const noexcept { return fHotNameData.DefText; }
    void SetHotName(const std::wstring& Value);
    bool IgnoreState = false;
    TRQWStates States() const noexcept { return fStates; }
    void SetStates(TRQWStates Value);
    TRQWCustomLangPanel* Window() const noexcept { return fWindow; }
    void SetWindow(TRQWCustomLangPanel* Value);
    TRQWUserRights* UserRights() const noexcept { return fUserRights.get(); }
    void SetUserRights(const TRQWUserRights* Value);
    TRQWHotKeyStyle HotKeyStyle() const noexcept { return fHotKeyStyle; }
    void SetHotKeyStyle(TRQWHotKeyStyle Value);
    vcl::TWinControl* HotKeyReceiver = nullptr;

    rtl::TNotifyEvent OnHotKey;
    TOnGetHotKeyText OnGetHotKeyText;
    TOnStateChange OnStateChange;

    // What the glyph button's link asks of it when the action's images change; nothing for the others.
    virtual void UpdateFromAction() {}

protected:
    void Loaded() override;
    void Dispatch(vcl::TMessage& Message) override;
    void ActionChange(vcl::TBasicAction* Sender, bool CheckDefaults) override;

    // Enabled by the panel's state and the user's group, unless IgnoreState.
    virtual void Enable();
    virtual void DoHotKey();
    // Whether the panel's hot key counts now, and whether a sender's WM_RQW_DOHOTKEY does.
    virtual bool HotKeyAvailable() = 0;
    virtual bool CanReceiveHotKey() = 0;
    // What the hot key does without OnHotKey.
    virtual void DefaultHotKey() = 0;

private:
    // The translation of aId; empty text for none.
    std::wstring Lookup(int32_t aId) const;
    void UpdateTexts();
    void NotifyWindow(TRQWCustomLangPanel* aPanel);

    void WMUpdateState(vcl::TMessage& Message);
    void WMHotKey(vcl::TMessage& Message);
    void WMGetKeyText(vcl::TMessage& Message);
    void WMRightsChanged(vcl::TMessage& Message);
    void WMDoHotKey(vcl::TMessage& Message);
    void WMUpdateLanguage(vcl::TMessage& Message);
    void WMQueryAware(vcl::TMessage& Message);
    void WMSetText(vcl::TMessage& Message);
    void WMGetData(vcl::TMessage& Message);
    void CMStateChanged(vcl::TMessage& Message);
    void WMDestroy(vcl::TMessage& Message);

    TRQWStates fStates = TRQWStates::All();
    TRQWCustomLangPanel* fWindow = nullptr;
    TRQWLangManager* fRQWMain = nullptr;
    TShortCut fHotKey = 0;
    std::unique_ptr<TRQWUserRights> fUserRights;
    TRQWHotKeyStyle fHotKeyStyle = hksAlwaysActive;
    TRQWCaptionData fCaptionData;
    TRQWCaptionData fHintData;
    TRQWCaptionData fHotNameData;
};

// The windowed members: their hot keys count while they can take the focus (and, for
// hksActiveWhenFocused, have it).
template <class Base>
class TRQWAwareWinControl : public TRQWAwareControl<Base> {
public:
    using TRQWAwareControl<Base>::TRQWAwareControl;

protected:
    bool HotKeyAvailable() override;
    bool CanReceiveHotKey() override;
};

// The action link of a language-aware control: the platform's link (or the glyph button's) with the
// translated action's interface. Reference counting only counts; the control frees its link.
template <class LinkBase, class Control>
class TRQWLangActionLinkOf : public LinkBase, public IRQWLangActionLink {
public:
    void AssignClient(vcl::TComponent* AClient) override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&theRefCount)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&theRefCount)); }

    bool IsRQWMainLinked() override {
        return Linked([this](const TRQWLangAction& a) { return theControl->RQWMain() == a.RQWMain(); });
    }
    bool IsCaptionIdLinked() override {
        return Linked([this](const TRQWLangAction& a) { return theControl->GetCaptionId() == a.CaptionId(); });
    }
    bool IsCaptionSuffixLinked() override {
        return Linked([this](const TRQWLangAction& a) { return theControl->GetCaptionSuffix() == a.CaptionSuffix(); });
    }
    bool IsHintIdLinked() override {
        return Linked([this](const TRQWLangAction& a) { return theControl->GetHintId() == a.HintId(); });
    }
    bool IsHotNameLinked() override {
        return Linked([this](const TRQWLangAction& a) { return theControl->HotName() == a.HotName(); });
    }
    bool IsHotNameIdLinked() override {
        return Linked([this](const TRQWLangAction& a) { return theControl->GetHotNameId() == a.HotNameId(); });
    }
    void SetRQWMain(TRQWLangManager* Value) override { theControl->SetRQWMain(Value); }
    void SetCaptionId(int32_t Value) override { theControl->SetCaptionId(Value); }
    void SetCaptionSuffix(const std::wstring& Value) override { theControl->SetCaptionSuffix(Value); }
    void SetHintId(int32_t Value) override { theControl->SetHintId(Value); }
    void SetHotName(const std::wstring& Value) override { theControl->SetHotName(Value); }
    void SetHotNameId(int32_t Value) override { theControl->SetHotNameId(Value); }
    void UpdateFromAction() override { theControl->UpdateFromAction(); }

    // The control shows the action's caption with the suffix the action gives it: it still follows the
    // action's later captions.
    bool IsCaptionLinked() override;

private:
    // The action is a translated one and aSame holds for it.
    template <typename F>
    bool Linked(F aSame) const {
        auto* action = dynamic_cast<const TRQWLangAction*>(this->Action());
        return action && aSame(*action);
    }

    Control* theControl = nullptr;
    LONG theRefCount = 0;
};
