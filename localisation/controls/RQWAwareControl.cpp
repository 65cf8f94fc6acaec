#include "localisation/controls/RQWAwareControl.h"

#include "localisation/controls/RQWButton.h"
#include "localisation/controls/RQWLabel.h"
#include "localisation/controls/RQWLinkButton.h"
#include "localisation/language/RQWMessages.h"

// ---------------------------------------------------------------------------------------------------------
// TRQWAwareControl

template <class Base>
TRQWAwareControl<Base>::TRQWAwareControl(vcl::TComponent* AOwner)
    : Base(AOwner), fUserRights(std::make_unique<TRQWUserRights>(this, TRQWUserGroups::All(), TRQWUserGroups::All())) {}

template <class Base>
TRQWAwareControl<Base>::~TRQWAwareControl() = default;

template <class Base>
TRQWLangManager* TRQWAwareControl<Base>::GetRQWMain() const {
    if (fRQWMain) return fRQWMain;
    return fWindow ? fWindow->RQWMain() : nullptr;
}

template <class Base>
std::wstring TRQWAwareControl<Base>::Lookup(int32_t aId) const {
    TRQWLangManager* manager = GetRQWMain();
    return manager ? manager->GetCaption(aId) : std::wstring();
}

template <class Base>
void TRQWAwareControl<Base>::SetCaptionId(int32_t Value) {
    fCaptionData.Id = Value;
    if (Value < 0) return;
    if (std::wstring text = Lookup(Value); !text.empty()) this->SetCaption(text + fCaptionData.Suffix);
}

template <class Base>
void TRQWAwareControl<Base>::SetCaptionSuffix(const std::wstring& Value) {
    fCaptionData.Suffix = Value;
    // Also for the id -1: a manager may have a word for it.
    if (std::wstring text = Lookup(fCaptionData.Id); !text.empty()) this->SetCaption(text + Value);
}

template <class Base>
void TRQWAwareControl<Base>::SetHintId(int32_t Value) {
    fHintData.Id = Value;
    if (Value < 0) return;
    if (std::wstring text = Lookup(Value); !text.empty()) this->SetHint(text);
}

template <class Base>
void TRQWAwareControl<Base>::SetHotNameId(int32_t Value) {
    fHotNameData.Id = Value;
    if (Value < 0) return;
    if (std::wstring text = Lookup(Value); !text.empty()) SetHotName(text);
}

template <class Base>
void TRQWAwareControl<Base>::UpdateTexts() {
    TRQWLangManager* manager = GetRQWMain();
    if (!manager) return;
    if (AutoUpdateCharset && this->Font().Charset != manager->Charset()) {
        vcl::TFont font = this->Font();
        font.Charset = manager->Charset();
        this->SetFont(font);
    }
    SetCaptionId(fCaptionData.Id);
    SetHintId(fHintData.Id);
    SetHotNameId(fHotNameData.Id);
}

template <class Base>
void TRQWAwareControl<Base>::Loaded() {
    Base::Loaded();
    UpdateTexts();
}

template <class Base>
void TRQWAwareControl<Base>::NotifyWindow(TRQWCustomLangPanel* aPanel) {
    if (aPanel) aPanel->Perform(WM_RQW_CONTROLCHANGED);
}

template <class Base>
void TRQWAwareControl<Base>::SetHotKey(TShortCut Value) {
    fHotKey = Value;
    NotifyWindow(fWindow);
}

template <class Base>
void TRQWAwareControl<Base>::SetHotName(const std::wstring& Value) {
    fHotNameData.DefText = Value;
    NotifyWindow(fWindow);
}

template <class Base>
void TRQWAwareControl<Base>::SetHotKeyStyle(TRQWHotKeyStyle Value) {
    if (Value == fHotKeyStyle) return;
    fHotKeyStyle = Value;
    NotifyWindow(fWindow);
}

template <class Base>
void TRQWAwareControl<Base>::SetStates(TRQWStates Value) {
    fStates = Value;
    Enable();
}

template <class Base>
void TRQWAwareControl<Base>::SetWindow(TRQWCustomLangPanel* Value) {
    NotifyWindow(fWindow);
    fWindow = Value;
    Enable();
    NotifyWindow(fWindow);
}

template <class Base>
void TRQWAwareControl<Base>::SetUserRights(const TRQWUserRights* Value) {
    // No rights to copy leaves the control's own as they are.
    if (!Value) return;
    fUserRights->SetVisibleRight(Value->VisibleRight());
    fUserRights->SetEnabledRight(Value->EnabledRight());
}

template <class Base>
void TRQWAwareControl<Base>::Enable() {
    TRQWLangManager* manager = GetRQWMain();
    if (!fWindow || !manager || IgnoreState) return;
    bool allowed = fStates.Contains(fWindow->State()) &&
                   fUserRights->EnabledRight().Contains(manager->UserProfile()->Group());
    vcl::TLiveGuard alive(this);
    if (OnStateChange) OnStateChange(this, allowed);
    if (alive) this->SetEnabled(allowed);
}

template <class Base>
void TRQWAwareControl<Base>::DoHotKey() {
    if (OnHotKey)
        OnHotKey(this);
    else
        DefaultHotKey();
}

template <class Base>
void TRQWAwareControl<Base>::ActionChange(vcl::TBasicAction* Sender, bool CheckDefaults) {
    Base::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TRQWLangAction*>(Sender);
    if (!action) return;
    if (!CheckDefaults || !fRQWMain) fRQWMain = action->RQWMain();
    if (!CheckDefaults || GetCaptionId() == -1) SetCaptionId(action->CaptionId());
    if (!CheckDefaults || GetCaptionSuffix().empty()) SetCaptionSuffix(action->CaptionSuffix());
    if (!CheckDefaults || GetHintId() == -1) SetHintId(action->HintId());
    if (!CheckDefaults || HotName().empty()) SetHotName(action->HotName());
    if (!CheckDefaults || GetHotNameId() == -1) SetHotNameId(action->HotNameId());
}

// Messages ------------------------------------------------------------------------------------------------

template <class Base>
void TRQWAwareControl<Base>::Dispatch(vcl::TMessage& Message) {
    using Self = TRQWAwareControl<Base>;
    static constexpr vcl::TMessageEntry<Self> map[] = {
        {WM_RQW_UPDATESTATE, &Self::WMUpdateState},
        {WM_RQW_HOTKEY, &Self::WMHotKey},
        {WM_RQW_GETKEYTEXT, &Self::WMGetKeyText},
        {WM_RQW_RIGHTSCHANGED, &Self::WMRightsChanged},
        {WM_RQW_DOHOTKEY, &Self::WMDoHotKey},
        {WM_RQW_UPDATELANGUAGE, &Self::WMUpdateLanguage},
        {WM_RQW_QUERYAWARE, &Self::WMQueryAware},
        {WM_RQW_SETCAPTION, &Self::WMSetText},
        {WM_RQW_SETHINT, &Self::WMSetText},
        {WM_RQW_SETHOTNAME, &Self::WMSetText},
        {WM_RQW_GETCAPTIONDATA, &Self::WMGetData},
        {WM_RQW_GETHINTDATA, &Self::WMGetData},
        {WM_RQW_GETHOTNAMEDATA, &Self::WMGetData},
        {WM_RQW_GETWINDOW, &Self::WMGetData},
        {WM_RQW_GETMANAGER, &Self::WMGetData},
        {vcl::CM_ENABLEDCHANGED, &Self::CMStateChanged},
        {vcl::CM_VISIBLECHANGED, &Self::CMStateChanged},
        {WM_DESTROY, &Self::WMDestroy},
    };
    if (!vcl::DispatchMap(map, this, Message)) Base::Dispatch(Message);
}

template <class Base>
void TRQWAwareControl<Base>::WMUpdateState(vcl::TMessage&) {
    Enable();
}

template <class Base>
void TRQWAwareControl<Base>::WMHotKey(vcl::TMessage& Message) {
    if (!HotKeyAvailable()) return;
    WORD key = 0;
    vcl::TShiftState shift = 0;
    vcl::ShortCutToKey(fHotKey, key, shift);
    if (fHotKey == 0 || key != Message.WParam || shift != static_cast<vcl::TShiftState>(Message.LParam & 0xFFFF))
        return;
    if (!HotKeyReceiver)
        DoHotKey();
    else if (IsLanguageAware(HotKeyReceiver))
        HotKeyReceiver->Perform(WM_RQW_DOHOTKEY);
}

template <class Base>
void TRQWAwareControl<Base>::WMGetKeyText(vcl::TMessage& Message) {
    auto* text = reinterpret_cast<std::wstring*>(Message.LParam);
    if (!text || !HotKeyAvailable() || (HotKeyReceiver && !HotKeyReceiver->CanFocus())) return;
    if (OnGetHotKeyText) {
        std::wstring line;
        OnGetHotKeyText(this, line);
        *text += line;
    } else if (fHotKey != 0 && !HotName().empty()) {
        *text += FormatHotKeyText(fHotKey, HotName());
    }
}

template <class Base>
void TRQWAwareControl<Base>::WMRightsChanged(vcl::TMessage&) {
    TRQWLangManager* manager = GetRQWMain();
    if (!manager) return;
    vcl::TLiveGuard alive(this);
    this->SetVisible(fUserRights->VisibleRight().Contains(manager->UserProfile()->Group()));
    if (alive) Enable();
}

template <class Base>
void TRQWAwareControl<Base>::WMDoHotKey(vcl::TMessage&) {
    if (CanReceiveHotKey()) DoHotKey();
}

template <class Base>
void TRQWAwareControl<Base>::WMUpdateLanguage(vcl::TMessage&) {
    UpdateTexts();
}

template <class Base>
void TRQWAwareControl<Base>::WMQueryAware(vcl::TMessage& Message) {
    Message.Result = WM_RQW_QUERYAWARE;
}

template <class Base>
void TRQWAwareControl<Base>::WMSetText(vcl::TMessage& Message) {
    const auto* chars = reinterpret_cast<const wchar_t*>(Message.WParam);
    const std::wstring text = chars ? chars : L"";
    const auto id = static_cast<int32_t>(Message.LParam);
    switch (Message.Msg) {
        case WM_RQW_SETCAPTION:
            this->SetCaption(text);
            SetCaptionId(id);
            break;
        case WM_RQW_SETHINT:
            this->SetHint(text);
            SetHintId(id);
            break;
        default:
            SetHotName(text);
            SetHotNameId(id);
            break;
    }
}

template <class Base>
void TRQWAwareControl<Base>::WMGetData(vcl::TMessage& Message) {
    switch (Message.Msg) {
        case WM_RQW_GETCAPTIONDATA:
            fCaptionData.DefText = this->Caption();
            Message.Result = reinterpret_cast<LRESULT>(&fCaptionData);
            break;
        case WM_RQW_GETHINTDATA:
            fHintData.DefText = this->Hint();
            Message.Result = reinterpret_cast<LRESULT>(&fHintData);
            break;
        case WM_RQW_GETHOTNAMEDATA: Message.Result = reinterpret_cast<LRESULT>(&fHotNameData); break;
        case WM_RQW_GETWINDOW: Message.Result = reinterpret_cast<LRESULT>(fWindow); break;
        default: Message.Result = reinterpret_cast<LRESULT>(GetRQWMain()); break;
    }
}

template <class Base>
void TRQWAwareControl<Base>::CMStateChanged(vcl::TMessage& Message) {
    vcl::TLiveGuard alive(this);
    Base::Dispatch(Message);
    if (alive) NotifyWindow(fWindow);
}

template <class Base>
void TRQWAwareControl<Base>::WMDestroy(vcl::TMessage& Message) {
    Base::Dispatch(Message);
    // Later, from the panel's queue: the panel may itself be going.
    if (fWindow && !fWindow->IsDestroying()) fWindow->RequestKeyTextRebuild();
}

// ---------------------------------------------------------------------------------------------------------
// TRQWAwareWinControl

template <class Base>
bool TRQWAwareWinControl<Base>::HotKeyAvailable() {
    return this->CanFocus() && (this->HotKeyStyle() != hksActiveWhenFocused || this->Focused());
}

template <class Base>
bool TRQWAwareWinControl<Base>::CanReceiveHotKey() {
    return this->CanFocus();
}

// ---------------------------------------------------------------------------------------------------------
// TRQWLangActionLinkOf

template <class LinkBase, class Control>
void TRQWLangActionLinkOf<LinkBase, Control>::AssignClient(vcl::TComponent* AClient) {
    LinkBase::AssignClient(AClient);
    theControl = dynamic_cast<Control*>(AClient);
    if (!theControl) throw rtl::EInvalidCast(L"Invalid class typecast");
}

template <class LinkBase, class Control>
HRESULT TRQWLangActionLinkOf<LinkBase, Control>::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRQWLangActionLink)) {
        *out = static_cast<IRQWLangActionLink*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

template <class LinkBase, class Control>
bool TRQWLangActionLinkOf<LinkBase, Control>::IsCaptionLinked() {
    return LinkBase::IsCaptionLinked() ||
           Linked([this](const TRQWLangAction& a) { return theControl->Caption() == a.Caption() + a.CaptionSuffix(); });
}

template class TRQWAwareControl<TRQLabel>;
template class TRQWAwareControl<TRQLinkButton>;
template class TRQWAwareControl<TRQButton>;
template class TRQWAwareWinControl<TRQLinkButton>;
template class TRQWAwareWinControl<TRQButton>;
template class TRQWLangActionLinkOf<vcl::TControlActionLink, TRQWLabel>;
template class TRQWLangActionLinkOf<vcl::TControlActionLink, TRQWLinkButton>;
template class TRQWLangActionLinkOf<TRQButtonActionLink, TRQWButton>;
