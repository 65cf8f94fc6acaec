/*
 * Decides once, at construction, whether the label is opaque: only without themes.
 */
#include "localisation/RQLabel.h"

#include "localisation/uRQUxTheme.h"

TRQLabel::TRQLabel(vcl::TComponent* AOwner) : vcl::TCustomLabel(AOwner) {
    if (uRQUxTheme::ThemesInUse())
        ControlStyle &= ~vcl::csOpaque;
    else
        ControlStyle |= vcl::csOpaque;
}
