/*
 * Checks a glyph button's layout, drawn faces, theme handling and clicks. CalcLayout is tested
 * first on its own: for a content rectangle it gives the glyph's cell, the text's rectangle and
 * the caption broken into lines. The face tests then render the control and compare it with a
 * picture drawn by hand at the positions these rules give. Expected sizes are measured from the
 * button's own font at run time. Tests of themed looks need the theme unit started before the
 * button is built and skip themselves where visual styles are missing. The last suite runs a modal
 * loop whose form is deleted by its own button's click.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "localisation/controls/RQButton.h"
#include "localisation/controls/RQLabel.h"
#include "localisation/drawing/uRQGradient.h"
#include "localisation/drawing/uRQUxTheme.h"
#include "platform/vcl/Forms.h"
#include "tests/localisation/support/Render.h"
#include "tests/localisation/support/Strip.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/ModalHost.h"
#include "tests/support/VclFixture.h"

namespace {

// Lets the tests call the layout and the key handling directly, without painting or key messages.
class TButtonProbe : public TRQButton {
public:
    explicit TButtonProbe(vcl::TComponent* AOwner) : TRQButton(AOwner) {}
    using TRQButton::CalcLayout;
    using TRQButton::KeyDown;
};

// The three channels differ in both colours, so exchanged channels would show. The face also has
// room for the hovered state's factor of 1.05: its highest channel goes from 200 to about 210,
// well below 255.
constexpr COLORREF kFace = RGB(200, 180, 160);
constexpr COLORREF kGlyph = RGB(40, 120, 220);

// A 60 x 30 button of colour kFace on a form. SetUp does not ask for a window: tests that need one
// call form->Handle() themselves, and the modal result test relies on starting without.
class ButtonTest : public VclFixture {
protected:
    void SetUp() override {
        VclFixture::SetUp();
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(0, 0, 300, 200);
        button = new TButtonProbe(form);
        button->SetParent(form);
        button->SetBounds(10, 10, 60, 30);
        button->SetColor(static_cast<vcl::TColor>(kFace));
    }
    // The text width the button's font gives.
    int TextWidth(const std::wstring& s) {
        // The bitmap only lends a canvas to measure on, so 1 x 1 is enough; the font has to be the
        // button's for the widths to match its layout.
        vcl::TBitmap b;
        b.SetSize(1, 1);
        b.Canvas().Font() = button->Font();
        return b.Canvas().TextWidth(s);
    }
    int LineHeight() {
        vcl::TBitmap b;
        b.SetSize(1, 1);
        b.Canvas().Font() = button->Font();
        return b.Canvas().TextHeight(L"A");
    }
    vcl::TForm* form = nullptr;
    TButtonProbe* button = nullptr;
};

// Glyph cells -------------------------------------------------------------------------------------------

TEST_F(ButtonTest, TheStripsShapeGivesNumGlyphsAndTheCellSize) {
    // The expected count is the width over the height, rounded down and kept between 1 and 4; the
    // cell is the width over that count. So 100 x 10 would hold ten squares but counts as 4 cells
    // of 25, and 20 x 16 is a single cell 20 wide, not 16.
    struct TShape {
        int W, H, NumGlyphs, CellW;
    } shapes[] = {{64, 16, 4, 16}, {16, 32, 1, 16}, {48, 16, 3, 16}, {100, 10, 4, 25}, {20, 16, 1, 20}};
    for (const TShape& s : shapes) {
        vcl::TBitmap glyph;
        glyph.SetSize(s.W, s.H);
        button->SetGlyph(&glyph);
        EXPECT_EQ(button->NumGlyphs(), s.NumGlyphs) << s.W << "x" << s.H;
        RECT g, t;
        std::wstring text;
        button->CalcLayout(glyph.Canvas(), {0, 0, 200, 200}, g, t, text);
        EXPECT_EQ(g.right - g.left, s.CellW) << s.W << "x" << s.H;
        EXPECT_EQ(g.bottom - g.top, s.H) << s.W << "x" << s.H;
    }
    // Set by hand the count stays and divides the strip.
    button->SetNumGlyphs(2);
    RECT g, t;
    std::wstring text;
    vcl::TBitmap scratch;
    button->CalcLayout(scratch.Canvas(), {0, 0, 200, 200}, g, t, text);
    // The strip is still the last of the table, 20 wide, so two cells are 10 each.
    EXPECT_EQ(g.right - g.left, 10);
    button->SetGlyph(nullptr);
    button->CalcLayout(scratch.Canvas(), {0, 0, 200, 200}, g, t, text);
    EXPECT_TRUE(IsRectEmpty(&g));
}

// Layout ------------------------------------------------------------------------------------------------

class LayoutTest;
// The measures are functions because the table is built before a test's SetUp has run, when there
// is no button and no font yet. The test body calls them with itself as the argument.
struct TLayoutCase {
    const char* Name;
    const wchar_t* Caption;
    bool WordWrap;
    // The content rectangle's size, from the font's measures.
    std::function<SIZE(LayoutTest&)> Content;
    // The lines expected, each ended by a line break.
    std::function<std::wstring(LayoutTest&)> Lines;
    // The text's width: the widest expected line as shown.
    std::function<int(LayoutTest&)> TextWidth;
};
// GoogleTest picks this overload to describe a parameter, so a failure shows the case's name
// instead of the struct's bytes.
void PrintTo(const TLayoutCase& c, std::ostream* os) { *os << c.Name; }

// Width and Line are public because the table's lambdas stand outside the class and cannot reach
// the protected measures of ButtonTest.
class LayoutTest : public ButtonTest, public testing::WithParamInterface<TLayoutCase> {
public:
    int Width(const std::wstring& s) { return TextWidth(s); }
    int Line() { return LineHeight(); }
    // The longest start of aText that fits into aWidth with the ellipsis after it, and the ellipsis.
    std::wstring Shortened(std::wstring aText, int aWidth) {
        while (!aText.empty() && Width(aText + L"\u2026") > aWidth) aText.pop_back();
        // Where not even one letter fits, the ellipsis is returned alone, whatever its width.
        return aText + L"\u2026";
    }
};

TEST_P(LayoutTest, CaptionsBecomeLinesThatFit) {
    const TLayoutCase& c = GetParam();
    button->SetCaption(c.Caption);
    button->SetWordWrap(c.WordWrap);
    const SIZE content = c.Content(*this);
    vcl::TBitmap canvas;
    RECT g, t;
    std::wstring text;
    // The rectangle starts at 5, 7 rather than at 0, 0, so a layout that forgets the content's
    // offset fails.
    button->CalcLayout(canvas.Canvas(), {5, 7, 5 + content.cx, 7 + content.cy}, g, t, text);
    EXPECT_EQ(text, c.Lines(*this));
    EXPECT_EQ(t.right - t.left, c.TextWidth(*this));
    // Centred both ways inside the content rectangle.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
    EXPECT_EQ(t.bottom - t.top, lines * LineHeight());
    // This holds without text too: in the case with no room for a line the width is 0 and the
    // content 100 wide, so the left edge is expected at 5 + 50 = 55.
    EXPECT_EQ(t.left, 5 + (content.cx - (t.right - t.left)) / 2);
    EXPECT_EQ(t.top, 7 + (content.cy - (t.bottom - t.top)) / 2);
}

// In the first case the outer spaces go while the ampersand stays in the text, where the drawing
// turns it into an underline; it just does not count for the width. In the wrapping case "one two"
// fits with 2 pixels to spare, so the break falls before "three". The ellipsis cases expect the
// cut to happen in the text itself, so that the drawing need not shorten anything.
INSTANTIATE_TEST_SUITE_P(Captions, LayoutTest, testing::Values(
    TLayoutCase{"AcceleratorIsNotMeasured", L"  &Save ", false,
                [](LayoutTest&) { return SIZE{200, 40}; },
                [](LayoutTest&) { return std::wstring(L"&Save\r\n"); },
                [](LayoutTest& f) { return f.Width(L"Save"); }},
    TLayoutCase{"DoubledAmpersandIsOne", L"A&&B", false,
                [](LayoutTest&) { return SIZE{200, 40}; },
                [](LayoutTest&) { return std::wstring(L"A&&B\r\n"); },
                [](LayoutTest& f) { return f.Width(L"A&B"); }},
    TLayoutCase{"WrapsAtTheLastSpaceThatFits", L"one two three", true,
                [](LayoutTest& f) { return SIZE{f.Width(L"one two") + 2, 40}; },
                [](LayoutTest&) { return std::wstring(L"one two\r\nthree\r\n"); },
                [](LayoutTest& f) { return f.Width(L"one two"); }},
    TLayoutCase{"TooLongWithoutWrapEndsWithAnEllipsis", L"Optimisation", false,
                [](LayoutTest& f) { return SIZE{f.Width(L"Optim") + 1, 40}; },
                [](LayoutTest& f) { return f.Shortened(L"Optimisation", f.Width(L"Optim") + 1) + L"\r\n"; },
                [](LayoutTest& f) { return f.Width(f.Shortened(L"Optimisation", f.Width(L"Optim") + 1)); }},
    TLayoutCase{"ThreeLinesInTheHeightOfTwoKeepTwoAndAnEllipsis", L"one two three", true,
                [](LayoutTest& f) {
                    // Wide enough for a single word, also with the ellipsis after "one" or "two",
                    // and high enough for two lines of the three. The second line therefore has to
                    // carry the ellipsis for the lost third.
                    return SIZE{std::max({f.Width(L"one\u2026"), f.Width(L"two\u2026"), f.Width(L"three")}) + 1,
                                2 * f.Line() + 1};
                },
                [](LayoutTest&) { return std::wstring(L"one\r\ntwo\u2026\r\n"); },
                [](LayoutTest& f) { return std::max(f.Width(L"one"), f.Width(L"two\u2026")); }},
    TLayoutCase{"NoRoomForALineLeavesNone", L"one", false,
                [](LayoutTest& f) { return SIZE{100, f.Line() - 1}; },
                [](LayoutTest&) { return std::wstring(); },
                [](LayoutTest&) { return 0; }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ButtonTest, GlyphAndCaptionAreArrangedByLayoutAndSpacing) {
    auto glyph = Strip(10, {kGlyph});
    button->SetGlyph(glyph.get());
    button->SetSpacing(4);
    vcl::TBitmap canvas;
    // With tw = 20 and lh = 16, for example, sx is (100 - 14 - 20) / 2 = 33, sy is 17 and gy is
    // 20: a glyph on the left covers 33 to 43 and the caption 47 to 67. The 14 is the glyph's 10
    // and the spacing's 4.
    const int tw = TextWidth(L"Go"), lh = LineHeight();
    ASSERT_GE(lh, 10) << "the table takes a line at least as high as the glyph";
    ASSERT_GE(tw, 10) << "and a caption at least as wide";
    // Side by side in 100 x 50: the pair is centred, the glyph centred on the line's height.
    const int sx = (100 - 14 - tw) / 2, sy = (50 - lh) / 2, gy = sy + (lh - 10) / 2;
    // Stacked: centred too, the glyph centred on the caption's width.
    const int ux = (100 - tw) / 2, uy = (50 - 14 - lh) / 2, gx = ux + (tw - 10) / 2;
    struct TArrange {
        TButtonLayout Layout;
        const wchar_t* Caption;
        RECT G, T;
    } arrangements[] = {
        // Alone, the glyph takes no spacing and is centred.
        {blGlyphLeft, L"", {45, 20, 55, 30}, {}},
        {blGlyphLeft, L"Go", {sx, gy, sx + 10, gy + 10}, {sx + 14, sy, sx + 14 + tw, sy + lh}},
        {blGlyphRight, L"Go", {sx + 4 + tw, gy, sx + 14 + tw, gy + 10}, {sx, sy, sx + tw, sy + lh}},
        {blGlyphTop, L"Go", {gx, uy, gx + 10, uy + 10}, {ux, uy + 14, ux + tw, uy + 14 + lh}},
        {blGlyphBottom, L"Go", {gx, uy + lh + 4, gx + 10, uy + lh + 14}, {ux, uy, ux + tw, uy + lh}},
    };
    for (const TArrange& a : arrangements) {
        button->SetLayout(a.Layout);
        button->SetCaption(a.Caption);
        RECT g, t;
        std::wstring text;
        button->CalcLayout(canvas.Canvas(), {0, 0, 100, 50}, g, t, text);
        EXPECT_TRUE(EqualRect(&g, &a.G)) << a.Layout << ": glyph " << g.left << "," << g.top;
        // The row without a caption gives no text rectangle, so there is nothing to compare.
        if (*a.Caption) {
            EXPECT_TRUE(EqualRect(&t, &a.T)) << a.Layout << ": text " << t.left << "," << t.top;
        }
    }
}

// A stretched glyph takes the content's height beside the caption, or its width above or below it, in the
// strip's proportions; the caption has what is left.
TEST_F(ButtonTest, AStretchedGlyphFillsTheContentsSideInItsProportions) {
    auto glyph = Strip(10, {kGlyph});
    glyph->SetSize(10, 5);  // 2 : 1
    button->SetGlyph(glyph.get());
    // By its shape a 10 x 5 strip would count as two square cells; one cell keeps the proportions
    // of 2 : 1 that the table is built on.
    button->SetNumGlyphs(1);
    button->SetStretchGlyph(true);
    button->SetSpacing(4);
    button->SetCaption(L"Go");
    const int tw = TextWidth(L"Go"), lh = LineHeight();
    vcl::TBitmap canvas;
    // Each content is larger than glyph, spacing and caption together by 100 in width or 20 in
    // height, and centring puts half of that in front. Beside the caption the glyph thus runs from
    // 50 to 130 and the text starts at 134; stacked with the glyph on top, it runs from 10 to 40
    // and the text starts at 44.
    struct TStretch {
        TButtonLayout Layout;
        SIZE Content;
        RECT G, T;
    } cases[] = {
        // 100 x 40 beside: the glyph 80 x 40, the caption centred on the height after the spacing.
        {blGlyphLeft, {100 + 84 + tw, 40}, {50, 0, 130, 40}, {134, (40 - lh) / 2, 134 + tw, (40 - lh) / 2 + lh}},
        {blGlyphRight, {100 + 84 + tw, 40}, {50 + 4 + tw, 0, 50 + 84 + tw, 40}, {50, (40 - lh) / 2, 50 + tw, (40 - lh) / 2 + lh}},
        // 60 wide stacked: the glyph 60 x 30.
        {blGlyphTop, {60, 30 + 4 + lh + 20}, {0, 10, 60, 40}, {(60 - tw) / 2, 44, (60 - tw) / 2 + tw, 44 + lh}},
        {blGlyphBottom, {60, 30 + 4 + lh + 20}, {0, 10 + lh + 4, 60, 40 + lh + 4}, {(60 - tw) / 2, 10, (60 - tw) / 2 + tw, 10 + lh}},
    };
    for (const TStretch& c : cases) {
        button->SetLayout(c.Layout);
        RECT g, t;
        std::wstring text;
        button->CalcLayout(canvas.Canvas(), {0, 0, c.Content.cx, c.Content.cy}, g, t, text);
        EXPECT_TRUE(EqualRect(&g, &c.G)) << c.Layout << ": glyph " << g.left << "," << g.top << "," << g.right << "," << g.bottom;
        EXPECT_TRUE(EqualRect(&t, &c.T)) << c.Layout << ": text " << t.left << "," << t.top << "," << t.right << "," << t.bottom;
        // The caption comes through whole: a shortened one would mean that the glyph left it too
        // little room.
        EXPECT_EQ(text, L"Go\r\n");
    }
}

// Faces -------------------------------------------------------------------------------------------------

// The classic face of a button without glyph and caption: the frame and the face's colour.
std::unique_ptr<vcl::TBitmap> ClassicFace(int aWidth, int aHeight) {
    auto face = render::Blank(aWidth, aHeight, RGB(1, 2, 3));
    HDC dc = face->Canvas().Handle();
    RECT r{0, 0, aWidth, aHeight};
    // DFCS_ADJUSTRECT shrinks r to the inside of the frame, so the fill that follows leaves the
    // frame standing.
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
    HBRUSH brush = CreateSolidBrush(kFace);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    return face;
}


// The colour a glyph pixel of straight colour S and alpha 255 shows at an opacity of aPercent over F,
// by the faded images' integer steps and the premultiplied blend.
COLORREF Faded(COLORREF S, COLORREF F, unsigned aPercent) {
    // The glyph's share drops its fraction while the face's share is rounded by the 127. For the
    // red of kGlyph over kFace at 60 percent: a is 153, the glyph gives 40 * 153 / 255 = 24, the
    // face (200 * 102 + 127) / 255 = 80, together 104.
    const unsigned a = 255 * aPercent / 100;
    auto ch = [&](unsigned s, unsigned f) { return s * a / 255 + (f * (255 - a) + 127) / 255; };
    return RGB(ch(GetRValue(S), GetRValue(F)), ch(GetGValue(S), GetGValue(F)), ch(GetBValue(S), GetBValue(F)));
}

// The disabled look: the colour's luminance at 30 percent over the face. For kGlyph the grey is
// 107.476, rounded to 107; a is 76, as 76.5 loses its half, and v is 107 * 76 / 255 = 31. Over the
// face's red of 200 that makes 31 + (200 * 179 + 127) / 255 = 31 + 140 = 171. The order of the
// integer divisions matters, since each one drops its fraction.
COLORREF Greyed(COLORREF S, COLORREF F) {
    const auto grey = static_cast<unsigned>(
        std::nearbyint(0.2989 * GetRValue(S) + 0.587 * GetGValue(S) + 0.114 * GetBValue(S)));
    const unsigned a = 255 * 30 / 100, v = grey * a / 255;
    auto ch = [&](unsigned f) { return v + (f * (255 - a) + 127) / 255; };
    return RGB(ch(GetRValue(F)), ch(GetGValue(F)), ch(GetBValue(F)));
}

enum TFaceState { fsNormal, fsHovered, fsDisabled, fsDown };
struct TFaceCase {
    const char* Name;
    bool Flat;
    TFaceState State;
};
void PrintTo(const TFaceCase& c, std::ostream* os) { *os << c.Name; }

class FaceTest : public ButtonTest, public testing::WithParamInterface<TFaceCase> {};

// A 6x6 glyph at the content's top left, no caption: the frame, the face colour and the glyph's
// opacity are what differ by state.
TEST_P(FaceTest, MatchesTheFaceDrawnByHand) {
    const TFaceCase& c = GetParam();
    auto glyph = Strip(6, {kGlyph});
    button->SetGlyph(glyph.get());
    button->SetFlat(c.Flat);
    button->SetHorizontalAlignment(hjLeft);
    button->SetVerticalAlignment(vjTop);
    form->Handle();
    if (c.State == fsHovered) button->SetHovered(true);
    if (c.State == fsDisabled) button->SetEnabled(false);
    // As with the VCL's speed buttons, being down goes with a group index, so the group is set
    // before Down.
    if (c.State == fsDown) {
        button->SetAllowAllUp(true);
        button->SetGroupIndex(1);
        button->SetDown(true);
    }
    auto actual = render::Control(*button);

    auto expected = render::Blank(60, 30, RGB(1, 2, 3));
    HDC dc = expected->Canvas().Handle();
    RECT r{0, 0, 60, 30};
    const bool lit = c.State == fsHovered || c.State == fsDown;
    if (!c.Flat) {
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (c.State == fsDown ? DFCS_PUSHED : 0));
    } else if (lit) {
        // A flat button has an edge only while hovered or down. These two edges are one pixel wide
        // and DrawEdge is not asked to adjust r, hence the shrinking by hand. At rest or disabled
        // r stays whole and the face's colour reaches the border.
        DrawEdge(dc, &r, c.State == fsDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        InflateRect(&r, -1, -1);
    }
    const long double factor = c.State == fsDown ? 0.95L : c.State == fsHovered ? 1.05L : 1.0L;
    // MulColor works out the lighter or darker face, so the expected colour has that function's
    // own rounding.
    const COLORREF face = vcl::ColorToRGB(TRQGradient::MulColor(static_cast<vcl::TColor>(kFace), factor, factor, factor));
    HBRUSH brush = CreateSolidBrush(face);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    // The content starts three pixels inside the border in every case.
    const COLORREF g = c.State == fsHovered ? kGlyph : c.State == fsDisabled ? Greyed(kGlyph, face)
                                                                              : Faded(kGlyph, face, 60);
    // The glyph is one even colour, so a single blended value fills its six by six pixels. Hovered
    // it shows in full, at rest and down at 60 percent, disabled as grey at 30; the blend is with
    // the face of the state, not with kFace itself.
    for (int y = 3; y < 9; ++y)
        for (int x = 3; x < 9; ++x) SetPixel(dc, x, y, g);
    EXPECT_EQ(render::FirstDifference(*actual, *expected, 1), "");
}

// A case's name becomes part of the test's name, so it has to be unique in its table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(States, FaceTest, testing::Values(
    TFaceCase{"Normal", false, fsNormal}, TFaceCase{"Hovered", false, fsHovered},
    TFaceCase{"Disabled", false, fsDisabled}, TFaceCase{"Down", false, fsDown},
    TFaceCase{"FlatNormal", true, fsNormal}, TFaceCase{"FlatHovered", true, fsHovered},
    TFaceCase{"FlatDisabled", true, fsDisabled}, TFaceCase{"FlatDown", true, fsDown}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TLayoutFaceCase {
    const char* Name;
    TButtonLayout Layout;
};
void PrintTo(const TLayoutFaceCase& c, std::ostream* os) { *os << c.Name; }

class LayoutFaceTest : public ButtonTest, public testing::WithParamInterface<TLayoutFaceCase> {};

// An 8x8 glyph and "Go" with a spacing of 4, centred in the content of an 80 x 40 button.
TEST_P(LayoutFaceTest, DrawsGlyphAndCaptionWhereTheLayoutPutsThem) {
    const TLayoutFaceCase& c = GetParam();
    auto glyph = Strip(8, {kGlyph});
    button->SetGlyph(glyph.get());
    button->SetBounds(10, 10, 80, 40);
    button->SetSpacing(4);
    button->SetCaption(L"Go");
    button->SetLayout(c.Layout);
    form->Handle();
    auto actual = render::Control(*button);

    const int tw = TextWidth(L"Go"), lh = LineHeight();
    // The formulas below centre the glyph on the caption; with a text smaller than the glyph the
    // glyph would set the measure instead and they would no longer hold.
    ASSERT_GE(tw, 8);
    ASSERT_GE(lh, 8);
    // The content is 74 x 34, three pixels inside the border.
    POINT g{}, t{};
    // The 12 is the glyph's 8 and the spacing's 4. With tw = 20 and lh = 16 the caption starts at
    // 30, 6 and the glyph below it at 36, 26.
    if (c.Layout == blGlyphBottom) {
        const int x = 3 + (74 - tw) / 2, y = 3 + (34 - 12 - lh) / 2;
        t = {x, y};
        g = {x + (tw - 8) / 2, y + lh + 4};
    } else {
        // With the same 20 and 16 the pair starts at x = 24, y = 12. On the left the glyph stands
        // at 24, 16 and the caption at 36, 12; on the right the caption stands at 24 and the glyph
        // at 48.
        const int x = 3 + (74 - 12 - tw) / 2, y = 3 + (34 - lh) / 2;
        const bool left = c.Layout == blGlyphLeft;
        g = {left ? x : x + tw + 4, y + (lh - 8) / 2};
        t = {left ? x + 12 : x, y};
    }
    auto expected = ClassicFace(80, 40);
    HDC dc = expected->Canvas().Handle();
    const COLORREF shown = Faded(kGlyph, kFace, 60);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(dc, g.x + x, g.y + y, shown);
    vcl::TCanvas& canvas = expected->Canvas();
    canvas.Font() = button->Font();
    // With a filled brush the text would paint a box of its own over the face.
    canvas.Brush().Style = vcl::bsClear;
    RECT text{t.x, t.y, t.x + tw, t.y + lh};
    canvas.DrawText(L"Go", text, DT_LEFT);
    EXPECT_EQ(render::FirstDifference(*actual, *expected, 1), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutFaceTest,
                         testing::Values(TLayoutFaceCase{"GlyphLeft", blGlyphLeft}, TLayoutFaceCase{"GlyphRight", blGlyphRight},
                                         TLayoutFaceCase{"GlyphBottom", blGlyphBottom}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ButtonTest, CellsOfAStripStandForTheStates) {
    // The colours are compared exactly at 5, 5, inside the glyph's square from 3 to 8. A cell of a
    // strip is thus expected unfaded, unlike a single glyph, which shows at 60 percent when at
    // rest.
    auto glyph = Strip(6, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    button->SetGlyph(glyph.get());
    button->SetFlat(true);
    button->SetHorizontalAlignment(hjLeft);
    button->SetVerticalAlignment(vjTop);
    form->Handle();
    EXPECT_EQ(render::Pixel(*render::Control(*button), 5, 5), RGB(0, 0, 255)) << "normal: the third cell";
    button->SetHovered(true);
    EXPECT_EQ(render::Pixel(*render::Control(*button), 5, 5), RGB(255, 0, 0)) << "hovered: the first";
    // The test does not take the hovered state back, and still the disabled cell is the one
    // expected.
    button->SetEnabled(false);
    EXPECT_EQ(render::Pixel(*render::Control(*button), 5, 5), RGB(0, 255, 0)) << "disabled: the second";
}

TEST_F(ButtonTest, AGlyphWhoseColourExceedsItsAlphaNeverWraps) {
    // Premultiplied data that is not: colour 250 at alpha 40. Faded, it must stay within its alpha.
    auto glyph = Strip(6, {RGB(250, 250, 250)}, 40, vcl::afPremultiplied);
    button->SetGlyph(glyph.get());
    button->SetFlat(true);
    button->SetHorizontalAlignment(hjLeft);
    button->SetVerticalAlignment(vjTop);
    form->Handle();
    for (bool enabled : {true, false}) {
        button->SetEnabled(enabled);
        const COLORREF p = render::Pixel(*render::Control(*button), 5, 5);
        // At most the faded alpha (24 or 12) over the face, never below it.
        for (auto [got, face] : {std::pair{GetRValue(p), GetRValue(kFace)}, std::pair{GetGValue(p), GetGValue(kFace)},
                                 std::pair{GetBValue(p), GetBValue(kFace)}}) {
            // For the face's red of 200 the result has to lie between 200 * 231 / 255 - 1 = 180
            // and 224. Faded to 60 percent without a limit, the 250 would become 150, and 150 on
            // top of 181 is 331, which wraps to 75 in a byte and falls below the lower bound. The
            // bounds use the larger alpha of 24, which also covers the disabled 12.
            EXPECT_GE(got, face * (255 - 24) / 255 - 1) << enabled;
            EXPECT_LE(got, face + 24) << enabled;
        }
    }
}

TEST_F(ButtonTest, WrappedAndCutCaptionsAreDrawnLineByLine) {
    // Lines is empty for the cut caption because its text depends on the font; the loop works it
    // out.
    struct TCaption {
        const char* Name;
        int ContentHeightLines;
        std::wstring Lines;
    } captions[] = {{"wrapped", 3, L"one two\r\nthree"}, {"cut", 1, L""}};
    button->SetCaption(L"one two three");
    button->SetWordWrap(true);
    const int lh = LineHeight();
    for (const TCaption& c : captions) {
        // Holds "one two" but not the third word. The 6 added to both sides of the button is the
        // border of three pixels at either end.
        const int w = TextWidth(L"one two") + 2;
        button->SetBounds(10, 10, w + 6, c.ContentHeightLines * lh + 6);
        std::wstring lines = c.Lines;
        if (c.ContentHeightLines == 1) {
            // One line of room: "one two" and the ellipsis, shortened until it fits.
            std::wstring line = L"one two";
            while (!line.empty() && TextWidth(line + L"\u2026") > w) line.pop_back();
            lines = line + L"\u2026";
        }
        form->Handle();
        auto actual = render::Control(*button);
        auto expected = render::Blank(button->Width(), button->Height(), RGB(1, 2, 3));
        vcl::TCanvas& canvas = expected->Canvas();
        RECT r{0, 0, button->Width(), button->Height()};
        DrawFrameControl(canvas.Handle(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
        canvas.Brush().Color = static_cast<vcl::TColor>(kFace);
        canvas.FillRect(r);
        const int n = c.ContentHeightLines == 1 ? 1 : 2;
        // The text's rectangle is as wide as its widest line and is centred on the content.
        // Wrapped, two lines stand in the height of three, so half a line stays free above: with
        // lh = 16 the top is 3 + 8 = 11.
        int tw = 0;
        for (const wchar_t* l : {L"one two", L"three"}) tw = std::max(tw, TextWidth(l));
        if (n == 1) tw = TextWidth(lines);
        const int contentH = c.ContentHeightLines * lh;
        RECT t{3 + (w - tw) / 2, 3 + (contentH - n * lh) / 2, 0, 0};
        t.right = t.left + tw;
        t.bottom = t.top + n * lh;
        canvas.Font() = button->Font();
        canvas.Brush().Style = vcl::bsClear;
        // DT_CENTER centres each line for itself, which puts the narrower "three" in the middle
        // below "one two".
        canvas.DrawText(lines, t, DT_CENTER);
        EXPECT_EQ(render::FirstDifference(*actual, *expected), "") << c.Name;
    }
}

TEST_F(ButtonTest, FaceSettingsRenderAgainAndAColourChangeDoesToo) {
    form->Handle();
    auto before = render::Control(*button);
    // Rendering has left the face in Picture, which serves as the cache. Without this check the
    // next expectation would also pass on a cache that was never filled.
    ASSERT_NE(button->Picture()->Graphic(), nullptr);
    // The button has no glyph here, so the setting cannot change the look; emptying the cache is
    // its one visible effect.
    button->SetTransparentGlyph(false);
    EXPECT_EQ(button->Picture()->Graphic(), nullptr) << "the cache is emptied";
    EXPECT_EQ(render::FirstDifference(*render::Control(*button), *before), "") << "the same face again";
    button->SetColor(static_cast<vcl::TColor>(RGB(10, 200, 30)));
    // The middle of a 60 x 30 button without glyph and caption is plain face colour.
    EXPECT_EQ(render::Pixel(*render::Control(*button), 30, 15), RGB(10, 200, 30));
}

TEST_F(ButtonTest, AClickSetsTheFormsModalResultOnlyWhenItCounts) {
    button->SetModalResult(vcl::mrOk);
    button->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrNone) << "no window yet";
    form->Handle();
    WORD space = VK_SPACE;
    button->KeyDown(space, 0);
    button->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrNone) << "Space holds the button";
    // Escape lets go of the button that Space held, so the next click counts. The variable keeps
    // its name but now carries the other key.
    space = VK_ESCAPE;
    button->KeyDown(space, 0);
    button->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
    // The form still holds mrOk from the click before, so mrNone afterwards proves that the click
    // wrote it.
    button->SetModalResult(vcl::mrNone);
    button->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrNone) << "0 is set as well";
}

// Theme data as a themed system would hand it out: each handle opened is written down, and so is each
// one closed.
namespace fakes {
std::vector<HTHEME> opened, closed;
// The handles count up from 0x1000, so they are not null and differ as long as the list is not
// cleared in between. They stand for no real theme data, which is why Open and Close are replaced
// together.
HTHEME WINAPI Open(HWND, LPCWSTR) {
    opened.push_back(reinterpret_cast<HTHEME>(static_cast<uintptr_t>(0x1000 + opened.size())));
    return opened.back();
}
// Writes down repeated handles too, so closing one twice makes the two lists differ.
HRESULT WINAPI Close(HTHEME aTheme) {
    closed.push_back(aTheme);
    return S_OK;
}
BOOL WINAPI Yes() { return TRUE; }
}  // namespace fakes

TEST_F(ButtonTest, TheThemeDataOfAWindowIsClosedWithTheWindow) {
    uRQUxTheme::InitializeThemeUnit();
    if (!uRQUxTheme::LoadThemeLibrary()) {
        uRQUxTheme::FinalizeThemeUnit();
        GTEST_SKIP() << "no visual-styles library here";
    }
    uRQUxTheme::ThemesInUse();
    // The unit's functions are variables shared by every user of the unit, so the real ones are
    // kept here and put back at the end, before the unit is finalised.
    const auto open = uRQUxTheme::OpenThemeData;
    const auto close = uRQUxTheme::CloseThemeData;
    const auto themed = uRQUxTheme::IsAppThemed;
    const auto active = uRQUxTheme::IsThemeActive;
    uRQUxTheme::OpenThemeData = &fakes::Open;
    uRQUxTheme::CloseThemeData = &fakes::Close;
    uRQUxTheme::IsAppThemed = &fakes::Yes;
    uRQUxTheme::IsThemeActive = &fakes::Yes;
    fakes::opened.clear();
    fakes::closed.clear();
    // Each window has its theme data open while it lives, and only that.
    auto allButTheLast = [] { return std::vector<HTHEME>(fakes::opened.begin(), fakes::opened.end() - 1); };
    button->Handle();
    const size_t first = fakes::opened.size();
    // allButTheLast steps back from the end of the list, which needs at least one entry.
    ASSERT_GE(first, 1u);
    EXPECT_EQ(fakes::closed, allButTheLast());
    button->RecreateWnd();
    // The new window must have opened theme data of its own; otherwise the comparison below would
    // say nothing about the old window's.
    ASSERT_GT(fakes::opened.size(), first);
    EXPECT_EQ(fakes::closed, allButTheLast()) << "the first window's, when it went";
    // The window goes while the button stays: its theme data goes with the window.
    button->SetParent(nullptr);
    EXPECT_FALSE(button->HandleAllocated());
    EXPECT_EQ(fakes::closed, fakes::opened);
    delete button;
    // The button is deleted before the form that owns it, so the fixture must not keep a pointer
    // to it.
    button = nullptr;
    EXPECT_EQ(fakes::closed, fakes::opened) << "nothing is closed twice";
    uRQUxTheme::OpenThemeData = open;
    uRQUxTheme::CloseThemeData = close;
    uRQUxTheme::IsAppThemed = themed;
    uRQUxTheme::IsThemeActive = active;
    uRQUxTheme::FinalizeThemeUnit();
}

// Themed faces ------------------------------------------------------------------------------------------

struct TThemedCase {
    const char* Name;
    TRQButtonType Type;
    bool Enabled;
};
void PrintTo(const TThemedCase& c, std::ostream* os) { *os << c.Name; }

// The theme library's unit started, as the plug-in starts it.
class ThemedButtonTest : public ButtonTest {
protected:
    // The unit is started before the base fixture builds the button and, in TearDown, finalised
    // after the base has cleaned up. It thus outlasts everything in the fixture that may hold
    // theme data.
    void SetUp() override {
        uRQUxTheme::InitializeThemeUnit();
        ButtonTest::SetUp();
    }
    void TearDown() override {
        ButtonTest::TearDown();
        uRQUxTheme::FinalizeThemeUnit();
    }
};

class ThemedFaceTest : public ThemedButtonTest, public testing::WithParamInterface<TThemedCase> {};

TEST_P(ThemedFaceTest, IsTheThemesBackgroundWithTheCaptionInTheStatesText) {
    if (!uRQUxTheme::ThemesInUse()) GTEST_SKIP() << "no visual styles here";
    const TThemedCase& c = GetParam();
    // A themed background can leave parts of the button uncovered, such as rounded corners, where
    // the form shows through; the expected picture starts from the same colour.
    form->SetColor(static_cast<vcl::TColor>(RGB(90, 100, 110)));
    button->SetButtonType(c.Type);
    button->SetCaption(L"Go");
    button->SetEnabled(c.Enabled);
    form->Handle();
    auto actual = render::Control(*button);

    auto expected = render::Blank(60, 30, RGB(90, 100, 110));
    vcl::TCanvas& canvas = expected->Canvas();
    HDC dc = canvas.Handle();
    HTHEME theme = uRQUxTheme::OpenThemeData(button->Handle(), c.Type == btPushButton ? L"BUTTON" : L"TOOLBAR");
    ASSERT_NE(theme, nullptr);
    // Part 1 is the button itself in both theme classes, and both number its states alike: 1 is
    // normal, 4 disabled.
    const int state = c.Enabled ? 1 : 4;
    RECT r{0, 0, 60, 30}, content;
    uRQUxTheme::GetThemeBackgroundContentRect(theme, dc, 1, state, &r, &content);
    uRQUxTheme::DrawThemeBackground(theme, dc, 1, state, &r, nullptr);
    // The tool button keeps three more pixels free inside the theme's own content rectangle.
    if (c.Type == btToolButton) InflateRect(&content, -3, -3);
    canvas.Font() = button->Font();
    const int tw = canvas.TextWidth(L"Go"), lh = canvas.TextHeight(L"A");
    RECT t{content.left + (content.right - content.left - tw) / 2, content.top + (content.bottom - content.top - lh) / 2,
           0, 0};
    t.right = t.left + tw;
    t.bottom = t.top + lh;
    if (c.Type == btPushButton || c.Enabled) {
        uRQUxTheme::DrawThemeText(theme, dc, 1, state, L"Go", -1, DT_CENTER, 0, &t);
    } else {
        // Embossed: the highlight one pixel down and right, the shadow over it.
        canvas.Brush().Style = vcl::bsClear;
        RECT lower = t;
        OffsetRect(&lower, 1, 1);
        canvas.Font().Color = vcl::clBtnHighlight;
        canvas.DrawText(L"Go", lower, DT_CENTER);
        canvas.Font().Color = vcl::clBtnShadow;
        canvas.DrawText(L"Go", t, DT_CENTER);
    }
    // This handle was opened by the test for its own drawing, so the test closes it; the button's
    // is a separate one.
    uRQUxTheme::CloseThemeData(theme);
    EXPECT_EQ(render::FirstDifference(*actual, *expected), "");
}

INSTANTIATE_TEST_SUITE_P(Types, ThemedFaceTest, testing::Values(
    TThemedCase{"PushButton", btPushButton, true}, TThemedCase{"DisabledPushButton", btPushButton, false},
    TThemedCase{"ToolButton", btToolButton, true}, TThemedCase{"DisabledToolButton", btToolButton, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A window whose visual style is turned off has no theme data for the button's class: once the theme
// change and the colour change that comes with it reach the button, its face is the classic one.
TEST_F(ThemedButtonTest, WithoutThemeDataForItsWindowTheFaceIsTheClassicOne) {
    if (!uRQUxTheme::ThemesInUse()) GTEST_SKIP() << "no visual styles here";
    form->Handle();
    auto classic = ClassicFace(60, 30);
    // Were the two faces alike to begin with, the final comparison would prove nothing. The
    // rendering also caches a themed face, which the button has to give up later.
    ASSERT_NE(render::FirstDifference(*render::Control(*button), *classic), "") << "themed, the face is another";
    ASSERT_NE(uRQUxTheme::SetWindowTheme, nullptr);
    ASSERT_EQ(uRQUxTheme::SetWindowTheme(button->Handle(), L" ", L" "), S_OK);
    // Makes sure that the window really has lost its theme data, although visual styles stay in
    // use for the process.
    ASSERT_EQ(uRQUxTheme::OpenThemeData(button->Handle(), L"BUTTON"), nullptr);
    SendMessageW(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(render::FirstDifference(*render::Control(*button), *classic), "");
}

// A system colour change reaches the button through its form and renders every face again.
TEST_F(ButtonTest, ASystemColourChangeRendersTheFacesAgain) {
    auto glyph = Strip(6, {kGlyph});
    button->SetGlyph(glyph.get());
    form->Handle();
    auto before = render::Control(*button);
    ASSERT_NE(button->Picture()->Graphic(), nullptr);
    SendMessageW(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    // Nothing has been rendered since the message, so the empty cache is the message's doing.
    EXPECT_EQ(button->Picture()->Graphic(), nullptr);
    EXPECT_EQ(render::FirstDifference(*render::Control(*button), *before), "") << "the same colours, the same face";
}

// With visual styles the window takes the theme's region of the button's state; without them, none.
TEST_F(ThemedButtonTest, AWindowRegionIsTheThemesRegionOfTheState) {
    if (!uRQUxTheme::ThemesInUse()) GTEST_SKIP() << "no visual styles here";
    form->Handle();
    button->SetUseWindowRegion(true);
    // GetWindowRgn copies into a region that must already exist, and returns ERROR for a window
    // that has none.
    rtl::UniqueGdiObject region(CreateRectRgn(0, 0, 0, 0));
    const auto got = static_cast<HRGN>(region.Get());
    ASSERT_NE(GetWindowRgn(button->Handle(), got), ERROR);
    HTHEME theme = uRQUxTheme::OpenThemeData(button->Handle(), L"BUTTON");
    ASSERT_NE(theme, nullptr);
    RECT r{0, 0, 60, 30};
    HRGN expected = nullptr;
    // Only a device context is needed to ask for the region, so the smallest bitmap will do.
    vcl::TBitmap scratch;
    scratch.SetSize(1, 1);
    ASSERT_EQ(uRQUxTheme::GetThemeBackgroundRegion(theme, scratch.Canvas().Handle(), 1, 1, &r, &expected), S_OK);
    uRQUxTheme::CloseThemeData(theme);
    // The theme function hands over a new region that the caller has to delete; owned does so at
    // the end of the test.
    rtl::UniqueGdiObject owned(expected);
    EXPECT_TRUE(EqualRgn(got, expected));
    button->SetUseWindowRegion(false);
    EXPECT_EQ(GetWindowRgn(button->Handle(), got), ERROR) << "the region is taken away";
}

// The picture button's own rule gives no region, nor does the glyph button without visual styles.
TEST_F(ButtonTest, WithoutVisualStylesAWindowRegionIsNone) {
    auto* plain = new TRQPictureButton(form);
    plain->SetParent(form);
    form->Handle();
    rtl::UniqueGdiObject region(CreateRectRgn(0, 0, 0, 0));
    const auto got = static_cast<HRGN>(region.Get());
    // This fixture does not start the theme unit, so the glyph button takes its way without visual
    // styles here. Both go through the common base class.
    for (TRQPictureButton* b : {static_cast<TRQPictureButton*>(button), plain}) {
        b->SetUseWindowRegion(true);
        EXPECT_EQ(GetWindowRgn(b->Handle(), got), ERROR);
    }
}

TEST_F(ButtonTest, TheLabelIsOpaqueOnlyWithoutVisualStyles) {
    // Each check builds a fresh label. Before the unit is started the label is expected opaque;
    // afterwards it has to agree with ThemesInUse, so on a system without visual styles it is
    // opaque again.
    EXPECT_FALSE(TRQLabel(nullptr).Transparent());
    uRQUxTheme::InitializeThemeUnit();
    const bool themed = uRQUxTheme::ThemesInUse();
    EXPECT_EQ(TRQLabel(nullptr).Transparent(), themed);
    uRQUxTheme::FinalizeThemeUnit();
}

}  // namespace

namespace {

// The About box's OK button frees its form from its own click (a "close and free" handler): the click's
// path and the form's modal loop end there, and the host's window is enabled again.
struct TFreeCase {
    const char* Name;
    // Runs from within the form's modal loop and gets just the window handle, as the button object
    // is gone by the time the press returns.
    void (*Press)(HWND Button);
};

// Stands on the plain fixture because the form has to vanish in the middle of the test, where
// ButtonTest would go on holding pointers to it and its button.
class ButtonFreedByItsClickTest : public VclFixture, public testing::WithParamInterface<TFreeCase> {};

TEST_P(ButtonFreedByItsClickTest, EndsTheLoopOfTheFormItFreed) {
    testsupport::TModalHost host;
    vcl::Application->SetHandle(host.window);
    auto* form = new vcl::TForm(vcl::Application);
    auto* button = new TRQButton(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 75, 25);
    // The ampersand makes O the accelerator that the last case presses.
    button->SetCaption(L"&OK");
    button->SetDefault(true);
    button->SetTabStop(true);
    struct TFree {
        vcl::TForm* form;
        // Deletes the form and with it the button it owns, while that button's click is still
        // running. Whatever runs on the way out of the click, or in the test after ShowModal, must
        // touch neither of them.
        void Click(rtl::TPersistent*) { delete form; }
    } freeing{form};
    button->OnClick = rtl::MakeMethod<&TFree::Click>(&freeing);
    HWND wnd = button->Handle();
    // ShowModal does not return until its loop ends, so the press is queued beforehand and arrives
    // inside the loop.
    host.Post([wnd] { GetParam().Press(wnd); });
    // The form is gone when the loop ends, so the result cannot be read from it; mrCancel is
    // expected although the button sets no modal result.
    EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
    EXPECT_FALSE(host.rescued) << "the loop did not end by itself";
    EXPECT_EQ(vcl::Screen->FormCount(), 0);
    EXPECT_TRUE(IsWindowEnabled(host.window));
    // A write into the freed form or button need not crash at once, but it can leave a damaged
    // heap that shows up here.
    EXPECT_TRUE(testsupport::HeapsValid());
}

// In the accelerator case bit 29 of the message's last parameter says that Alt is held, as it is
// when Alt+O is typed.
INSTANTIATE_TEST_SUITE_P(
    Presses, ButtonFreedByItsClickTest,
    testing::Values(TFreeCase{"Mouse", &testsupport::SendMouseClick}, TFreeCase{"Space", &testsupport::SendSpacePress},
                    TFreeCase{"Enter", &testsupport::SendEnterPress},
                    TFreeCase{"Accelerator", [](HWND b) { SendMessageW(b, WM_SYSCHAR, 'O', 1 << 29); }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
