/*
 * Runs a form's modal loop over a host window and ends it, or keeps it from starting, in different
 * ways: freeing or releasing the form, destroying its window, posting a quit or setting a result.
 * Actions meant for the loop are queued on the host before ShowModal, because that call returns
 * only when the loop is over. The tests then look at the result and at what is left of the form,
 * its window and the host.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/ModalHost.h"
#include "tests/support/VclFixture.h"

namespace {

class ModalLoopTest : public VclFixture {
protected:
    void SetUp() override {
        VclFixture::SetUp();
        host = std::make_unique<testsupport::TModalHost>();
        vcl::Application->SetHandle(host->window);
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(10, 10, 200, 120);
        ok = new vcl::TButton(form);
        ok->SetParent(form);
        ok->SetBounds(10, 10, 80, 25);
        ok->SetDefault(true);
        form->Handle();
    }
    void TearDown() override {
        // Has to be read while the host still exists; it is destroyed further down.
        EXPECT_FALSE(host->rescued) << "the modal loop did not end by itself";
        VclFixture::TearDown();
        // The host goes after the fixture's own teardown, since SetUp gave its window handle to
        // the application.
        host.reset();
        // Checked last, when the form and the host are gone, so that damage done while freeing
        // them can show too.
        EXPECT_TRUE(testsupport::HeapsValid());
    }
    // ShowModal over the host, with the outcome the test expects of it.
    void ExpectModalEndsCancelled() {
        // The form may be freed by the time this returns, so the next check touches only the host.
        EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
        EXPECT_TRUE(IsWindowEnabled(host->window)) << "the scope gave the host its window back";
    }
    bool FormFreed() const { return vcl::Screen->FormCount() == 0; }

    std::unique_ptr<testsupport::TModalHost> host;
    vcl::TForm* form = nullptr;
    vcl::TButton* ok = nullptr;
};

struct TPress {
    const char* Name;
    // Takes a window handle rather than the button object, which the press itself may free.
    void (*Press)(HWND Button);
};

class FreedByItsButtonTest : public ModalLoopTest, public testing::WithParamInterface<TPress> {};

// A click handler that frees the form the button sits on, as "close and free" handlers do.
struct TFreeOnClick {
    vcl::TForm* form;
    void Click(rtl::TPersistent*) { delete form; }
};

TEST_P(FreedByItsButtonTest, EndsTheLoopAndNothingOfTheFormIsUsedAgain) {
    TFreeOnClick freeing{form};
    ok->OnClick = rtl::MakeMethod<&TFreeOnClick::Click>(&freeing);
    // Fetched while the button exists; after the loop only the bare handle is left to ask Windows
    // about.
    HWND button = ok->Handle();
    host->Post([button] { GetParam().Press(button); });
    ExpectModalEndsCancelled();
    EXPECT_TRUE(FormFreed());
    EXPECT_FALSE(IsWindow(button));
}

INSTANTIATE_TEST_SUITE_P(
    Presses, FreedByItsButtonTest,
    testing::Values(TPress{"Mouse", &testsupport::SendMouseClick}, TPress{"Space", &testsupport::SendSpacePress},
                    TPress{"EnterOnTheDefaultButton", &testsupport::SendEnterPress}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ModalLoopTest, ReleasingEveryWindowFromInsideTheLoopEndsIt) {
    auto* timer = new vcl::TTimer(form);
    struct TTick {
        void Tick(rtl::TPersistent*) {}
    } tick;
    timer->OnTimer = rtl::MakeMethod<&TTick::Tick>(&tick);
    host->Post([] { vcl::ReleaseWindows(); });
    ExpectModalEndsCancelled();
    EXPECT_TRUE(FormFreed());
    EXPECT_EQ(vcl::LayerWindowCount(), 0u);
    // The layer starts again as after a new Initialize.
    auto* again = new vcl::TForm(vcl::Application);
    EXPECT_TRUE(IsWindow(again->Handle()));
}

TEST_F(ModalLoopTest, AFormFreedByItsOwnShowNeverRunsItsLoop) {
    struct TFree {
        vcl::TForm* form;
        void Shown(rtl::TPersistent*) { delete form; }
    } freeing{form};
    // OnShow fires within ShowModal, so the form is already gone when the call would enter its
    // loop.
    form->OnShow = rtl::MakeMethod<&TFree::Shown>(&freeing);
    ExpectModalEndsCancelled();
    EXPECT_TRUE(FormFreed());
}

TEST_F(ModalLoopTest, AFormWhoseWindowWentEndsItsLoopAndLives) {
    // Destroying the window directly leaves the form object alive, so the test can ask it for its
    // state and then deletes it itself.
    host->Post([this] { DestroyWindow(form->Handle()); });
    ExpectModalEndsCancelled();
    ASSERT_FALSE(FormFreed());
    EXPECT_FALSE(form->IsModal());
    EXPECT_FALSE(form->Visible());
    delete form;
}

TEST_F(ModalLoopTest, AReleasedFormGoesOnlyOnceItsLoopTookTheRequest) {
    struct TRelease {
        vcl::TForm* form;
        // Release only requests the freeing, so this handler returns into a button that still
        // exists.
        void Click(rtl::TPersistent*) { form->Release(); }
    } releasing{form};
    ok->OnClick = rtl::MakeMethod<&TRelease::Click>(&releasing);
    host->Post([this] { ok->Click(); });
    ExpectModalEndsCancelled();
    EXPECT_TRUE(FormFreed());
}

TEST_F(ModalLoopTest, AQuitEndsTheLoopCancelledAndGoesOnToTheLoopOutside) {
    host->Post([] { PostQuitMessage(7); });
    ExpectModalEndsCancelled();
    EXPECT_FALSE(form->IsModal());
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    MSG msg;
    // The modal loop ended on the quit, so finding a WM_QUIT here, still with exit code 7, shows
    // that the outer loop gets it as well.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ModalLoopTest, APressInTheHostsWindowEndsWhenTheLoopStarts) {
    SetCapture(host->window);
    // Starts as true so that the test fails if the queued action never runs.
    bool captureHeld = true;
    host->Post([&] {
        captureHeld = GetCapture() == host->window;
        form->SetModalResult(vcl::mrOk);
    });
    EXPECT_EQ(form->ShowModal(), vcl::mrOk);
    EXPECT_FALSE(captureHeld);
}

TEST_F(ModalLoopTest, TheApplicationsBoxesBelongToAnEnabledWindowWhileTheLoopRuns) {
    EXPECT_EQ(vcl::Application->DialogOwner(), host->window);
    HWND during = nullptr;
    host->Post([&] {
        during = vcl::Application->DialogOwner();
        form->SetModalResult(vcl::mrOk);
    });
    EXPECT_EQ(form->ShowModal(), vcl::mrOk);
    EXPECT_EQ(during, form->Handle()) << "not the host's window, which the loop disabled";
}

}  // namespace
