/*
 * Checks what a button takes over from the action it is linked to: image, group index, checked
 * state and execution. The fixture puts the button, an image list and two actions on one form; a
 * test links them with SetAction, then changes the action and looks at the button. A glyph or
 * group index set on the button itself wins over the action's.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "localisation/controls/RQButton.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "tests/localisation/support/Strip.h"
#include "tests/support/VclFixture.h"

namespace {

class ButtonActionLinkTest : public VclFixture {
protected:
    void SetUp() override {
        VclFixture::SetUp();
        form = new vcl::TForm(vcl::Application);
        button = new TRQButton(form);
        button->SetParent(form);
        images = new vcl::TCustomImageList(form);
        // Image 0 is red and image 1 blue, both at alpha 128, so a wrong image and a lost alpha
        // both show up in the byte comparison.
        images->Add(*Strip(16, {RGB(255, 0, 0), RGB(0, 0, 255)}, 128));
        list = new vcl::TActionList(form);
        list->SetImages(images);
        first = Action(0);
        second = Action(1);
    }
    vcl::TAction* Action(int aImageIndex) {
        auto* a = new vcl::TAction(form);
        a->SetActionList(list);
        a->SetImageIndex(aImageIndex);
        return a;
    }
    // The glyph is, byte for byte, image aIndex of the list as the button draws it.
    bool GlyphIs(int aIndex) {
        vcl::TBitmap expected;
        DrawImageListImage(expected, *images, aIndex);
        auto* glyph = dynamic_cast<vcl::TBitmap*>(button->Glyph().Graphic());
        // The size is checked first because the loop reads 16 rows of 16 four-byte pixels from
        // both bitmaps.
        if (!glyph || glyph->Width() != 16 || glyph->Height() != 16) return false;
        for (int y = 0; y < 16; ++y)
            if (std::memcmp(glyph->ScanLine(y), expected.ScanLine(y), 16 * 4) != 0) return false;
        return true;
    }
    bool GlyphEmpty() { return !button->Glyph().Graphic() || button->Glyph().Graphic()->Empty(); }

    vcl::TForm* form = nullptr;
    TRQButton* button = nullptr;
    vcl::TCustomImageList* images = nullptr;
    vcl::TActionList* list = nullptr;
    vcl::TAction* first = nullptr;
    vcl::TAction* second = nullptr;
};

TEST_F(ButtonActionLinkTest, TheActionsImageIsTheGlyphOfAButtonWithoutOneAndFollowsTheAction) {
    button->SetAction(first);
    EXPECT_TRUE(GlyphIs(0));
    EXPECT_FALSE(button->IsGlyphStored()) << "the action gives it again";
    first->SetImageIndex(1);
    EXPECT_TRUE(GlyphIs(1));
    // The button shows image 1 by now, so an action with image 0 makes the replacement visible.
    vcl::TAction* third = Action(0);
    button->SetAction(third);
    EXPECT_TRUE(GlyphIs(0)) << "another action's image replaces the former's";
    third->SetImageIndex(-1);
    EXPECT_TRUE(GlyphEmpty()) << "no image, no glyph";
}

TEST_F(ButtonActionLinkTest, AGlyphOfTheButtonsOwnStaysWhateverTheActionsImage) {
    auto own = Strip(16, {RGB(0, 255, 0)}, 128);
    button->SetGlyph(own.get());
    button->SetAction(first);
    auto* glyph = dynamic_cast<vcl::TBitmap*>(button->Glyph().Graphic());
    ASSERT_NE(glyph, nullptr);
    // Byte 1 of a pixel is its green value; the action's red and blue images have 0 there. The
    // lambda refers to the variable glyph, so it sees what the later fetches put there.
    const auto greenAt = [&] { return static_cast<const BYTE*>(glyph->ScanLine(3))[1] == 255; };
    EXPECT_TRUE(greenAt()) << "assigning the action";
    EXPECT_TRUE(button->IsGlyphStored());
    first->SetImageIndex(1);
    glyph = dynamic_cast<vcl::TBitmap*>(button->Glyph().Graphic());
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(greenAt()) << "a new image index";
    first->SetImageIndex(-1);
    glyph = dynamic_cast<vcl::TBitmap*>(button->Glyph().Graphic());
    ASSERT_NE(glyph, nullptr) << "an image index out of the list";
    EXPECT_TRUE(greenAt());
}

TEST_F(ButtonActionLinkTest, CheckedDrivesDownAndTheGroupFollowsTheAction) {
    first->SetGroupIndex(2);
    // Lets the group stand with no button down, which unchecking the action leads to.
    button->SetAllowAllUp(true);
    button->SetAction(first);
    EXPECT_EQ(button->GroupIndex(), 2);
    first->SetChecked(true);
    EXPECT_TRUE(button->Down());
    first->SetChecked(false);
    EXPECT_FALSE(button->Down());
    first->SetGroupIndex(3);
    EXPECT_EQ(button->GroupIndex(), 3);
    // A button whose group is its own no longer follows.
    button->SetGroupIndex(5);
    first->SetGroupIndex(4);
    EXPECT_EQ(button->GroupIndex(), 5);
}

TEST_F(ButtonActionLinkTest, AClickRunsTheAction) {
    // Counts the runs, so an action executed twice by one click fails as well.
    struct TRun {
        int runs = 0;
        void Execute(rtl::TPersistent*) { ++runs; }
    } run;
    first->SetOnExecute(rtl::MakeMethod<&TRun::Execute>(&run));
    button->SetAction(first);
    form->Handle();
    button->Click();
    EXPECT_EQ(run.runs, 1);
}

}  // namespace
