/*
 * Exercises an ordered list of method pointers that is called through the single notify event
 * returned by Invoke. The fixture gives a test two listeners that append their name and method to
 * one shared log, so a sequence of calls can be compared as a list of strings. Further tests
 * subscribe handlers that add, remove or throw in the middle of a call, which fixes the rule that
 * the walk follows live list positions, not a copy taken at the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/uVsMulticastEvent.h"

using rtl::MakeMethod;
using rtl::TNotifyEvent;
using rtl::TPersistent;

namespace {

using Event = TVsMulticastEvent<TNotifyEvent>;

struct Listener {
    std::string name;
    std::vector<std::string>* log;
    TPersistent* lastSender = nullptr;
    void OnA(TPersistent* Sender) {
        lastSender = Sender;
        log->push_back(name + ".A");
    }
    void OnB(TPersistent*) { log->push_back(name + ".B"); }
};

class MulticastEventTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Listener x{"x", &log};
    Listener y{"y", &log};
    Event event;
};

}  // namespace

TEST_F(MulticastEventTest, InvokeCallsSubscribersInOrderWithTheSender) {
    event.Invoke()(nullptr);  // no subscribers: nothing happens
    EXPECT_TRUE(log.empty());

    event.Add(MakeMethod<&Listener::OnB>(&y));
    event.Add(MakeMethod<&Listener::OnA>(&x));
    // The same method pointer goes in twice and is called twice, so Add does not merge duplicates.
    event.Add(MakeMethod<&Listener::OnA>(&x));
    TPersistent sender;
    event.Invoke()(&sender);
    EXPECT_EQ(log, (std::vector<std::string>{"y.B", "x.A", "x.A"}));
    EXPECT_EQ(x.lastSender, &sender);
}

TEST_F(MulticastEventTest, MethodPointersCompareByCodeAndObject) {
    EXPECT_EQ(MakeMethod<&Listener::OnA>(&x), MakeMethod<&Listener::OnA>(&x));
    EXPECT_NE(MakeMethod<&Listener::OnA>(&x), MakeMethod<&Listener::OnA>(&y));
    EXPECT_NE(MakeMethod<&Listener::OnA>(&x), MakeMethod<&Listener::OnB>(&x));
    EXPECT_FALSE(TNotifyEvent());

    event.Add(MakeMethod<&Listener::OnA>(&x));
    event.Add(MakeMethod<&Listener::OnB>(&x));
    EXPECT_EQ(event.IndexOf(MakeMethod<&Listener::OnB>(&x)), 1);
    EXPECT_EQ(event.IndexOf(MakeMethod<&Listener::OnA>(&y)), -1);  // same code, other object
}

TEST_F(MulticastEventTest, RemoveTakesOnlyTheFirstEqualEntry) {
    auto xa = MakeMethod<&Listener::OnA>(&x);
    event.Add(xa);
    event.Add(MakeMethod<&Listener::OnA>(&y));
    event.Add(xa);
    event.Remove(MakeMethod<&Listener::OnB>(&x));  // not subscribed
    EXPECT_EQ(event.Count(), 3);
    event.Remove(xa);
    EXPECT_EQ(event.Count(), 2);
    // The list was x.A, y.A, x.A. Removing index 0 moves the second x.A from 2 to 1, while the
    // earlier Remove of an unknown entry left the count at 3.
    EXPECT_EQ(event.IndexOf(xa), 1);
    event.Invoke()(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"y.A", "x.A"}));
}

namespace {

// Changes the event it listens to while it is being invoked.
struct Meddler {
    Event* event;
    std::vector<std::string>* log;
    Listener* other;
    void Subscribe(TPersistent*) {
        log->push_back("subscribe");
        event->Add(MakeMethod<&Listener::OnA>(other));
    }
    void RemoveFirst(TPersistent*) {
        log->push_back("remove-first");
        event->Remove(MakeMethod<&Listener::OnA>(other));
    }
    void Raise(TPersistent*) {
        log->push_back("raise");
        throw rtl::Exception(L"handler failed");
    }
};

}  // namespace

TEST_F(MulticastEventTest, HandlersThatChangeTheListDuringInvoke) {
    Meddler m{&event, &log, &x};
    event.Add(MakeMethod<&Meddler::Subscribe>(&m));
    // The walk begins with one entry. Subscribe appends x.A at index 1, and the walk still reaches
    // it because the end of the list is not fixed beforehand.
    event.Invoke()(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"subscribe", "x.A"}));  // appended and called in the same walk

    Event other;
    Meddler n{&other, &log, &x};
    other.Add(MakeMethod<&Listener::OnA>(&x));
    other.Add(MakeMethod<&Meddler::RemoveFirst>(&n));
    other.Add(MakeMethod<&Listener::OnB>(&y));  // skipped: it moves into the position just walked
    other.Add(MakeMethod<&Listener::OnA>(&y));
    log.clear();
    // Index 1 removes index 0, leaving RemoveFirst, y.B, y.A. The walk goes on to index 2, which
    // is now y.A, so y.B at index 1 is never called.
    other.Invoke()(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"x.A", "remove-first", "y.A"}));
}

TEST_F(MulticastEventTest, AHandlerThatRaisesStopsTheWalk) {
    Meddler m{&event, &log, &x};
    event.Add(MakeMethod<&Listener::OnA>(&x));
    event.Add(MakeMethod<&Meddler::Raise>(&m));
    event.Add(MakeMethod<&Listener::OnA>(&y));
    // The exception passes through Invoke to the caller, and y.A at index 2 stays uncalled.
    EXPECT_THROW(event.Invoke()(nullptr), rtl::Exception);
    EXPECT_EQ(log, (std::vector<std::string>{"x.A", "raise"}));
}
