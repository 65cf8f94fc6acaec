/*
 * Checks group sets, control rights and the user profile without creating a window.
 * TCountingControl counts the messages a TRQWUserRights sends to the control it was built with,
 * and TChangeCounter counts the OnProfileChange calls of a profile. Together the tests fix one
 * difference: a setter is silent when the value stays the same, while Assign notifies once in any
 * case.
 */
#include <gtest/gtest.h>

#include "localisation/language/RQWMessages.h"
#include "localisation/language/RQWUserRights.h"
#include "platform/vcl/Controls.h"

namespace {

// A control without a window that counts the rights messages it receives.
class TCountingControl : public vcl::TControl {
public:
    // No owner, since the tests keep it on the stack and an owner would delete it a second time.
    TCountingControl() : vcl::TControl(nullptr) {}
    int rightsChanged = 0;
    void WndProc(vcl::TMessage& Message) override {
        // Counts and still passes the message on, so the control behaves as usual.
        if (Message.Msg == WM_RQW_RIGHTSCHANGED) ++rightsChanged;
        vcl::TControl::WndProc(Message);
    }
};

// Keeps the last sender too, to prove that the profile passes itself.
struct TChangeCounter {
    int calls = 0;
    rtl::TPersistent* sender = nullptr;
    void Changed(rtl::TPersistent* Sender) {
        ++calls;
        sender = Sender;
    }
};

TEST(RQWUserGroupsTest, BitsFollowTheGroupValues) {
    // One bit per group value: seven groups with the values 0 to 6 give 0x7F.
    EXPECT_EQ(TRQWUserGroups::All().Bits(), 0x7F);
    // 0x42 is 64 + 2, bits 6 and 1.
    EXPECT_EQ((TRQWUserGroups{ugPriviligedUser, ugDataControler}).Bits(), 0x42);
    EXPECT_TRUE(TRQWUserGroups::All().Contains(ugGuest));
    // The set has eight bits, so value 8 lies outside even when all are set; it must give false,
    // not wrap round to bit 0.
    EXPECT_FALSE(TRQWUserGroups::FromBits(0xFF).Contains(8));
    EXPECT_EQ(sizeof(TRQWUserGroup), 1u);
}

TEST(RQWUserRightsTest, WritersNotifyOnlyOnChange) {
    TCountingControl control;
    // The control is declared first, so it outlives the rights that notify it. Construction itself
    // sends nothing.
    TRQWUserRights rights(&control, TRQWUserGroups::All(), TRQWUserGroups::All());
    EXPECT_EQ(control.rightsChanged, 0);

    rights.SetVisibleRight(TRQWUserGroups::All());
    rights.SetEnabledRight(TRQWUserGroups::All());
    EXPECT_EQ(control.rightsChanged, 0);

    rights.SetVisibleRight({ugAdministrators});
    EXPECT_EQ(control.rightsChanged, 1);
    rights.SetEnabledRight({ugUser});
    EXPECT_EQ(control.rightsChanged, 2);
    EXPECT_EQ(rights.VisibleRight(), TRQWUserGroups{ugAdministrators});
    EXPECT_EQ(rights.EnabledRight(), TRQWUserGroups{ugUser});
}

TEST(RQWUserRightsTest, AssignCopiesAndNotifiesOnceEvenWhenEqual) {
    TCountingControl control, other;
    TRQWUserRights rights(&control, TRQWUserGroups::All(), TRQWUserGroups::All());
    // Built on the other control: Assign takes over the sets but not the control, so other must
    // count nothing at the end.
    TRQWUserRights same(&other, TRQWUserGroups::All(), TRQWUserGroups::All());
    rights.Assign(&same);
    EXPECT_EQ(control.rightsChanged, 1);

    TRQWUserRights fewer(&other, {ugGuest}, {});
    rights.Assign(&fewer);
    EXPECT_EQ(control.rightsChanged, 2);
    EXPECT_EQ(rights.VisibleRight(), TRQWUserGroups{ugGuest});
    EXPECT_EQ(rights.EnabledRight(), TRQWUserGroups{});
    EXPECT_EQ(other.rightsChanged, 0);
}

TEST(RQWUserRightsTest, AssignFromAnotherClassRaisesAndKeepsTheSets) {
    TCountingControl control;
    TRQWUserRights rights(&control, TRQWUserGroups::All(), TRQWUserGroups::All());
    TRQWUserProfile profile;
    // A profile is a persistent object of the wrong class. The error must come before a set is
    // changed or a message sent, and null is refused the same way.
    EXPECT_THROW(rights.Assign(&profile), rtl::EConvertError);
    EXPECT_THROW(rights.Assign(nullptr), rtl::EConvertError);
    EXPECT_EQ(control.rightsChanged, 0);
    EXPECT_EQ(rights.VisibleRight(), TRQWUserGroups::All());
}

TEST(RQWUserProfileTest, StartsAsGuestAndWritersFireOnRealChange) {
    TRQWUserProfile profile;
    EXPECT_EQ(profile.Group(), ugGuest);
    EXPECT_TRUE(profile.Name().empty());
    EXPECT_TRUE(profile.Login().empty());

    TChangeCounter counter;
    profile.OnProfileChange = rtl::MakeMethod<&TChangeCounter::Changed>(&counter);
    // The three starting values written again, none of which may fire.
    profile.SetGroup(ugGuest);
    profile.SetName(L"");
    profile.SetLogin(L"");
    EXPECT_EQ(counter.calls, 0);

    profile.SetName(L"anna");
    profile.SetName(L"anna");
    profile.SetName(L"Anna");  // letter case counts
    profile.SetLogin(L"a.k");
    profile.SetGroup(ugUser);
    // Five writes, four calls: the repeated "anna" is the silent one.
    EXPECT_EQ(counter.calls, 4);
    EXPECT_EQ(counter.sender, &profile);
}

TEST(RQWUserProfileTest, AssignFiresOnceAlsoFromItself) {
    TRQWUserProfile profile, source;
    source.SetGroup(ugAdministrators);
    source.SetName(L"Root");
    source.SetLogin(L"root");
    TChangeCounter counter;
    profile.OnProfileChange = rtl::MakeMethod<&TChangeCounter::Changed>(&counter);

    profile.Assign(&source);
    // Three fields changed but one call, so a handler never sees a half-copied profile.
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(profile.Group(), ugAdministrators);
    EXPECT_EQ(profile.Name(), L"Root");
    EXPECT_EQ(profile.Login(), L"root");

    // Copying from itself must keep the texts and still fire.
    profile.Assign(&profile);
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(profile.Name(), L"Root");
}

}  // namespace
