#include "localisation/controls/RQLabel.h"

#include "localisation/drawing/uRQUxTheme.h"

TRQLabel::TRQLabel(vcl::TComponent* AOwner) : vcl::TCustomLabel(AOwner) {
    if (uRQUxTheme::ThemesInUse())
        ControlStyle &= ~vcl::csOpaque;
    else
        ControlStyle |= vcl::csOpaque;
}
