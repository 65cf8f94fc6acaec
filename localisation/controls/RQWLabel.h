#pragma once
// The language-aware label: its hot key gives the focus to its FocusControl.
#include "localisation/controls/RQLabel.h"
#include "localisation/controls/RQWAwareControl.h"

class TRQWLabel : public TRQWAwareControl<TRQLabel> {
public:
    using TRQWAwareControl::TRQWAwareControl;

protected:
    vcl::TControlActionLinkClass GetActionLinkClass() const override;
    // Enabled, visible, and not waiting for a focus a label never takes.
    bool HotKeyAvailable() override;
    bool CanReceiveHotKey() override;
    void DefaultHotKey() override;
};

using TRQWLabelActionLink = TRQWLangActionLinkOf<vcl::TControlActionLink, TRQWLabel>;
