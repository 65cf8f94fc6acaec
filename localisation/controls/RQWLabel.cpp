/*
 * Decides when the label answers a hot key and hands the focus on.
 */
#include "localisation/controls/RQWLabel.h"

vcl::TControlActionLinkClass TRQWLabel::GetActionLinkClass() const {
    return &vcl::CreateActionLink<TRQWLabelActionLink, vcl::TControlActionLink>;
}

bool TRQWLabel::HotKeyAvailable() { return Enabled() && Visible() && HotKeyStyle() != hksActiveWhenFocused; }

bool TRQWLabel::CanReceiveHotKey() { return Enabled() && Visible(); }

void TRQWLabel::DefaultHotKey() {
    // Without a control that can take the focus, the key does nothing here.
    if (FocusControl && FocusControl->CanFocus()) FocusControl->SetFocus();
}
