/*
 * Drives a TRQLinkButton with keys, mouse messages and direct clicks, and checks what it opens,
 * how it paints and how it sizes itself. The fixture puts a TLinkProbe on a form and gives it a
 * recording shell, so a click that goes through shows up either in shell.opened or in clicks.
 * Tests that click on the text with the mouse render the control first, because the paint sets the
 * rectangle that reacts to the pointer. Paint tests draw a reference on a canvas of their own and
 * compare the two images.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "localisation/controls/RQLinkButton.h"
#include "platform/vcl/Forms.h"
#include "tests/localisation/support/RecordingShell.h"
#include "tests/localisation/support/Render.h"
#include "tests/support/ExpectError.h"
#include "tests/support/VclFixture.h"

namespace {

// Counts OnClick and opens the key handlers to the tests. Key calls KeyDown and KeyUp directly,
// without a window message, while Mouse goes through Perform and so through the control's message
// handling.
class TLinkProbe : public TRQLinkButton {
public:
    explicit TLinkProbe(vcl::TComponent* AOwner) : TRQLinkButton(AOwner) {
        OnClick = rtl::MakeMethod<&TLinkProbe::Clicked>(this);
    }
    void Key(WORD aKey, bool aDown) {
        WORD k = aKey;
        aDown ? KeyDown(k, 0) : KeyUp(k, 0);
    }
    void Mouse(UINT aMessage, POINT aAt, WPARAM aKeys = 0) {
        Perform(aMessage, aKeys, MAKELPARAM(aAt.x, aAt.y));
    }
    int clicks = 0;

private:
    void Clicked(rtl::TPersistent*) { ++clicks; }
};

class LinkButtonTest : public VclFixture {
protected:
    void SetUp() override {
        VclFixture::SetUp();
        // The application owns the form and the form owns the link, so the fixture keeps plain
        // pointers and deletes neither.
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(0, 0, 400, 200);
        link = new TLinkProbe(form);
        link->SetParent(form);
        link->SetBounds(100, 20, 150, 24);
        link->SetCaption(L"Link text");
        link->SetShell(&shell);
    }
    // A point in the middle of the text as the last paint placed it.
    POINT OnText() const {
        const RECT& r = link->TextRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The press carries its button's flag as held down and the release carries none, as Windows
    // sends them. Any press but WM_RBUTTONDOWN is given the left button's flag, WM_LBUTTONDBLCLK
    // included.
    void Click(POINT aAt, UINT aDown = WM_LBUTTONDOWN, UINT aUp = WM_LBUTTONUP) {
        link->Mouse(aDown, aAt, aDown == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON);
        link->Mouse(aUp, aAt);
    }
    vcl::TForm* form = nullptr;
    TLinkProbe* link = nullptr;
    TRecordingShell shell;
};

struct TTargetCase {
    const char* Name;
    TRQLinkType Type;
    const wchar_t* Link;
    const wchar_t* Opened;  // none: nothing is opened and OnClick is raised
};
void PrintTo(const TTargetCase& c, std::ostream* os) { *os << c.Name; }

class LinkTargetTest : public LinkButtonTest, public testing::WithParamInterface<TTargetCase> {};

TEST_P(LinkTargetTest, AClickOpensTheTargetOfItsType) {
    const TTargetCase& c = GetParam();
    link->SetLinkType(c.Type);
    link->SetLink(c.Link);
    link->Click();
    if (c.Opened) {
        EXPECT_EQ(shell.opened, std::vector<std::wstring>{c.Opened});
        EXPECT_EQ(link->clicks, 0);
    } else {
        EXPECT_EQ(shell.opened, std::vector<std::wstring>{});
        EXPECT_EQ(link->clicks, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, LinkTargetTest, testing::Values(
    TTargetCase{"BareHost", ltHTML, L"www.example.org", L"http:\\\\www.example.org"},
    TTargetCase{"Https", ltHTML, L"https://example.org/a", L"https://example.org/a"},
    TTargetCase{"HttpInTheMiddle", ltHTML, L"example.org/go?to=http://x", L"example.org/go?to=http://x"},
    TTargetCase{"BareMail", ltEMAIL, L"ann@example.org", L"mailto:ann@example.org"},
    TTargetCase{"MailInCapitals", ltEMAIL, L"MAILTO:ann@example.org", L"mailto:MAILTO:ann@example.org"},
    TTargetCase{"FilePath", ltFILE, L"C:\\Plans\\plan.xml", L"file:\\\\C:\\Plans\\plan.xml"},
    TTargetCase{"FileUrl", ltFILE, L"file:///C:/plan.xml", L"file:///C:/plan.xml"},
    TTargetCase{"Other", ltOTHER, L"\"quoted\" text", L"\"quoted\" text"},
    TTargetCase{"Standard", ltStandard, L"www.example.org", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LinkButtonTest, ALinkTypeOutsideTheEnumerationRaisesAndOpensNothing) {
    // The setter takes the value and the error comes at the click. A throw from the setter would
    // fail the test, since it lies outside ExpectError.
    link->SetLinkType(static_cast<TRQLinkType>(5));
    link->SetLink(L"www.example.org");
    testsupport::ExpectError<rtl::Exception>([&] { link->Click(); }, L"Unknown link type!");
    EXPECT_EQ(shell.opened, std::vector<std::wstring>{});
    EXPECT_EQ(link->clicks, 0);
}

TEST_F(LinkButtonTest, OnlyTheTextOfTheLastPaintReactsToThePointer) {
    link->SetLinkType(ltHTML);
    link->SetLink(L"x.org");
    form->Handle();
    Click({10, 10});
    EXPECT_EQ(shell.opened.size(), 0u) << "before the first paint nothing reacts";
    render::Control(*link);
    const RECT r = link->TextRect();
    ASSERT_EQ(r.left, 0);
    ASSERT_EQ(r.top, 0);
    // Leaves room beside the text, so that a press at r.right + 2 misses the text but still lies
    // within the control.
    ASSERT_LT(r.right, link->Width() - 5);
    Click({r.right + 2, OnText().y});
    EXPECT_EQ(shell.opened.size(), 0u) << "a press beside the text";
    link->Mouse(WM_LBUTTONDOWN, OnText(), MK_LBUTTON);
    link->Mouse(WM_LBUTTONUP, {r.right + 2, OnText().y});
    EXPECT_EQ(shell.opened.size(), 0u) << "released beside the text";
    link->Mouse(WM_LBUTTONDOWN, OnText(), MK_LBUTTON);
    link->Mouse(WM_MOUSEMOVE, {r.right + 2, OnText().y}, MK_LBUTTON);
    link->Mouse(WM_MOUSEMOVE, OnText(), MK_LBUTTON);
    link->Mouse(WM_LBUTTONUP, OnText());
    EXPECT_EQ(shell.opened.size(), 1u) << "moved back before the release";
    Click(OnText(), WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(shell.opened.size(), 2u) << "the right button";
    // A double click's second press arrives as a plain press.
    Click(OnText());
    // The counts run on through the test: two targets were opened before the plain click, which
    // adds the third, and this press adds the fourth.
    Click(OnText(), WM_LBUTTONDBLCLK);
    EXPECT_EQ(shell.opened.size(), 4u) << "a double click";
}

TEST_F(LinkButtonTest, TheShellIsOwnedByTheLinksForm) {
    link->SetLinkType(ltHTML);
    link->SetLink(L"x.org");
    form->Handle();
    link->Click();
    EXPECT_EQ(shell.owners, std::vector<HWND>{form->Handle()});
}

// The hand is shown only for the pointer over the text in this window's client area.
TEST_F(LinkButtonTest, TheCursorAnswerFollowsTheHitTestCode) {
    form->Show();
    render::Control(*link);
    const POINT text = link->ClientToScreen(OnText());
    SetCursorPos(text.x, text.y);
    POINT at;
    GetCursorPos(&at);
    // SetCursorPos moves the real pointer, which can fail, for instance without an interactive
    // desktop. The cases need the pointer over the text, so the test is skipped rather than
    // failed.
    if (at.x != text.x || at.y != text.y) GTEST_SKIP() << "the pointer cannot be placed here";
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    struct {
        const char* name;
        HWND window;
        WORD hit;
        bool handled;
    } cases[] = {{"the client area", link->Handle(), HTCLIENT, true},
                 {"a border", link->Handle(), HTBORDER, false},
                 {"another window", form->Handle(), HTCLIENT, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the arrow; a hand left by the first one would make the next two
        // fail.
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        const LRESULT answer = link->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(c.window), MAKELPARAM(c.hit, WM_MOUSEMOVE));
        EXPECT_EQ(answer != 0, c.handled);
        EXPECT_EQ(GetCursor() == hand, c.handled);
    }
}

TEST_F(LinkButtonTest, APressThatLosesTheCaptureOrTheFocusClicksNothing) {
    form->Handle();
    render::Control(*link);
    // Either message between press and release ends the press, so the release has nothing to
    // complete. The link type stays at its default, which does raise OnClick when a click goes
    // through, as the Space key test shows.
    for (UINT lost : {WM_CAPTURECHANGED, WM_KILLFOCUS}) {
        link->Mouse(WM_LBUTTONDOWN, OnText(), MK_LBUTTON);
        link->Perform(lost, 0, 0);
        link->Mouse(WM_LBUTTONUP, OnText());
        EXPECT_EQ(link->clicks, 0) << lost;
    }
}

TEST_F(LinkButtonTest, SpaceShowsThePressedColourAndClicksOnRelease) {
    link->SetPressedColor(RGB(0, 160, 0));
    form->Handle();
    auto normal = render::Control(*link);
    link->Key(VK_SPACE, true);
    // A second key down without a release is what auto-repeat of a held key produces. It must not
    // add a click: the count is 1 after the release.
    link->Key(VK_SPACE, true);
    auto pressed = render::Control(*link);
    // The reference: the caption in the pressed colour on the control's colour at (Margin, Margin).
    auto expected = render::Blank(link->Width(), link->Height(), RGB(1, 2, 3));
    vcl::TCanvas& c = expected->Canvas();
    c.Font() = link->Font();
    c.Font().Color = RGB(0, 160, 0);
    c.Brush().Color = link->Color();
    c.TextOut(2, 2, L"Link text");
    EXPECT_EQ(render::FirstDifference(*pressed, *expected), "");
    // Without this check, the comparison above would also pass if the control looked the same
    // pressed and unpressed.
    EXPECT_NE(render::FirstDifference(*normal, *expected), "");
    link->Key(VK_SPACE, false);
    EXPECT_EQ(link->clicks, 1);
    // Another key meanwhile cancels the press; Enter clicks at once.
    link->Key(VK_SPACE, true);
    link->Key('A', true);
    link->Key(VK_SPACE, false);
    EXPECT_EQ(link->clicks, 1);
    link->Key(VK_RETURN, true);
    EXPECT_EQ(link->clicks, 2);
    // No key up was sent for Enter, so this also shows that Enter leaves no pressed look behind.
    EXPECT_EQ(render::FirstDifference(*render::Control(*link), *normal), "");
}

TEST_F(LinkButtonTest, TheTextIsPlacedByAlignmentAndLayout) {
    struct TPlace {
        vcl::TAlignment Alignment;
        vcl::TTextLayout Layout;
    } places[] = {{vcl::taLeftJustify, vcl::tlTop}, {vcl::taRightJustify, vcl::tlBottom}, {vcl::taCenter, vcl::tlCenter}};
    link->SetMargin(3);
    form->Handle();
    for (const TPlace& p : places) {
        link->SetAlignment(p.Alignment);
        link->SetLayout(p.Layout);
        auto actual = render::Control(*link);
        auto expected = render::Blank(link->Width(), link->Height(), RGB(1, 2, 3));
        vcl::TCanvas& c = expected->Canvas();
        c.Font() = link->Font();
        c.Brush().Color = link->Color();
        const SIZE s = c.TextExtent(L"Link text");
        // The outer alignments keep the margin of 3 and the centre ignores it. For a text 60 wide,
        // x is 3 on the left, 150 - 60 - 3 = 87 on the right and 45 in the centre.
        const int x = p.Alignment == vcl::taLeftJustify ? 3 : p.Alignment == vcl::taRightJustify ? 150 - s.cx - 3
                                                                                                 : (150 - s.cx) / 2;
        const int y = p.Layout == vcl::tlTop ? 3 : p.Layout == vcl::tlBottom ? 24 - s.cy - 3 : (24 - s.cy) / 2;
        c.TextOut(x, y, L"Link text");
        EXPECT_EQ(render::FirstDifference(*actual, *expected), "") << p.Alignment << p.Layout;
        // The area that reacts is the text with the margin added on all four sides, so left and
        // top alignment put its corner at (0, 0).
        const RECT want{x - 3, y - 3, x + s.cx + 3, y + s.cy + 3};
        EXPECT_TRUE(EqualRect(&link->TextRect(), &want)) << p.Alignment << p.Layout;
    }
}

TEST_F(LinkButtonTest, AutoSizeGrowsAwayFromTheEdgeTheAlignmentKeeps) {
    form->Handle();
    for (vcl::TAlignment a : {vcl::taRightJustify, vcl::taCenter, vcl::taLeftJustify}) {
        // Auto size goes off first so that each round starts from the same 80 by 24 bounds, and on
        // again only after the alignment is set, so that the fit to the caption uses the new
        // alignment.
        link->SetAutoSize(false);
        link->SetBounds(100, 20, 80, 24);
        link->SetAlignment(a);
        link->SetAutoSize(true);
        // Both edges are taken after auto size is on, because switching it on may already have
        // changed the bounds. The test is about the edge that stays when the caption grows.
        const int right = link->Left() + link->Width();
        const int left = link->Left();
        link->SetCaption(L"A much longer link text");
        EXPECT_GT(link->Width(), 80) << a;
        if (a == vcl::taRightJustify) {
            EXPECT_EQ(link->Left() + link->Width(), right) << "the right edge stays";
        } else {
            EXPECT_EQ(link->Left(), left) << a << ": the left edge stays";
        }
        link->SetCaption(L"Link text");
    }
    // The size is the caption's plus the margin on every side.
    link->SetMargin(5);
    HDC dc = GetDC(link->Handle());
    vcl::TCanvas c(dc);
    c.Font() = link->Font();
    const SIZE s = c.TextExtent(L"Link text");
    // The canvas lives to the end of the test, so it has to let go of the DC before the DC is
    // released.
    c.SetHandle(nullptr);
    ReleaseDC(link->Handle(), dc);
    EXPECT_EQ(link->Width(), s.cx + 10);
    EXPECT_EQ(link->Height(), s.cy + 10);
}

}  // namespace
