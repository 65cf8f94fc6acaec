/*
 * Keeps the tree of owned components and tells its members when one comes or goes. Destruction
 * follows a fixed order: guards are cleared, the whole subtree is marked, the partners in free
 * notification are told, owned components are freed, and last the component leaves its owner. Each
 * list is changed before outside code is called, so a handler that changes the same list finds it
 * consistent. Loading sets a state flag that Loaded clears again.
 */
#include "platform/vcl/Components.h"

#include <windows.h>

#include <algorithm>

namespace vcl {

bool SameName(std::wstring_view A, std::wstring_view B) noexcept {
    if (A.size() != B.size()) return false;
    // An empty view may hold a null pointer, which CompareStringOrdinal rejects.
    if (A.empty()) return true;
    return CompareStringOrdinal(A.data(), static_cast<int>(A.size()), B.data(), static_cast<int>(B.size()), TRUE) ==
           CSTR_EQUAL;
}

// The guards on a component form a singly linked list that starts at its guards_. The old
// component's list is searched through the address of each link, so the first guard is unhooked in
// the same way as a later one; then the guard goes to the front of the new component's list.
void TLiveGuard::Watch(TComponent* Component) noexcept {
    if (component_) {
        TLiveGuard** link = &component_->guards_;
        while (*link && *link != this) link = &(*link)->next_;
        if (*link) *link = next_;
    }
    component_ = Component;
    next_ = nullptr;
    if (Component) {
        next_ = Component->guards_;
        Component->guards_ = this;
    }
}

void TComponent::EndGuards() noexcept {
    while (TLiveGuard* g = guards_) {
        guards_ = g->next_;
        g->component_ = nullptr;
        g->next_ = nullptr;
    }
}

void TComponent::operator delete(TComponent* p, std::destroying_delete_t) noexcept {
    p->EndGuards();
    p->BeforeDestruction();
    // The start of the whole object is taken while it still exists: p may point inside it, and
    // after the destructor dynamic_cast can no longer be used.
    void* whole = dynamic_cast<void*>(p);
    p->~TComponent();
    ::operator delete(whole);
}

TComponent::TComponent(TComponent* AOwner) {
    // The name is still empty here, so the duplicate check cannot raise. The owner's Notification
    // gets a component whose derived constructors have not run yet.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    EndGuards();
    // After a delete the mark is already set and this does nothing; it matters for a component
    // destroyed in another way, such as one on the stack.
    Destroying();
    // Tell everyone who asked, then forget them, so nobody keeps a pointer to us.
    while (!freeNotifies_.empty()) {
        // The entry is taken off the list and the other side forgets this component before
        // Notification runs, so the handler may change either list and the loop still ends.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        other->ForgetFreeNotification(this);
        other->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    // When the owner is the one freeing this component, DestroyComponents has already cleared
    // owner_ and no second removal takes place.
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
    rtl::CheckListIndex(Index, ComponentCount());
    return components_[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const noexcept {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetName(const std::wstring& NewName) {
    if (NewName == name_) return;
    if (owner_ && !NewName.empty()) {
        TComponent* other = owner_->FindComponent(NewName);
        if (other && other != this)
            throw EComponentError(L"A component named " + NewName + L" already exists");
    }
    name_ = NewName;
}

TComponent* TComponent::FindComponent(std::wstring_view AName) const {
    if (AName.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameName(c->name_, AName)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    // The name is checked before the component leaves its old owner, so a refused insertion
    // changes nothing.
    if (!AComponent->name_.empty() && FindComponent(AComponent->name_))
        throw EComponentError(L"A component named " + AComponent->name_ + L" already exists");
    if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
    Insert(AComponent);
    Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (AComponent->owner_ != this) return;
    // The component is still in the list at this point, so the forwarding in Notification reaches
    // it as well.
    Notification(AComponent, TOperation::opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    components_.push_back(AComponent);
    AComponent->owner_ = this;
}

void TComponent::Remove(TComponent* AComponent) {
    auto it = std::find(components_.begin(), components_.end(), AComponent);
    if (it != components_.end()) components_.erase(it);
    AComponent->owner_ = nullptr;
}

// Both sides record each other, each at most once, so whichever is freed first tells the other.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
        freeNotifies_.push_back(AComponent);
    if (std::find(AComponent->freeNotifies_.begin(), AComponent->freeNotifies_.end(), this) ==
        AComponent->freeNotifies_.end())
        AComponent->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    ForgetFreeNotification(AComponent);
    AComponent->ForgetFreeNotification(this);
}

void TComponent::ForgetFreeNotification(TComponent* AComponent) noexcept {
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), AComponent), freeNotifies_.end());
}

void TComponent::Destroying() noexcept {
    if (IsDestroying()) return;
    state_ |= csDestroying;
    for (TComponent* c : components_) c->Destroying();
}

void TComponent::DestroyComponents() noexcept {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        Remove(last);
        delete last;
    }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A handler may free components while the list is walked. Going backwards by index and
    // checking the size again skips places that have vanished: if the list shrinks from 5 to 2
    // during index 4, indexes 3 and 2 are passed over.
    for (size_t i = components_.size(); i-- > 0;) {
        if (i < components_.size()) components_[i]->Notification(AComponent, Operation);
    }
}

void TComponent::Loaded() { state_ &= static_cast<TComponentState>(~csLoading); }

TComponentLoader::TComponentLoader(TComponent* Root) { Add(Root); }

TComponentLoader::~TComponentLoader() {
    // Only reached with entries left when applying the form data failed.
    for (TComponent* c : loading_) c->state_ &= static_cast<TComponentState>(~csLoading);
}

void TComponentLoader::Add(TComponent* AComponent) {
    AComponent->state_ |= csLoading;
    loading_.push_back(AComponent);
}

void TComponentLoader::Finish() {
    std::vector<TComponent*> list;
    // Taking the list first means that a component added by a Loaded override waits for another
    // Finish, and that the destructor does not meet these entries again.
    list.swap(loading_);
    for (size_t i = 0; i < list.size(); ++i) {
        try {
            list[i]->Loaded();
        } catch (...) {
            // The component that raised and those after it leave the loading state without a
            // completed Loaded. With three entries and a failure in the second, the second and
            // third are cleared here.
            for (size_t j = i; j < list.size(); ++j) list[j]->state_ &= static_cast<TComponentState>(~csLoading);
            throw;
        }
    }
}

}  // namespace vcl
