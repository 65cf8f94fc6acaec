#pragma once
// User groups, the rights of one control by group, and the profile of the current user.
#include <cstdint>
#include <string>

#include "platform/rtl/ByteSet.h"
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
using TRQWUserGroups = rtl::TByteSet<TRQWUserGroup, 7>;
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
