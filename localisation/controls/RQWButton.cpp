/*
 * Links the button to its action and hot key; a glyph that already holds a picture wins over the
 * action's image.
 */
#include "localisation/controls/RQWButton.h"

vcl::TControlActionLinkClass TRQWButton::GetActionLinkClass() const {
    return &vcl::CreateActionLink<TRQWButtonActionLink, vcl::TControlActionLink>;
}

void TRQWButton::UpdateFromAction() {
    auto* action = dynamic_cast<vcl::TCustomAction*>(Action());
    if (!action) return;
    const vcl::TGraphic* glyph = Glyph().Graphic();
    if (glyph && !glyph->Empty()) return;
    vcl::TCustomImageList* images = action->Images();
    const int index = action->ImageIndex();
    if (images && index >= 0 && index < images->Count()) SetGlyphFromImageList(*images, index);
}

void TRQWButton::DefaultHotKey() {
    // Taking the focus can run handlers that free the button, so the click must check the guard
    // first.
    vcl::TLiveGuard alive(this);
    SetFocus();
    if (alive) Click();
}
