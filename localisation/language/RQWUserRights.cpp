/*
 * Stores group-based rights for a control and the identity of the current user, and reports
 * changes of either. Rights changes go to the control as a message, profile changes to an event.
 * The setters stay silent when the value is the same, while Assign reports once after all fields
 * are copied.
 */
#include "localisation/language/RQWUserRights.h"

#include "localisation/language/RQWMessages.h"
#include "platform/vcl/Controls.h"

// Sets the starting rights without notifying. The control is not owned and must outlive this
// object, since NotifyControl uses it unchecked.
TRQWUserRights::TRQWUserRights(vcl::TControl* aControl, TRQWUserGroups aVisibleRight, TRQWUserGroups aEnabledRight)
    : fControl(aControl), fVisibleRight(aVisibleRight), fEnabledRight(aEnabledRight) {}

void TRQWUserRights::SetVisibleRight(TRQWUserGroups Value) {
    if (Value == fVisibleRight) return;
    fVisibleRight = Value;
    NotifyControl();
}

void TRQWUserRights::SetEnabledRight(TRQWUserGroups Value) {
    if (Value == fEnabledRight) return;
    fEnabledRight = Value;
    NotifyControl();
}

// Both sets are in place before the single message, so the control never sees a mix of old and new
// rights.
void TRQWUserRights::Assign(const rtl::TPersistent* Source) {
    if (auto* rights = dynamic_cast<const TRQWUserRights*>(Source)) {
        fVisibleRight = rights->fVisibleRight;
        fEnabledRight = rights->fEnabledRight;
        NotifyControl();
        return;
    }
    TPersistent::Assign(Source);
}

// Through the control's own dispatch, so that controls without a window hear it too.
void TRQWUserRights::NotifyControl() { fControl->Perform(WM_RQW_RIGHTSCHANGED, 0, 0); }

// The new value is stored first, so a handler reading the profile sees it.
void TRQWUserProfile::SetGroup(TRQWUserGroup Value) {
    if (Value == fGroup) return;
    fGroup = Value;
    Changed();
}

void TRQWUserProfile::SetName(const std::wstring& Value) {
    if (Value == fName) return;
    fName = Value;
    Changed();
}

void TRQWUserProfile::SetLogin(const std::wstring& Value) {
    if (Value == fLogin) return;
    fLogin = Value;
    Changed();
}

void TRQWUserProfile::Assign(const rtl::TPersistent* Source) {
    if (auto* profile = dynamic_cast<const TRQWUserProfile*>(Source)) {
        // Copies first: Source may be this profile.
        TRQWUserGroup group = profile->fGroup;
        std::wstring name = profile->fName;
        std::wstring login = profile->fLogin;
        fGroup = group;
        fName = std::move(name);
        fLogin = std::move(login);
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TRQWUserProfile::Changed() {
    if (OnProfileChange) OnProfileChange(this);
}
