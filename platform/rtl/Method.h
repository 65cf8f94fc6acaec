#pragma once
// A method pointer: the object a member function is called on and the code that calls it.
// Two method pointers are equal when both the code and the object are equal, so lists of
// handlers can find and remove them.
#include <type_traits>
#include <utility>

#include "platform/rtl/Persistent.h"

namespace rtl {

template <typename Signature>
class TMethod;

template <typename R, typename... A>
class TMethod<R(A...)> {
public:
    using Code = R (*)(void* data, A... args);

    constexpr TMethod() noexcept = default;
    constexpr TMethod(Code code, void* data) noexcept : code_(code), data_(data) {}

    R operator()(A... args) const { return code_(data_, std::forward<A>(args)...); }

    // Assigned: the code is set.
    constexpr explicit operator bool() const noexcept { return code_ != nullptr; }
    constexpr Code GetCode() const noexcept { return code_; }
    constexpr void* GetData() const noexcept { return data_; }

    friend constexpr bool operator==(const TMethod&, const TMethod&) noexcept = default;

private:
    Code code_ = nullptr;
    void* data_ = nullptr;
};

namespace detail {

template <typename M>
struct MemberTraits;

#define RTL_MEMBER_TRAITS(Qualifiers)                                                    \
    template <typename C, typename R, typename... A>                                     \
    struct MemberTraits<R (C::*)(A...) Qualifiers> {                                     \
        using Class = C;                                                                 \
        using Method = TMethod<R(A...)>;                                                 \
        template <auto Member>                                                           \
        static R Call(void* data, A... args) {                                           \
            return (static_cast<C*>(data)->*Member)(std::forward<A>(args)...);           \
        }                                                                                \
    }
RTL_MEMBER_TRAITS();
RTL_MEMBER_TRAITS(noexcept);
RTL_MEMBER_TRAITS(const);
RTL_MEMBER_TRAITS(const noexcept);
#undef RTL_MEMBER_TRAITS

}  // namespace detail

// The method pointer for Member called on object: MakeMethod<&TForm1::ButtonClick>(this).
// One instantiation per member gives one code address per member, which is what makes them comparable.
template <auto Member>
auto MakeMethod(typename detail::MemberTraits<decltype(Member)>::Class* object) noexcept {
    using Traits = detail::MemberTraits<decltype(Member)>;
    using Class = typename Traits::Class;
    // The object is kept as a pointer to the member's own class, so a derived object works too.
    void* data = const_cast<std::remove_const_t<Class>*>(object);
    return typename Traits::Method(&Traits::template Call<Member>, data);
}

// A procedure of one argument, the object that sends the notification.
using TNotifyEvent = TMethod<void(TPersistent* Sender)>;

}  // namespace rtl
