#include "platform/vcl/ActnList.h"

#include <algorithm>
#include <utility>

namespace vcl {

namespace {
template <class T>
T* ItemAt(const std::vector<T*>& List, int Index) {
    rtl::CheckListIndex(Index, static_cast<int>(List.size()));
    return List[static_cast<size_t>(Index)];
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// TBasicAction

TBasicAction::~TBasicAction() {
    for (TBasicActionLink* link : clients_) link->action_ = nullptr;
}

bool TBasicAction::Execute() {
    if (!onExecute_) return false;
    onExecute_(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::SetOnExecute(const TNotifyEvent& Value) {
    if (Value == onExecute_) return;
    // By index: a client's handling may unlink another client.
    for (size_t i = 0; i < clients_.size(); ++i) clients_[i]->SetOnExecute(Value);
    onExecute_ = Value;
    Change();
}

TBasicActionLink* TBasicAction::Clients(int Index) const { return ItemAt(clients_, Index); }

void TBasicAction::Change() {
    if (OnChange) OnChange(this);
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
    clients_.push_back(Value);
    Value->action_ = this;
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) noexcept {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), Value), clients_.end());
    Value->action_ = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// TBasicActionLink

TBasicActionLink::~TBasicActionLink() {
    if (action_) action_->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (Value == action_) return;
    if (action_) action_->UnRegisterChanges(this);
    if (Value) Value->RegisterChanges(this);
}

bool TBasicActionLink::Execute() { return action_ && action_->Execute(); }

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

void ClickThroughAction(rtl::TPersistent* Sender, const TNotifyEvent& OnClick, TBasicActionLink* Link) {
    TBasicAction* action = Link ? Link->Action() : nullptr;
    if (OnClick && !(action && OnClick == action->OnExecute()))
        OnClick(Sender);
    else if (action)
        Link->Execute();
}

// ---------------------------------------------------------------------------------------------------------
// TContainedAction

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TActionList* Value) {
    if (Value == actionList_) return;
    if (actionList_) actionList_->RemoveAction(this);
    if (Value) Value->AddAction(this);
}

bool TContainedAction::Execute() {
    // The list's handler may free the action: it counts as handled then.
    TLiveGuard alive(this);
    if (actionList_ && actionList_->ExecuteAction(this)) return true;
    return !alive || TBasicAction::Execute();
}

bool TContainedAction::Update() {
    TLiveGuard alive(this);
    if (actionList_ && actionList_->UpdateAction(this)) return true;
    return !alive || TBasicAction::Update();
}

void TContainedAction::SetCaption(const std::wstring& Value) { SetProperty(caption_, Value, &TActionLink::SetCaption); }
void TContainedAction::SetChecked(bool Value) { SetProperty(checked_, Value, &TActionLink::SetChecked); }
void TContainedAction::SetEnabled(bool Value) { SetProperty(enabled_, Value, &TActionLink::SetEnabled); }
void TContainedAction::SetGroupIndex(int Value) { SetProperty(groupIndex_, Value, &TActionLink::SetGroupIndex); }
void TContainedAction::SetHint(const std::wstring& Value) { SetProperty(hint_, Value, &TActionLink::SetHint); }
void TContainedAction::SetImageIndex(int Value) { SetProperty(imageIndex_, Value, &TActionLink::SetImageIndex); }
void TContainedAction::SetShortCut(TShortCut Value) { SetProperty(shortCut_, Value, &TActionLink::SetShortCut); }
void TContainedAction::SetVisible(bool Value) { SetProperty(visible_, Value, &TActionLink::SetVisible); }

// ---------------------------------------------------------------------------------------------------------
// TCustomAction

bool TCustomAction::Execute() {
    TLiveGuard alive(this);
    Update();
    return alive && Enabled() && TContainedAction::Execute();
}

TCustomImageList* TCustomAction::Images() const noexcept { return ActionList() ? ActionList()->Images() : nullptr; }

// ---------------------------------------------------------------------------------------------------------
// TActionList

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {
    imageChangeLink_.OnChange = rtl::MakeMethod<&TActionList::ImageListChange>(this);
}

TActionList::~TActionList() {
    for (TContainedAction* action : actions_) action->actionList_ = nullptr;
}

TContainedAction* TActionList::Actions(int Index) const { return ItemAt(actions_, Index); }

void TActionList::AddAction(TContainedAction* Action) {
    actions_.push_back(Action);
    Action->actionList_ = this;
}

void TActionList::RemoveAction(TContainedAction* Action) noexcept {
    actions_.erase(std::remove(actions_.begin(), actions_.end(), Action), actions_.end());
    Action->actionList_ = nullptr;
}

void TActionList::SetImages(TCustomImageList* Value) {
    if (Value == images_) return;
    if (images_) {
        images_->UnRegisterChanges(&imageChangeLink_);
        images_->RemoveFreeNotification(this);
    }
    images_ = Value;
    if (images_) {
        images_->RegisterChanges(&imageChangeLink_);
        images_->FreeNotification(this);
    }
    ImagesChanged();
}

void TActionList::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // An image list being freed has already let go of our change link.
    if (Operation == TOperation::opRemove && AComponent == images_ && !imageChangeLink_.Sender()) {
        images_ = nullptr;
        ImagesChanged();
    }
}

void TActionList::ImageListChange(rtl::TPersistent* Sender) {
    if (Sender == images_) ImagesChanged();
}

void TActionList::ImagesChanged() {
    struct Restore {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{imagesChanging_, std::exchange(imagesChanging_, true)};
    for (size_t i = 0; i < actions_.size(); ++i) actions_[i]->Change();
}

bool TActionList::ExecuteAction(TBasicAction* Action) {
    bool handled = false;
    if (OnExecute) OnExecute(Action, handled);
    return handled;
}

bool TActionList::UpdateAction(TBasicAction* Action) {
    bool handled = false;
    if (OnUpdate) OnUpdate(Action, handled);
    return handled;
}

}  // namespace vcl
