#pragma once
// Components: ownership, ordered component lists, names, loading state and free notification.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Persistent.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {

using rtl::Exception;
RTL_EXCEPTION_CLASS(EComponentError, Exception);

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : uint8_t { csLoading = 1, csDestroying = 2 };
using TComponentState = uint8_t;

class TComponent;

// Tells whether a component still lives: taken before a call that may free it (an event handler, a click,
// a message, a modal loop), asked after it, so that the code after the call returns at once when its
// object is gone. Guards live on the stack; a component clears every guard on it as its destruction starts.
class TLiveGuard {
public:
    TLiveGuard() noexcept = default;
    explicit TLiveGuard(TComponent* Component) noexcept { Watch(Component); }
    ~TLiveGuard() { Watch(nullptr); }
    TLiveGuard(const TLiveGuard&) = delete;
    TLiveGuard& operator=(const TLiveGuard&) = delete;

    // Watches Component instead (none: nothing).
    void Watch(TComponent* Component) noexcept;
    bool Alive() const noexcept { return component_ != nullptr; }
    explicit operator bool() const noexcept { return Alive(); }

private:
    friend class TComponent;
    TComponent* component_ = nullptr;
    TLiveGuard* next_ = nullptr;
};

// Guards on a list of components taken at once (the receivers of a broadcast): Alive(i) tells whether the
// i-th is still there when its turn comes.
class TLiveList {
public:
    template <class T>
    explicit TLiveList(const std::vector<T*>& Items) : size_(Items.size()), guards_(new TLiveGuard[Items.size()]) {
        for (size_t i = 0; i < size_; ++i) guards_[i].Watch(Items[i]);
    }
    size_t Size() const noexcept { return size_; }
    bool Alive(size_t Index) const noexcept { return guards_[Index].Alive(); }

private:
    size_t size_;
    std::unique_ptr<TLiveGuard[]> guards_;
};

// An owner frees the components it owns (the last one first) when it is destroyed; a component
// without owner belongs to whoever created it.
class TComponent : public rtl::TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // delete runs BeforeDestruction while the whole object still exists, then the destructor: a
    // control's window is destroyed while every override can still see its messages.
    void operator delete(TComponent* p, std::destroying_delete_t) noexcept;
    // Frees the memory of an object whose constructor raised.
    void operator delete(void* p) noexcept { ::operator delete(p); }
    void* operator new(std::size_t n) { return ::operator new(n); }

    TComponent* Owner() const noexcept { return owner_; }
    int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
    // Raises EListError for an index out of range.
    TComponent* Components(int Index) const;
    int ComponentIndex() const noexcept;

    const std::wstring& Name() const noexcept { return name_; }
    // Raises EComponentError when the owner already has a component of that name (names ignore case).
    void SetName(const std::wstring& NewName);
    // The owned component of that name, ignoring case; none for the empty name.
    TComponent* FindComponent(std::wstring_view AName) const;

    TComponentState ComponentState() const noexcept { return state_; }
    bool IsLoading() const noexcept { return (state_ & csLoading) != 0; }
    bool IsDestroying() const noexcept { return (state_ & csDestroying) != 0; }

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    // AComponent gets Notification(this, opRemove) when this component is freed (and vice versa).
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Marks this component and everything it owns as being destroyed.
    void Destroying() noexcept;
    // Frees every owned component, the last one first.
    void DestroyComponents() noexcept;

    intptr_t Tag = 0;

protected:
    // Tells of components entering or leaving the owner; the default forwards to every owned component.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Runs after the form data has been applied; ends the loading state.
    virtual void Loaded();
    // The first step of delete, with the object whole; overrides chain to their parent class.
    virtual void BeforeDestruction() noexcept { Destroying(); }

private:
    friend class TComponentLoader;
    friend class TLiveGuard;
    // Every guard on this component learns that it is gone.
    void EndGuards() noexcept;
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void ForgetFreeNotification(TComponent* AComponent) noexcept;

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    std::wstring name_;
    TComponentState state_ = 0;
    TLiveGuard* guards_ = nullptr;
};

// Applies form data to a root component: the root and every component entered stay in csLoading
// until Finish, which runs Loaded on each in the order entered (the root first).
class TComponentLoader {
public:
    explicit TComponentLoader(TComponent* Root);
    ~TComponentLoader();
    TComponentLoader(const TComponentLoader&) = delete;
    TComponentLoader& operator=(const TComponentLoader&) = delete;

    void Add(TComponent* AComponent);
    void Finish();

private:
    std::vector<TComponent*> loading_;
};

// Case-insensitive comparison of component names.
bool SameName(std::wstring_view A, std::wstring_view B) noexcept;

}  // namespace vcl
