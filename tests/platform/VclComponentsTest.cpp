/*
 * Builds real components, controls and forms and checks what they do to each other: ownership and
 * freeing, notifications, loading, messages, the screen's active form and the handling of
 * exceptions. The logging component writes to a shared journal whose order is compared as a whole,
 * while the echo control answers one message number. The fixture creates the application and
 * screen objects before each test and takes them down after it, so forms owned by the application
 * need no delete in a test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Components.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "host/MessageBoxWatcher.h"
#include "tests/support/CrashCapture.h"

namespace {

std::vector<std::wstring> journal;

class TLoggingComponent : public vcl::TComponent {
public:
    TLoggingComponent(vcl::TComponent* AOwner, const std::wstring& AName) : vcl::TComponent(AOwner) { SetName(AName); }
    // This body runs before the base destructor, so an owner's entry comes before those of the
    // components it frees, and the name can still be read.
    ~TLoggingComponent() override { journal.push_back(L"free " + Name()); }
    bool loadingSeenInLoaded = false;

protected:
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override {
        // Only the removal of another component is recorded; everything still goes on to the base
        // class.
        if (Operation == vcl::TOperation::opRemove && AComponent != this)
            journal.push_back(Name() + L" heard " + AComponent->Name());
        vcl::TComponent::Notification(AComponent, Operation);
    }
    void Loaded() override {
        // Read on entry, before the base call can change the state.
        loadingSeenInLoaded = IsLoading();
        vcl::TComponent::Loaded();
        journal.push_back(L"loaded " + Name());
    }
};

// Answers one of the library's messages, so Perform can be seen to reach it.
template <typename Base>
class TEchoControl : public Base {
public:
    using Base::Base;
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == 0x0508) {
            // The answer differs from 0, so it cannot be taken for a message that nobody handled.
            Message.Result = 0x0508;
            return;
        }
        Base::WndProc(Message);
    }
};

class VclTest : public testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        vcl::InitializeVcl();
    }
    void TearDown() override {
        // Frees the forms a test left behind while the application and screen still exist; a test
        // may already have called it, so a second call must do no harm.
        vcl::ReleaseWindows();
        vcl::FinalizeVcl();
    }
};

TEST_F(VclTest, OwnerKeepsOrderFindsNamesAndFreesLastFirst) {
    auto* owner = new TLoggingComponent(nullptr, L"Owner");
    auto* a = new TLoggingComponent(owner, L"Alpha");
    auto* b = new TLoggingComponent(owner, L"Beta");
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0), a);
    EXPECT_EQ(b->ComponentIndex(), 1);
    // Names are matched without regard to case, which is also why renaming Alpha to BETA below
    // clashes with Beta.
    EXPECT_EQ(owner->FindComponent(L"bEtA"), b);
    EXPECT_EQ(owner->FindComponent(L""), nullptr);
    EXPECT_THROW(a->SetName(L"BETA"), vcl::EComponentError);
    // A refused name leaves the old one in place.
    EXPECT_EQ(a->Name(), L"Alpha");
    // Valid indexes run from 0 to ComponentCount() - 1, here 0 and 1.
    EXPECT_THROW(owner->Components(2), rtl::EListError);

    delete a;  // leaves its owner and tells the rest
    EXPECT_EQ(owner->ComponentCount(), 1);
    // Drops the entries that the deletion of Alpha made, so only those of the owner's end are
    // compared.
    journal.clear();
    delete owner;
    // The owner does not hear of Beta: when its base destructor frees Beta, the derived part with
    // the Notification override is already gone.
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"free Owner", L"free Beta"}));
}

TEST_F(VclTest, FreeNotificationReachesTheWatcherOnce) {
    TLoggingComponent watcher(nullptr, L"Watcher");
    auto* watched = new TLoggingComponent(nullptr, L"Watched");
    // Neither component owns the other, so this registration is the only link between them.
    watched->FreeNotification(&watcher);
    delete watched;
    // The watcher is told after the watched destructor's body has run, and the name must still be
    // readable at that moment.
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"free Watched", L"Watcher heard Watched"}));
}

TEST_F(VclTest, LoaderRunsLoadedInOrderAfterTheDataIsApplied) {
    TLoggingComponent root(nullptr, L"Root");
    auto* child = new TLoggingComponent(&root, L"Child");
    {
        vcl::TComponentLoader loader(&root);
        // Only the child is added: the loader takes the root in when it is constructed, which is
        // why the root is loading too and comes first in the journal.
        loader.Add(child);
        EXPECT_TRUE(root.IsLoading());
        EXPECT_TRUE(child->IsLoading());
        // Calls Loaded on the root and then on the child. The loading state still holds inside
        // Loaded and is gone once the loader is done.
        loader.Finish();
    }
    EXPECT_EQ(journal, (std::vector<std::wstring>{L"loaded Root", L"loaded Child"}));
    EXPECT_TRUE(child->loadingSeenInLoaded);
    EXPECT_FALSE(root.IsLoading());
    EXPECT_FALSE(child->IsLoading());
}

TEST_F(VclTest, PerformReachesControlsWithAndWithoutWindow) {
    auto* form = new TEchoControl<vcl::TForm>(vcl::Application);
    auto* windowed = new TEchoControl<vcl::TWinControl>(form);
    // Owner and parent are separate: the owner given to the constructor frees the control, the
    // parent decides where it is shown and which window holds it.
    windowed->SetParent(form);
    auto* plain = new TEchoControl<vcl::TControl>(form);
    plain->SetParent(form);

    EXPECT_EQ(plain->Perform(0x0508), 0x0508);
    EXPECT_EQ(windowed->Perform(0x0508), 0x0508);
    // Perform calls the control's WndProc without a window, so none has been made yet; the first
    // call of Handle() below makes it.
    EXPECT_FALSE(windowed->HandleAllocated());
    // Through the window a private number reaches no control: it is a call between our objects.
    EXPECT_EQ(SendMessageW(windowed->Handle(), 0x0508, 0, 0), 0);
    EXPECT_EQ(GetParent(windowed->Handle()), form->Handle());
    // The control without a window counts as well.
    EXPECT_EQ(form->ControlCount(), 2);
    // The release frees the form, which frees its controls and windows.
    HWND wnd = windowed->Handle();
    // After this call the form and both controls are gone, so only the window handle saved before
    // it may be used.
    vcl::ReleaseWindows();
    EXPECT_FALSE(IsWindow(wnd));
}

TEST_F(VclTest, ScreenTellsActiveFormThenActiveControl) {
    auto* form = new vcl::TForm(vcl::Application);
    auto* edit = new vcl::TWinControl(form);
    edit->SetParent(form);
    struct TListener {
        std::vector<std::wstring> seen;
        void FormChanged(rtl::TPersistent*) { seen.push_back(L"form"); }
        void ControlChanged(rtl::TPersistent*) { seen.push_back(L"control"); }
    } listener;
    vcl::Screen->OnActiveFormChange = rtl::MakeMethod<&TListener::FormChanged>(&listener);
    vcl::Screen->OnActiveControlChange = rtl::MakeMethod<&TListener::ControlChanged>(&listener);

    vcl::Screen->SetActiveControl(edit);
    // Setting the same control again is no change and calls no hook: two calls give one entry for
    // the form and one for the control.
    vcl::Screen->SetActiveControl(edit);
    EXPECT_EQ(listener.seen, (std::vector<std::wstring>{L"form", L"control"}));
    // The form became active through its control; nobody set it directly.
    EXPECT_EQ(vcl::Screen->ActiveForm(), form);
    EXPECT_EQ(vcl::Screen->FormCount(), 1);

    // The screen must let go of the form and of the control on it, or both would point to freed
    // objects.
    delete form;
    EXPECT_EQ(vcl::Screen->ActiveForm(), nullptr);
    EXPECT_EQ(vcl::Screen->ActiveControl(), nullptr);
    EXPECT_EQ(vcl::Screen->FormCount(), 0);
}

TEST_F(VclTest, ApplicationHandsExceptionsToItsHook) {
    struct TSink {
        std::wstring message;
        void Handle(rtl::TPersistent*, const std::exception& E) { message = rtl::ExceptionMessage(E); }
    } sink;
    vcl::Application->OnException = rtl::MakeMethod<&TSink::Handle>(&sink);
    try {
        throw rtl::EConvertError(L"bad value");
    } catch (...) {
        // HandleException is not given the exception: it takes the one being handled, so it has to
        // be called inside a catch block. The argument is the sender.
        vcl::Application->HandleException(nullptr);
    }
    EXPECT_EQ(sink.message, L"bad value");
}

// One way for an exception to end. In each case exactly one of Shown and Reported is set, and a
// null pointer means that nothing of that kind may appear.
struct THandlingCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* Name;
    std::function<void()> Raise;
    // When false, OnException stays unset and the application falls back on its own box.
    bool HandlerRaises;
    // What the user is shown (the box's text, none when no box), and what reaches the crash reporter.
    const wchar_t* Shown;
    const wchar_t* Reported;
};

class ApplicationExceptionTest : public VclTest, public testing::WithParamInterface<THandlingCase> {};

// Without OnException the message is shown in a box with the application's title; what the handler raises,
// or an exception of no known kind, ends at the crash reporter.
TEST_P(ApplicationExceptionTest, IsShownOrReportedOnce) {
    const THandlingCase& c = GetParam();
    struct TRaisingHandler {
        void Handle(rtl::TPersistent*, const std::exception&) { throw rtl::EInvalidOperation(L"from the handler"); }
    } handler;
    if (c.HandlerRaises) vcl::Application->OnException = rtl::MakeMethod<&TRaisingHandler::Handle>(&handler);
    vcl::Application->Title = L"Torvel";
    // Both watchers are set up before the raise, since the box or the report is made while the
    // exception is handled.
    testsupport::CrashCapture crashes;
    kvhost::TMessageBoxWatcher boxes;
    try {
        c.Raise();
    } catch (...) {
        vcl::Application->HandleException(nullptr);
    }
    const std::vector<kvhost::TSeenBox> seen = boxes.Take();
    if (c.Shown) {
        // Stops the test here when the count is wrong, as the next lines index the first element.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].Title, L"Torvel");
        EXPECT_EQ(seen[0].Text, c.Shown);
    } else {
        EXPECT_TRUE(seen.empty());
    }
    if (c.Reported) {
        ASSERT_EQ(crashes.reports.size(), 1u);
        EXPECT_EQ(crashes.reports[0].Message, c.Reported);
    } else {
        EXPECT_TRUE(crashes.reports.empty());
    }
}

// The box closes the message with a full stop if it has none: "Bad value" becomes "Bad value.",
// while "Bad value." is not given a second one. When the handler raises, its own error is reported
// and the first message is lost. The thrown 42 is no std::exception, so it has no message to show.
INSTANTIATE_TEST_SUITE_P(
    Handlers, ApplicationExceptionTest,
    testing::Values(
        THandlingCase{"NoHandlerShowsTheMessage", [] { throw rtl::EConvertError(L"Bad value"); }, false,
                      L"Bad value.", nullptr},
        THandlingCase{"NoHandlerKeepsAClosingStop", [] { throw rtl::EConvertError(L"Bad value."); }, false,
                      L"Bad value.", nullptr},
        THandlingCase{"ARaisingHandlerReportsItsOwn", [] { throw rtl::EConvertError(L"Bad value"); }, true, nullptr,
                      L"from the handler"},
        THandlingCase{"AnUnknownKindIsReported", [] { throw 42; }, false, nullptr, L"Unknown exception"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(VclTest, ExceptionInsideAWindowProcedureStaysOnOurSide) {
    struct TThrowing : vcl::TForm {
        using vcl::TForm::TForm;
        void WndProc(vcl::TMessage& Message) override {
            // WM_NULL has no effect of its own, so only this throw can cause what the test sees.
            // All other messages, those of the window's creation included, go to the form.
            if (Message.Msg == WM_NULL) throw rtl::EAbort(L"from the window");
            vcl::TForm::WndProc(Message);
        }
    };
    struct TSink {
        std::wstring message;
        void Handle(rtl::TPersistent*, const std::exception& E) { message = rtl::ExceptionMessage(E); }
    } sink;
    vcl::Application->OnException = rtl::MakeMethod<&TSink::Handle>(&sink);
    auto* form = new TThrowing(vcl::Application);
    // The call must return normally: a C++ exception may not travel through the system's code
    // between SendMessageW and the window procedure. It is caught inside and given to OnException,
    // even though it is an EAbort.
    SendMessageW(form->Handle(), WM_NULL, 0, 0);
    EXPECT_EQ(sink.message, L"from the window");
}

}  // namespace
