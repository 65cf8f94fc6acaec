#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/VclFixture.h"

namespace {

// Every message from WM_USER up that reaches the control's handling, with where it came from.
std::vector<std::pair<UINT, vcl::TMessageSource>> reached;

template <typename Base>
class TProbe : public Base {
public:
    using Base::Base;
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg >= WM_USER || Message.Msg == vcl::WM_DPICHANGED_MESSAGE) reached.emplace_back(Message.Msg, Message.Source);
        Base::WndProc(Message);
    }
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

class MessageGateTest : public VclFixture {
protected:
    void SetUp() override {
        VclFixture::SetUp();
        form = new TProbe<vcl::TForm>(vcl::Application);
        form->SetBounds(10, 20, 300, 200);
        button = new TProbe<vcl::TButton>(form);
        button->SetParent(form);
        form->Handle();
        reached.clear();
    }
    bool FormLives() const { return vcl::Screen->FormCount() == 1; }

    TProbe<vcl::TForm>* form = nullptr;
    TProbe<vcl::TButton>* button = nullptr;
};

// Private numbers of the layer and of the library, as another program would hand them to our windows.
struct TPrivate {
    const char* Name;
    UINT Msg;
};

class PrivateNumberTest : public MessageGateTest, public testing::WithParamInterface<TPrivate> {};

TEST_P(PrivateNumberTest, ThroughAWindowReachesNoControlWhileAPerformDoes) {
    const UINT msg = GetParam().Msg;
    for (ULONG_PTR junk : {ULONG_PTR{0x10}, ULONG_PTR{0xDEADBEEF}}) {
        for (HWND wnd : {form->Handle(), button->Handle()}) {
            EXPECT_EQ(SendMessageW(wnd, msg, junk, static_cast<LPARAM>(junk)), 0);
            PostMessageW(wnd, msg, junk, static_cast<LPARAM>(junk));
        }
    }
    Pump();
    EXPECT_TRUE(reached.empty());
    ASSERT_TRUE(FormLives());
    EXPECT_TRUE(IsWindow(button->Handle()));
    // The same number as a call of our own code is handled.
    button->Perform(msg);
    EXPECT_EQ(reached, (std::vector<std::pair<UINT, vcl::TMessageSource>>{{msg, vcl::msCall}}));
}

INSTANTIATE_TEST_SUITE_P(Numbers, PrivateNumberTest,
                         testing::Values(TPrivate{"FocusChanged", vcl::CM_FOCUSCHANGED},
                                         TPrivate{"DialogKey", vcl::CM_DIALOGKEY},
                                         TPrivate{"FormerRelease", vcl::CM_BASE + 33},
                                         TPrivate{"ReflectedColour", vcl::CN_CTLCOLORSTATIC},
                                         TPrivate{"LibraryKeyText", WM_USER + 0x102},
                                         TPrivate{"LibraryManager", WM_USER + 0x110},
                                         TPrivate{"Application", WM_APP + 1},
                                         TPrivate{"Registered", 0xC123}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The one number a window hands on carries nothing: it runs only work the object asked for itself.
TEST_F(MessageGateTest, AFormIsFreedOnlyByItsOwnRelease) {
    PostMessageW(form->Handle(), vcl::CM_DEFERRED, 0, 0);
    PostMessageW(form->Handle(), vcl::CM_BASE + 33, 0, 0);
    Pump();
    ASSERT_TRUE(FormLives());
    form->Release();
    EXPECT_TRUE(FormLives()) << "not before the queue gets there";
    Pump();
    EXPECT_FALSE(FormLives());
}

// A control that hears its parent's colour question as its own notification.
class TColourProbe : public vcl::TCustomControl {
public:
    using vcl::TCustomControl::TCustomControl;
    int questions = 0;

protected:
    void Dispatch(vcl::TMessage& Message) override {
        static constexpr vcl::TMessageEntry<TColourProbe> map[] = {{vcl::CN_CTLCOLORSTATIC, &TColourProbe::Question}};
        if (!vcl::DispatchMap(map, this, Message)) vcl::TCustomControl::Dispatch(Message);
    }

private:
    void Question(vcl::TMessage& Message) {
        ++questions;
        Message.Result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
};

TEST_F(MessageGateTest, TheColourQuestionGoesOnlyToAChildOfOurs) {
    auto* child = new TColourProbe(form);
    child->SetParent(form);
    auto* other = new vcl::TForm(vcl::Application);
    auto* stranger = new TColourProbe(other);
    stranger->SetParent(other);
    // A window of someone else's, with a value in its user data that is no object of ours.
    HWND foreign = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, form->Handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    SetWindowLongPtrW(foreign, GWLP_USERDATA, 0x10);
    HDC dc = GetDC(form->Handle());
    struct {
        const char* name;
        HWND named;
        int childQuestions;
    } cases[] = {{"a foreign window", foreign, 0},
                 {"no window", reinterpret_cast<HWND>(0x10), 0},
                 {"our control on another form", stranger->Handle(), 0},
                 {"our child", child->Handle(), 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        child->questions = 0;
        SendMessageW(form->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c.named));
        EXPECT_EQ(child->questions, c.childQuestions);
        EXPECT_EQ(stranger->questions, 0);
    }
    ReleaseDC(form->Handle(), dc);
    DestroyWindow(foreign);
}

// Another thread sends WM_DPICHANGED with the given parameters and waits for the answer.
void SendFromAnotherThread(HWND wnd, WPARAM wp, LPARAM lp) {
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        SendMessageW(wnd, vcl::WM_DPICHANGED_MESSAGE, wp, lp);
        sent = true;
    });
    for (int i = 0; i < 200 && !sent; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_SENDMESSAGE);
        Pump();
    }
    sender.join();
}

TEST_F(MessageGateTest, ADensityChangeIsReadOnlyFromTheWindowsOwnThread) {
    const RECT before = form->BoundsRect();
    const WPARAM dpi = MAKEWPARAM(144, 144);
    // Posted: the system never posts it, and nobody copies the rectangle, so it does nothing.
    PostMessageW(form->Handle(), vcl::WM_DPICHANGED_MESSAGE, dpi, 0x10);
    Pump();
    EXPECT_TRUE(reached.empty());
    // Sent by another thread: neither the densities nor the rectangle are read; the form looks at its
    // monitor, whose density it has already.
    SendFromAnotherThread(form->Handle(), dpi, 0x10);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0].second, vcl::msOtherThread);
    const int monitor = vcl::Screen->MonitorFromRect(before).PixelsPerInch;
    EXPECT_EQ(form->PixelsPerInch(), monitor);
    const RECT after = form->BoundsRect();
    EXPECT_TRUE(EqualRect(&before, &after));
    // Sent on the window's own thread, as the system sends it.
    RECT suggested{30, 40, 30 + 450, 40 + 300};
    SendMessageW(form->Handle(), vcl::WM_DPICHANGED_MESSAGE, dpi, reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->PixelsPerInch(), 144);
    EXPECT_EQ(form->Left(), 30);
    EXPECT_EQ(form->Width(), 450);
    // Now off its monitor's density: another thread's message, whatever it says, brings it back to the
    // monitor's, in place.
    SendFromAnotherThread(form->Handle(), MAKEWPARAM(192, 192), 0x10);
    EXPECT_EQ(form->PixelsPerInch(), monitor);
    EXPECT_EQ(form->Left(), 30);
    EXPECT_EQ(form->Top(), 40);
    EXPECT_EQ(form->Width(), MulDiv(450, monitor, 144));
}

}  // namespace
