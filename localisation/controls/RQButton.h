#pragma once
// The library's push and tool button: every state's face (frame or themed background, glyph and
// caption) rendered once into the picture cache of the base. The glyph is a strip of one to four cells
// from which an active, an inactive and a disabled image are derived.
#include <windows.h>


#include <cstdint>
#include <memory>
#include <string>

#include "localisation/controls/RQPictureButton.h"
#include "localisation/drawing/uRQUxTheme.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Picture.h"

enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TRQButtonType : uint8_t { btPushButton, btToolButton };
enum TRQVerticalJustify : uint8_t { vjTop, vjCenter, vjBottom };
enum TRQHorizontalJustify : uint8_t { hjLeft, hjCenter, hjRight };

class TRQButton : public TRQPictureButton {
public:
    explicit TRQButton(vcl::TComponent* AOwner);
    ~TRQButton() override;

    void Click() override;
    void NeedPicture() override;

    vcl::TPicture& Glyph() noexcept { return *theGlyph; }
    // Copies a picture or a graphic into the glyph.
    void SetGlyph(const rtl::TPersistent* Value) { theGlyph->Assign(Value); }
    int NumGlyphs() const noexcept { return theNumGlyphs; }
    void SetNumGlyphs(int Value);
    TButtonLayout Layout() const noexcept { return theLayout; }
    void SetLayout(TButtonLayout Value) { SetFace(theLayout, Value); }
    int Margin() const noexcept { return theMargin; }
    void SetMargin(int Value) { SetFace(theMargin, Value); }
    int Spacing() const noexcept { return theSpacing; }
    void SetSpacing(int Value) { SetFace(theSpacing, Value); }
    bool Flat() const noexcept { return theFlat; }
    void SetFlat(bool Value) { SetFace(theFlat, Value); }
    TRQVerticalJustify VerticalAlignment() const noexcept { return theVerticalAlignment; }
    void SetVerticalAlignment(TRQVerticalJustify Value) { SetFace(theVerticalAlignment, Value); }
    TRQHorizontalJustify HorizontalAlignment() const noexcept { return theHorizontalAlignment; }
    void SetHorizontalAlignment(TRQHorizontalJustify Value) { SetFace(theHorizontalAlignment, Value); }
    bool StretchGlyph() const noexcept { return theStretchGlyph; }
    void SetStretchGlyph(bool Value) { SetFace(theStretchGlyph, Value); }
    // Glyphs are always drawn with their alpha; the setting only renders the faces again.
    bool TransparentGlyph() const noexcept { return theTransparentGlyph; }
    void SetTransparentGlyph(bool Value) { SetFace(theTransparentGlyph, Value); }
    bool WordWrap() const noexcept { return theWordWrap; }
    void SetWordWrap(bool Value) { SetFace(theWordWrap, Value); }
    TRQButtonType ButtonType() const noexcept { return theButtonType; }
    void SetButtonType(TRQButtonType Value);
    int ModalResult() const noexcept { return theModalResult; }
    void SetModalResult(int Value) noexcept { theModalResult = Value; }

    // False when the glyph is the linked action's image, which the action gives again.
    bool IsGlyphStored();
    // The image of the list at aIndex as the glyph.
    void SetGlyphFromImageList(vcl::TCustomImageList& aImages, int aIndex);

protected:
    vcl::TControlActionLinkClass GetActionLinkClass() const override;
    void ActionChange(vcl::TBasicAction* Sender, bool CheckDefaults) override;
    void Dispatch(vcl::TMessage& Message) override;
    void Loaded() override;
    void CreateWnd() override;
    HRGN GetPictureRegion(const TRQPictureState& aState) override;

    virtual void UpdateTheme();
    // The index 0..7 of the theme tables for the six flags.
    virtual int GetThemeState(const TRQPictureState& aState);
    // Places glyph and caption within aRect: the glyph's rectangle, the text's, and the text as lines
    // each ended by a line break.
    virtual void CalcLayout(vcl::TCanvas& aCanvas, const RECT& aRect, RECT& aGlyphRect, RECT& aTextRect,
                            std::wstring& aText);
    virtual void PaintClassic(vcl::TPicture& aPicture, const TRQPictureState& aState);
    virtual void PaintThemed(vcl::TPicture& aPicture, const TRQPictureState& aState);

private:
    friend class TRQButtonActionLink;
    // No graphic, an empty one, or one without width or height.
    bool GlyphIsEmpty() const;
    // The derived image the face shows for a state (built when first needed).
    vcl::TBitmap& GlyphImage(const TRQPictureState& aState);
    template <typename T>
    void SetFace(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        ClearAllPictures();
    }
    void NeedPictureHandler(rtl::TPersistent* aSender, vcl::TPicture* aPicture, bool aDown, bool aPressed,
                            bool aHovered, bool aFocused, bool aActive, bool aEnabled);
    void GlyphChanged(rtl::TPersistent* Sender);
    // GlyphChanged with NumGlyphs kept as it is.
    void CellsChanged();
    void BuildActive();
    void BuildInactive();
    void BuildDisabled();
    // A 32-bit image of one cell with the strip drawn at (aX, 0) onto transparent black.
    void DrawStrip(vcl::TBitmap& aImage, int aX);
    // Glyph, caption and focus rectangle within the content rectangle, for both faces.
    void PaintContent(vcl::TBitmap& aFace, RECT aContent, const TRQPictureState& aState, bool aThemedText,
                      int aStateId);

    void CMTextChanged(vcl::TMessage& Message);
    void CMFontOrColorChanged(vcl::TMessage& Message);
    void CMSysColorChange(vcl::TMessage& Message);
    void WMSize(vcl::TMessage& Message);
    void WMThemeChanged(vcl::TMessage& Message);
    void WMDestroy(vcl::TMessage& Message);

    std::unique_ptr<vcl::TPicture> theGlyph;
    TButtonLayout theLayout = blGlyphTop;
    int theMargin = 0;
    int theModalResult = 0;
    int theNumGlyphs = 1;
    int theSpacing = 2;
    bool theFlat = false;
    TRQVerticalJustify theVerticalAlignment = vjCenter;
    TRQHorizontalJustify theHorizontalAlignment = hjCenter;
    bool theStretchGlyph = false;
    bool theTransparentGlyph = true;
    bool theWordWrap = false;
    int theGlyphWidth = 0;
    int theGlyphHeight = 0;
    bool theCanCalcNumGlyph = true;
    std::unique_ptr<vcl::TBitmap> theDisabledGlyph, theActiveGlyph, theInActiveGlyph;
    TRQButtonType theButtonType = btPushButton;
    uRQUxTheme::UniqueTheme theTheme;
    bool theRebuildOnMove = false;
    POINT theLastScreenPos{};
};

// Image aIndex of aImages drawn onto black in a 32-bit bitmap of the list's size. The pixels are the
// premultiplied result of the drawing and are marked so.
void DrawImageListImage(vcl::TBitmap& aBitmap, vcl::TCustomImageList& aImages, int aIndex);

// Ties the button to an action: Checked drives Down, GroupIndex the group, ImageIndex the glyph, drawn
// from the action list's images. A glyph the button was given of its own is never replaced.
class TRQButtonActionLink : public vcl::TControlActionLink {
public:
    void AssignClient(vcl::TComponent* AClient) override;
    void SetAction(vcl::TBasicAction* Value) override;
    bool IsCheckedLinked() override;
    bool IsGroupIndexLinked() override;
    bool IsImageIndexLinked() override;
    void SetChecked(bool Value) override;
    void SetGroupIndex(int Value) override;
    void SetImageIndex(int Value) override;
    // True when the glyph is, pixel for pixel, image aImageIndex of the action's list.
    virtual bool IsGlyphFromImage(int aImageIndex);

    // The image index the glyph was last taken from.
    int ImageIndex() const noexcept { return theImageIndex; }
    // Whether the glyph was the previous action's image when the action was set.
    bool GlyphWasFromImage() const noexcept { return theGlyphWasFromImage; }

protected:
    // The action's list's images; none without them.
    vcl::TCustomImageList* Images() const noexcept;

    TRQButton* theClient = nullptr;
    int theImageIndex = -1;

private:
    friend class TRQButton;
    bool theGlyphWasFromImage = false;
};
