/*
 * Creates the link button's action link and answers its hot key with focus alone.
 */
#include "localisation/controls/RQWLinkButton.h"

vcl::TControlActionLinkClass TRQWLinkButton::GetActionLinkClass() const {
    return &vcl::CreateActionLink<TRQWLinkButtonActionLink, vcl::TControlActionLink>;
}

void TRQWLinkButton::DefaultHotKey() { SetFocus(); }
