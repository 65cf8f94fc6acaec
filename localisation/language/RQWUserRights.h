#pragma once
// User groups, the rights of one control by group, and the profile of the current user.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/rtl/Method.h"
#include "platform/rtl/Persistent.h"

namespace vcl {
class TControl;
}

enum TRQWUserGroup : uint8_t {
    ugAdministrators,
    ugPriviligedUser,
    ugAdvancedUser,
    ugUser,
    ugGuest,
    ugBackupOperator,
    ugDataControler,
};

// A set of user groups in one byte, bit n for the group of value n.
class TRQWUserGroups {
public:
    constexpr TRQWUserGroups() noexcept = default;
    constexpr TRQWUserGroups(std::initializer_list<TRQWUserGroup> aGroups) noexcept {
        for (TRQWUserGroup g : aGroups) Include(g);
    }
    static constexpr TRQWUserGroups FromBits(uint8_t aBits) noexcept {
        TRQWUserGroups s;
        s.bits_ = aBits;
        return s;
    }
    static constexpr TRQWUserGroups All() noexcept { return FromBits(0x7F); }

    constexpr uint8_t Bits() const noexcept { return bits_; }
    // A value beyond the byte's bits is never a member.
    constexpr bool Contains(unsigned aGroup) const noexcept { return aGroup < 8 && (bits_ >> aGroup) & 1; }
    constexpr void Include(TRQWUserGroup aGroup) noexcept { bits_ |= static_cast<uint8_t>(1u << aGroup); }
    constexpr void Exclude(TRQWUserGroup aGroup) noexcept { bits_ &= static_cast<uint8_t>(~(1u << aGroup)); }
    friend constexpr bool operator==(TRQWUserGroups, TRQWUserGroups) noexcept = default;

private:
    uint8_t bits_ = 0;
};
static_assert(sizeof(TRQWUserGroups) == 1);

// Lists the groups for which one control is visible and enabled; tells the control of every change.
class TRQWUserRights : public rtl::TPersistent {
public:
    TRQWUserRights(vcl::TControl* aControl, TRQWUserGroups aVisibleRight, TRQWUserGroups aEnabledRight);

    TRQWUserGroups VisibleRight() const noexcept { return fVisibleRight; }
    void SetVisibleRight(TRQWUserGroups Value);
    TRQWUserGroups EnabledRight() const noexcept { return fEnabledRight; }
    void SetEnabledRight(TRQWUserGroups Value);

    // Copies both sets from another rights object and notifies once, changed or not.
    void Assign(const rtl::TPersistent* Source) override;

private:
    void NotifyControl();

    vcl::TControl* fControl;
    TRQWUserGroups fVisibleRight;
    TRQWUserGroups fEnabledRight;
};

// The current user; every change is announced through OnProfileChange.
class TRQWUserProfile : public rtl::TPersistent {
public:
    TRQWUserProfile() = default;

    TRQWUserGroup Group() const noexcept { return fGroup; }
    void SetGroup(TRQWUserGroup Value);
    const std::wstring& Name() const noexcept { return fName; }
    void SetName(const std::wstring& Value);
    const std::wstring& Login() const noexcept { return fLogin; }
    void SetLogin(const std::wstring& Value);

    // Copies group, name and login, then notifies once (also from itself, also when nothing changed).
    void Assign(const rtl::TPersistent* Source) override;

    rtl::TNotifyEvent OnProfileChange;

private:
    void Changed();

    TRQWUserGroup fGroup = ugGuest;
    std::wstring fName;
    std::wstring fLogin;
};
