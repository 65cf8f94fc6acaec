#pragma once
// The language-aware link button: its hot key only gives it the focus, it never opens the link.
#include "localisation/controls/RQLinkButton.h"
#include "localisation/controls/RQWAwareControl.h"

class TRQWLinkButton : public TRQWAwareWinControl<TRQLinkButton> {
public:
    using TRQWAwareWinControl::TRQWAwareWinControl;

protected:
    vcl::TControlActionLinkClass GetActionLinkClass() const override;
    void DefaultHotKey() override;
};

using TRQWLinkButtonActionLink = TRQWLangActionLinkOf<vcl::TControlActionLink, TRQWLinkButton>;
