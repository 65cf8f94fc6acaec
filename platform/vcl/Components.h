#pragma once
// Components: ownership, ordered component lists, names, loading state and free notification.
#include <cstdint>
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
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void ForgetFreeNotification(TComponent* AComponent) noexcept;

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    std::wstring name_;
    TComponentState state_ = 0;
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
