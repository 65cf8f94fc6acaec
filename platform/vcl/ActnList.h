#pragma once
// Actions: a command's caption, hint, state, shortcut and handler in one object, shared by the controls
// and menu items linked to it; action lists group actions and lend them an image list.
//
// A change of an action's property reaches each client through its link, before the action stores the
// new value: the link sets the client's value only while that still equals the action's, so a value the
// client was given of its own is kept. The action's properties are copied as a whole only when it is
// assigned to a client (the client's ActionChange).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Method.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ImgList.h"

namespace vcl {

using rtl::TNotifyEvent;
class TBasicActionLink;
class TActionList;

// A key code in the low byte with the shift flags above it (scShift, scCtrl, scAlt); 0 is none.
using TShortCut = uint16_t;

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
    // The links are left without an action; their clients drop them on the free notification.
    ~TBasicAction() override;

    // Runs OnExecute (OnUpdate); false when there is none.
    virtual bool Execute();
    virtual bool Update();

    const TNotifyEvent& OnExecute() const noexcept { return onExecute_; }
    // Becomes each linked client's OnClick that was still the old handler.
    void SetOnExecute(const TNotifyEvent& Value);
    TNotifyEvent OnUpdate;
    // After a property changed, once the clients were told.
    TNotifyEvent OnChange;

    // The links of the clients, in the order they were linked.
    int ClientCount() const noexcept { return static_cast<int>(clients_.size()); }
    TBasicActionLink* Clients(int Index) const;

protected:
    virtual void Change();

private:
    friend class TBasicActionLink;
    void RegisterChanges(TBasicActionLink* Value);
    void UnRegisterChanges(TBasicActionLink* Value) noexcept;

    std::vector<TBasicActionLink*> clients_;
    TNotifyEvent onExecute_;
};

// A client's tie to its action. Links are made by CreateActionLink, which assigns the client once the
// link is complete, so that overrides of AssignClient run.
class TBasicActionLink {
public:
    TBasicActionLink() = default;
    virtual ~TBasicActionLink();
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;

    virtual void AssignClient(TComponent*) {}
    TBasicAction* Action() const noexcept { return action_; }
    virtual void SetAction(TBasicAction* Value);
    // The action's Execute (Update); false without an action.
    virtual bool Execute();
    virtual bool Update();

    virtual bool IsOnExecuteLinked() { return action_ != nullptr; }
    virtual void SetOnExecute(const TNotifyEvent&) {}

private:
    friend class TBasicAction;
    TBasicAction* action_ = nullptr;
};

// A link class as a value: it makes a link of the class for a client.
template <class Base>
using TActionLinkClassOf = std::unique_ptr<Base> (*)(TComponent* AClient);

template <class L, class Base = L>
std::unique_ptr<Base> CreateActionLink(TComponent* AClient) {
    std::unique_ptr<Base> link = std::make_unique<L>();
    link->AssignClient(AClient);
    return link;
}

// An action with the properties its clients show, kept in an action list.
class TContainedAction : public TBasicAction {
public:
    explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    ~TContainedAction() override;

    TActionList* ActionList() const noexcept { return actionList_; }
    void SetActionList(TActionList* Value);

    // The list's handler first; the action's own unless the list's handled it.
    bool Execute() override;
    bool Update() override;

    const std::wstring& Caption() const noexcept { return caption_; }
    virtual void SetCaption(const std::wstring& Value);
    bool Checked() const noexcept { return checked_; }
    void SetChecked(bool Value);
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool Value);
    int GroupIndex() const noexcept { return groupIndex_; }
    void SetGroupIndex(int Value);
    const std::wstring& Hint() const noexcept { return hint_; }
    void SetHint(const std::wstring& Value);
    // An index into the action list's images; -1 for none.
    int ImageIndex() const noexcept { return imageIndex_; }
    void SetImageIndex(int Value);
    TShortCut ShortCut() const noexcept { return shortCut_; }
    void SetShortCut(TShortCut Value);
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool Value);

protected:
    // The caption stored as it is: no client is told and Change does not run.
    void StoreCaption(const std::wstring& Value) { caption_ = Value; }
    // The one way a property of an action changes: every client's link of kind L is told first (a link
    // compares its client's value with the old one), then the value is stored, Stored runs, and Change.
    // An unchanged value does nothing.
    template <class T, class V, class L, class TStored>
    void SetProperty(T& Field, const T& Value, void (L::*Setter)(V), TStored Stored) {
        if (Field == Value) return;
        for (int i = 0; i < ClientCount(); ++i)
            if (auto* link = dynamic_cast<L*>(Clients(i))) (link->*Setter)(Value);
        Field = Value;
        Stored();
        Change();
    }
    template <class T, class V, class L>
    void SetProperty(T& Field, const T& Value, void (L::*Setter)(V)) {
        SetProperty(Field, Value, Setter, [] {});
    }

private:
    friend class TActionList;

    TActionList* actionList_ = nullptr;
    std::wstring caption_;
    std::wstring hint_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int groupIndex_ = 0;
    int imageIndex_ = -1;
    TShortCut shortCut_ = 0;
};

class TCustomAction : public TContainedAction {
public:
    explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
    // Updated first; a disabled action does not run.
    bool Execute() override;
    // The images of its action list; none without one.
    TCustomImageList* Images() const noexcept;
};

class TAction : public TCustomAction {
public:
    explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

using TActionEvent = rtl::TMethod<void(TBasicAction* Action, bool& Handled)>;

// The actions that joined it (it does not own them) and the image list their image indexes refer to
// (referenced, not owned: when it is freed the list has none).
class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* AOwner);
    // Its actions are left without a list.
    ~TActionList() override;

    int ActionCount() const noexcept { return static_cast<int>(actions_.size()); }
    TContainedAction* Actions(int Index) const;

    TCustomImageList* Images() const noexcept { return images_; }
    // Every action hears of it (Change), as of every change of the image list itself.
    void SetImages(TCustomImageList* Value);
    // True while the actions are told of a change of the images.
    bool ImagesChanging() const noexcept { return imagesChanging_; }

    // Run the list's handler for Action; true when it handled it.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);
    TActionEvent OnExecute;
    TActionEvent OnUpdate;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TContainedAction;
    void AddAction(TContainedAction* Action);
    void RemoveAction(TContainedAction* Action) noexcept;
    void ImageListChange(rtl::TPersistent* Sender);
    void ImagesChanged();

    std::vector<TContainedAction*> actions_;
    TCustomImageList* images_ = nullptr;
    TChangeLink imageChangeLink_;
    bool imagesChanging_ = false;
};

// The link of a contained action: for each property a question, whether the client's value is the
// action's, and the setter the action calls before it stores a new value.
class TActionLink : public TBasicActionLink {
public:
    virtual bool IsCaptionLinked() { return ContainedAction() != nullptr; }
    virtual bool IsCheckedLinked() { return ContainedAction() != nullptr; }
    virtual bool IsEnabledLinked() { return ContainedAction() != nullptr; }
    virtual bool IsGroupIndexLinked() { return ContainedAction() != nullptr; }
    virtual bool IsHintLinked() { return ContainedAction() != nullptr; }
    virtual bool IsImageIndexLinked() { return ContainedAction() != nullptr; }
    virtual bool IsShortCutLinked() { return ContainedAction() != nullptr; }
    virtual bool IsVisibleLinked() { return ContainedAction() != nullptr; }
    virtual void SetCaption(const std::wstring&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetGroupIndex(int) {}
    virtual void SetHint(const std::wstring&) {}
    virtual void SetImageIndex(int) {}
    virtual void SetShortCut(TShortCut) {}
    virtual void SetVisible(bool) {}

protected:
    // The action with its properties; none without one.
    TContainedAction* ContainedAction() const noexcept { return dynamic_cast<TContainedAction*>(Action()); }
};

// The properties every client has (caption, hint, enabling, visibility and OnClick), linked while the
// client's value equals the action's.
template <class C>
class TClientActionLink : public TActionLink {
public:
    void AssignClient(TComponent* AClient) override {
        client_ = dynamic_cast<C*>(AClient);
        if (!client_) throw rtl::EInvalidCast(L"Invalid class typecast");
    }
    bool IsCaptionLinked() override {
        return TActionLink::IsCaptionLinked() && client_->Caption() == ContainedAction()->Caption();
    }
    bool IsEnabledLinked() override {
        return TActionLink::IsEnabledLinked() && client_->Enabled() == ContainedAction()->Enabled();
    }
    bool IsHintLinked() override {
        return TActionLink::IsHintLinked() && client_->Hint() == ContainedAction()->Hint();
    }
    bool IsVisibleLinked() override {
        return TActionLink::IsVisibleLinked() && client_->Visible() == ContainedAction()->Visible();
    }
    bool IsOnExecuteLinked() override {
        return TActionLink::IsOnExecuteLinked() && client_->OnClick == Action()->OnExecute();
    }
    void SetCaption(const std::wstring& Value) override {
        if (IsCaptionLinked()) client_->SetCaption(Value);
    }
    void SetEnabled(bool Value) override {
        if (IsEnabledLinked()) client_->SetEnabled(Value);
    }
    void SetHint(const std::wstring& Value) override {
        if (IsHintLinked()) client_->SetHint(Value);
    }
    void SetVisible(bool Value) override {
        if (IsVisibleLinked()) client_->SetVisible(Value);
    }
    void SetOnExecute(const TNotifyEvent& Value) override {
        if (IsOnExecuteLinked()) client_->OnClick = Value;
    }

protected:
    C* Client() const noexcept { return client_; }

private:
    C* client_ = nullptr;
};

// What a client copies of its action when it is assigned; with CheckDefaults (while loading) only into
// the properties that the client still has at their defaults.
template <class C>
void CopyActionProperties(C& Client, const TContainedAction& Action, bool CheckDefaults) {
    if (!CheckDefaults || Client.Caption().empty() || Client.Caption() == Client.Name())
        Client.SetCaption(Action.Caption());
    if (!CheckDefaults || Client.Enabled()) Client.SetEnabled(Action.Enabled());
    if (!CheckDefaults || Client.Hint().empty()) Client.SetHint(Action.Hint());
    if (!CheckDefaults || Client.Visible()) Client.SetVisible(Action.Visible());
    if (!CheckDefaults || !Client.OnClick) Client.OnClick = Action.OnExecute();
}

// The client's end of the tie (a control's or a menu item's): the link is made on first use, moved to
// another action, and dropped when the action goes.
template <class L>
class TActionClient {
public:
    L* Link() const noexcept { return link_.get(); }
    TBasicAction* Action() const noexcept { return link_ ? link_->Action() : nullptr; }

    // Links Client to Value, or drops the link for none; true when the client is to take the action's
    // properties.
    bool Relink(TComponent& Client, TBasicAction* Value, TActionLinkClassOf<L> MakeLink) {
        TBasicAction* old = Action();
        if (!Value) {
            link_.reset();
            if (old) old->RemoveFreeNotification(&Client);
            return false;
        }
        if (!link_) link_ = MakeLink(&Client);
        link_->SetAction(Value);
        if (old && old != Value) old->RemoveFreeNotification(&Client);
        Value->FreeNotification(&Client);
        return true;
    }

    // For the client's free notifications: an action being freed has already left its link.
    void DropOrphanedLink() noexcept {
        if (link_ && !link_->Action()) link_.reset();
    }

private:
    std::unique_ptr<L> link_;
};

// A client's click: its own OnClick unless that is its action's handler, else the action.
void ClickThroughAction(rtl::TPersistent* Sender, const TNotifyEvent& OnClick, TBasicActionLink* Link);

}  // namespace vcl
