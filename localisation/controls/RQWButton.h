#pragma once
// The language-aware glyph button: its hot key gives it the focus and clicks it; an action's image fills
// a glyph it does not have of its own.
#include "localisation/controls/RQButton.h"
#include "localisation/controls/RQWAwareControl.h"

class TRQWButton : public TRQWAwareWinControl<TRQButton> {
public:
    using TRQWAwareWinControl::TRQWAwareWinControl;

    void UpdateFromAction() override;

protected:
    vcl::TControlActionLinkClass GetActionLinkClass() const override;
    void DefaultHotKey() override;
};

using TRQWButtonActionLink = TRQWLangActionLinkOf<TRQButtonActionLink, TRQWButton>;
