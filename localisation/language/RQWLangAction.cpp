/*
 * Keeps an action's caption and hint in step with a language manager and passes its settings on to
 * the linked clients. Attaching a manager subscribes CaptionsUpdated to its event, and from then
 * on each notification looks both texts up again by id. The subscription and the free notification
 * are taken and dropped together, so neither side is left pointing at a destroyed object.
 */
#include "localisation/language/RQWLangAction.h"

#include "platform/vcl/Menus.h"

// Null for a client of another kind, which is why callers test the result.
IRQWLangActionLink* LangActionLinkOf(vcl::TBasicActionLink* aLink) noexcept {
    return dynamic_cast<IRQWLangActionLink*>(aLink);
}

TRQWLangAction::TRQWLangAction(vcl::TComponent* aOwner) : vcl::TCustomAction(aOwner) {}

TRQWLangAction::~TRQWLangAction() { Subscribe(false); }

void TRQWLangAction::Subscribe(bool aOn) {
    if (!theRQWMain) return;
    // Built from the same method and object for both branches, so Remove names the handler that
    // Add registered.
    auto handler = rtl::MakeMethod<&TRQWLangAction::CaptionsUpdated>(this);
    if (aOn) {
        theRQWMain->OnUpdateCaptions().Add(handler);
        // A manager freed first must not leave us a subscription into its freed event.
        theRQWMain->FreeNotification(this);
    } else {
        theRQWMain->OnUpdateCaptions().Remove(handler);
        theRQWMain->RemoveFreeNotification(this);
    }
}

void TRQWLangAction::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TCustomAction::Notification(AComponent, Operation);
    // The manager has freed its event by now; only the reference goes.
    if (Operation == vcl::TOperation::opRemove && AComponent == theRQWMain) theRQWMain = nullptr;
}

void TRQWLangAction::SetRQWMain(TRQWLangManager* Value) {
    if (Value == theRQWMain) return;
    // By index: a client's handling may unlink another client.
    for (int i = 0; i < ClientCount(); ++i)
        if (IRQWLangActionLink* link = LangActionLinkOf(Clients(i))) link->SetRQWMain(Value);
    // Subscribe works on theRQWMain, so the old manager must be left before the assignment and the
    // new one joined after it. With a null Value the second call does nothing and the present
    // texts stay.
    Subscribe(false);
    theRQWMain = Value;
    Subscribe(true);
    UpdateCaption();
    UpdateHint();
    Change();
}

void TRQWLangAction::SetCaptionId(int32_t Value) {
    SetProperty(theCaptionId, Value, &IRQWLangActionLink::SetCaptionId, [this] { UpdateCaption(); });
}

void TRQWLangAction::SetCaptionSuffix(const std::wstring& Value) {
    SetProperty(theCaptionSuffix, Value, &IRQWLangActionLink::SetCaptionSuffix, [this] { UpdateCaption(); });
}

void TRQWLangAction::SetHintId(int32_t Value) {
    SetProperty(theHintId, Value, &IRQWLangActionLink::SetHintId, [this] { UpdateHint(); });
}

void TRQWLangAction::SetHotName(const std::wstring& Value) {
    // No refresh is passed along, since neither the caption nor the hint is built from the hot
    // name.
    SetProperty(theHotName, Value, &IRQWLangActionLink::SetHotName);
}

void TRQWLangAction::SetHotNameId(int32_t Value) { SetProperty(theHotNameId, Value, &IRQWLangActionLink::SetHotNameId); }

void TRQWLangAction::SetCaptionMenuSuffix(const std::wstring& Value) {
    if (Value == theCaptionMenuSuffix) return;
    theCaptionMenuSuffix = Value;
    UpdateCaption();
    Change();
}

void TRQWLangAction::SetCaption(const std::wstring& Value) {
    if (Value == Caption()) return;
    for (int i = 0; i < ClientCount(); ++i) {
        auto* link = dynamic_cast<vcl::TActionLink*>(Clients(i));
        if (!link) continue;
        const bool menu = dynamic_cast<vcl::TMenuActionLink*>(link) != nullptr;
        // Each client gets its own text: with a menu suffix of "..." and an empty caption suffix,
        // "Open" reaches a menu item as "Open..." and other clients as "Open".
        link->SetCaption(Value + (menu ? theCaptionMenuSuffix : theCaptionSuffix));
    }
    // Stored without a suffix, so the comparison at the top is between plain texts.
    StoreCaption(Value);
    Change();
}

void TRQWLangAction::Change() {
    // An action outside a list skips this pass; the inherited Change runs in either case.
    if (ActionList() && ActionList()->ImagesChanging())
        for (int i = 0; i < ClientCount(); ++i)
            if (IRQWLangActionLink* link = LangActionLinkOf(Clients(i))) link->UpdateFromAction();
    vcl::TCustomAction::Change();
}

void TRQWLangAction::UpdateCaption() {
    // Id 0 is a valid caption; only negative ids mean none.
    if (theCaptionId >= 0 && theRQWMain && theRQWMain->TranslationsLoaded())
        SetCaption(theRQWMain->GetCaption(theCaptionId));
}

void TRQWLangAction::UpdateHint() {
    if (theHintId >= 0 && theRQWMain && theRQWMain->TranslationsLoaded()) SetHint(theRQWMain->GetCaption(theHintId));
}

void TRQWLangAction::CaptionsUpdated(rtl::TPersistent*) {
    UpdateCaption();
    UpdateHint();
}
