// Started by the tests as another process on the desktop: hands a window of another process and every
// one of its child windows every message from WM_USER to 0xFFFF, and the system messages whose
// parameters are addresses, with parameters that mean nothing there or point at what lies there: sent
// and waited for with a short timeout, sent without waiting, and posted (which message in which way:
// Takes).
// Arguments: the window; a window of the same thread that paces the posting (see TPacer); then
// windows (of any process) to name where a message names a window.
// Exit code 0: every window is still there at the end; 1: bad arguments; 2: a window is gone;
// 3: the windows stopped answering; 4: the run took too long.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kAnswerMs = 200;
constexpr DWORD kDeadlineMs = 45000;
// Consecutive unanswered messages after which the windows count as hung.
constexpr int kHungAfter = 25;
// Senders a window that wait for answers: each waits for its own, so together they keep the receiver
// busy. Those that do not wait are one a window: more would only crowd the receiver out of the system's
// message passing, which serves one request at a time.
constexpr UINT kWaitingSendersPerWindow = 4;

struct TTarget {
    HWND Window;
    // What the window's user data holds: in a window of this layer, an address in the receiver.
    ULONG_PTR UserData;
};

// The ways a message is handed over, one after another over all windows: each alone keeps the receiver's
// queues short, where mixed they grow and the system's handling of them slows down many times over.
enum class TWay { Notify, Post, Wait };
constexpr TWay kWays[] = {TWay::Notify, TWay::Post, TWay::Wait};
constexpr const wchar_t* kWayNames[] = {L"sent without waiting", L"posted", L"sent and answered"};

// Under Wine a receiver takes some 15,000 messages a second, so all three ways for every message and
// window would take about a minute. The ranges where the layer and the library have numbers of their
// own (WM_USER to 0x07FF, 0xB000 to 0xBFFF) go to every window in all three ways; every other message
// goes to every window in one way, a different one for each window in turn, so it too arrives in all
// three.
bool Takes(TWay aWay, UINT aMsg, size_t aWindow) {
    if (aMsg < 0x0800 || (aMsg >= 0xB000 && aMsg < 0xC000)) return true;
    return static_cast<size_t>(aWay) == (aMsg + aWindow) % std::size(kWays);
}

// Addresses that mean nothing in the receiver, one that every process can read, and the address the
// window's own user data gives away.
ULONG_PTR Junk(const TTarget& aTarget, UINT aMsg) {
    static constexpr ULONG_PTR kJunk[] = {0x10, 0xDEADBEEF, 0x7FFE0000};
    const size_t n = aTarget.UserData ? 4 : 3;
    const size_t i = aMsg % n;
    return i < 3 ? kJunk[i] : aTarget.UserData;
}

// Posted messages wait in the receiver's queue, which holds 10,000 under Windows, and are handled in the
// order they came. So a marker posted to a window of the receiver's thread that shows its handling tells
// when those posted before it are done: the window the tests give keeps the WParam of the last WM_APP it
// handled as its user data. Messages are posted in chunks, each handled before the next is posted (the
// receiver then has the system's message passing to itself, where a steady trickle slows both sides).
class TPacer {
public:
    explicit TPacer(HWND aMarker) : marker_(aMarker) {}

    // Counts one posted message; the one that ends a chunk waits until the chunk is handled, the others
    // wait for that.
    void Posted() {
        const long posted = ++posted_;
        if (posted % kChunk == 0) {
            CatchUp();
            return;
        }
        const DWORD start = GetTickCount();
        while (posted - done_.load() > kChunk && GetTickCount() - start < 10000) Sleep(1);
    }
    // Waits until everything posted so far is handled.
    void CatchUp() {
        std::lock_guard<std::mutex> guard(lock_);
        const long posted = posted_.load();
        const ULONG_PTR mark = ++mark_;
        if (!PostMessageW(marker_, WM_APP, mark, 0)) return;
        const DWORD start = GetTickCount();
        while (static_cast<ULONG_PTR>(GetWindowLongPtrW(marker_, GWLP_USERDATA)) < mark && IsWindow(marker_) &&
               GetTickCount() - start < 10000)
            Sleep(1);
        done_ = posted;
    }

private:
    static constexpr long kChunk = 5000;

    HWND marker_;
    std::mutex lock_;
    ULONG_PTR mark_ = 0;
    std::atomic<long> posted_{0}, done_{0};
};

class TFlood {
public:
    TFlood(std::vector<TTarget> aTargets, std::vector<HWND> aForeign, HWND aMarker)
        : targets_(std::move(aTargets)), foreign_(std::move(aForeign)), pacer_(aMarker), start_(GetTickCount()) {}

    int Run() {
        const int code = Flood();
        std::wprintf(L"%d windows, %lu sent and answered, %lu unanswered, %lu sent without waiting, %lu posted, "
                     L"%lu refused, %lu ms\n",
                     static_cast<int>(targets_.size()), answered_.load(), unanswered_.load(), notified_.load(),
                     posted_.load(), refused_.load(), GetTickCount() - start_);
        std::fflush(stdout);
        return code;
    }

private:
    // One thread's share.
    struct TSender {
        TFlood& Flood;
        HWND Window;
        int Hung = 0;

        // One message in one way; nonzero ends the run.
        int One(TWay aWay, UINT aMsg, WPARAM aW, LPARAM aL) {
            switch (aWay) {
                case TWay::Notify: Flood.Count(SendNotifyMessageW(Window, aMsg, aW, aL), Flood.notified_); break;
                case TWay::Post:
                    Flood.Count(PostMessageW(Window, aMsg, aW, aL), Flood.posted_);
                    Flood.pacer_.Posted();
                    break;
                case TWay::Wait:
                    if (int r = Send(aMsg, aW, aL)) return r;
                    break;
            }
            if (int r = Flood.code_.load()) return r;
            return GetTickCount() - Flood.start_ > kDeadlineMs ? 4 : 0;
        }

        int Send(UINT aMsg, WPARAM aW, LPARAM aL) {
            DWORD_PTR answer = 0;
            SetLastError(0);
            const DWORD start = GetTickCount();
            if (SendMessageTimeoutW(Window, aMsg, aW, aL, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT, kAnswerMs, &answer)) {
                ++Flood.answered_;
                Hung = 0;
                return 0;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_TIMEOUT && (error != 0 || GetTickCount() - start < kAnswerMs / 2)) {
                // The system would not pass it on (an address or a handle it does not carry across processes):
                // nothing reached the window.
                ++Flood.refused_;
                return 0;
            }
            ++Flood.unanswered_;
            if (++Hung >= kHungAfter) {
                std::fwprintf(stderr, L"no answer to %d messages in a row, the last 0x%04X\n", Hung, aMsg);
                return 3;
            }
            return 0;
        }
    };

    int Flood() {
        for (TWay way : kWays) {
            const DWORD begun = GetTickCount();
            const int r = Every(way);
            std::wprintf(L"%ls: %lu ms\n", kWayNames[static_cast<int>(way)], GetTickCount() - begun);
            if (r) return r;
        }
        for (const TTarget& t : targets_)
            if (int r = SystemMessages(t)) return r;
        CatchUp();
        for (const TTarget& t : targets_)
            if (!IsWindow(t.Window)) {
                std::fwprintf(stderr, L"window %p is gone\n", static_cast<void*>(t.Window));
                return 2;
            }
        return 0;
    }

    // Every message to every window in one way; then the receiver catches up.
    int Every(TWay aWay) {
        {
            std::vector<std::thread> senders;
            const UINT slice = (0x10000 - WM_USER) / (aWay == TWay::Wait ? kWaitingSendersPerWindow : 1);
            for (size_t w = 0; w < targets_.size(); ++w)
                for (UINT from = WM_USER; from <= 0xFFFF; from += slice)
                    senders.emplace_back([this, w, from, slice, aWay] {
                        const TTarget& t = targets_[w];
                        TSender sender{*this, t.Window};
                        for (UINT msg = from; msg < from + slice && msg <= 0xFFFF; ++msg) {
                            if (!Takes(aWay, msg, w)) continue;
                            const ULONG_PTR junk = Junk(t, msg);
                            if (int r = sender.One(aWay, msg, junk, static_cast<LPARAM>(junk))) {
                                int none = 0;
                                code_.compare_exchange_strong(none, r);
                                return;
                            }
                        }
                    });
            for (std::thread& s : senders) s.join();
        }
        CatchUp();
        return code_.load();
    }

    // A message sent and waited for is answered after those sent before it; the pacer follows the posted.
    void CatchUp() {
        for (const TTarget& t : targets_) {
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(t.Window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
        }
        pacer_.CatchUp();
    }

    void Count(BOOL aDone, std::atomic<unsigned long>& aCounter) {
        if (aDone)
            ++aCounter;
        else
            ++refused_;
    }

    HWND Foreign(size_t i) const { return foreign_.empty() ? nullptr : foreign_[i % foreign_.size()]; }

    // The system messages that carry addresses. Sent, the system copies what they point at into the
    // receiver, so the sender's own buffers hold the junk; posted, they carry the bare junk, which the
    // system refuses for most of them but passes on for some.
    int SystemMessages(const TTarget& aTarget) {
        const HWND w = aTarget.Window;
        TSender sender{*this, w};
        const ULONG_PTR junk[] = {0x10, 0xDEADBEEF, aTarget.UserData ? aTarget.UserData : 0x7FFE0000};
        std::vector<wchar_t> text(4096, L'\x263A');
        text.back() = 0;
        wchar_t got[16];
        RECT rect{-30000, -30000, 30000, 30000};
        RECT rects[3] = {{0, 0, -5, -5}, {0x7FFFFFF0, 0, 0, 0x7FFFFFF0}, {-1, -1, 1, 1}};
        WINDOWPOS pos{Foreign(0), Foreign(1), -40000, 40000, -1, 0x7FFFFFFF, 0xFFFFFFFF};
        NCCALCSIZE_PARAMS calc{{rects[0], rects[1], rects[2]}, &pos};
        MINMAXINFO minmax{{-1, -1}, {0x7FFFFFFF, -5}, {-0x7FFFFFFF, 0}, {5, 0x7FFFFFFF}, {0, -1}};
        DRAWITEMSTRUCT draw{ODT_BUTTON, 0xFFFF, 0xFFFFFFFF, ODA_DRAWENTIRE, ODS_SELECTED,
                            Foreign(0), reinterpret_cast<HDC>(junk[0]), rect, junk[2]};
        MEASUREITEMSTRUCT measure{ODT_MENU, 0xFFFF, 0xFFFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, junk[2]};
        NMHDR notify{Foreign(0), junk[1], 0xFFFFFFF0};
        char bytes[64];
        std::memset(bytes, 0xCC, sizeof bytes);
        COPYDATASTRUCT copy{junk[2], sizeof bytes, bytes};
        struct TCall {
            UINT Msg;
            WPARAM W;
            LPARAM L;
        };
        const auto at = [](const void* p) { return reinterpret_cast<LPARAM>(p); };
        std::vector<TCall> sent = {
            {WM_SETTEXT, 0, at(text.data())},
            {WM_GETTEXT, std::size(got), at(got)},
            {WM_GETTEXT, 0, at(got)},
            {WM_NCCALCSIZE, TRUE, at(&calc)},
            {WM_NCCALCSIZE, FALSE, at(&rect)},
            {WM_WINDOWPOSCHANGING, 0, at(&pos)},
            {WM_GETMINMAXINFO, 0, at(&minmax)},
            {WM_DPICHANGED, MAKEWPARAM(0xFFFF, 1), at(&rect)},
            {WM_DRAWITEM, 0xFFFF, at(&draw)},
            {WM_MEASUREITEM, 0xFFFF, at(&measure)},
            {WM_NOTIFY, 0xFFFF, at(&notify)},
            {WM_COPYDATA, reinterpret_cast<WPARAM>(Foreign(0)), at(&copy)},
        };
        for (UINT msg = WM_CTLCOLORMSGBOX; msg <= WM_CTLCOLORSTATIC; ++msg)
            for (size_t i = 0; i < foreign_.size(); ++i)
                sent.push_back({msg, junk[i % 3], reinterpret_cast<LPARAM>(foreign_[i])});
        for (const TCall& c : sent) {
            if (int r = sender.Send(c.Msg, c.W, c.L)) return r;
            // Handed over without waiting, a message whose address the system would copy is refused.
            Count(SendNotifyMessageW(w, c.Msg, c.W, c.L), notified_);
        }
        // Posted, each carries junk only, even where the system would carry it on unchecked.
        std::vector<UINT> posted = {WM_SETTEXT,       WM_GETTEXT,    WM_NCCALCSIZE,  WM_WINDOWPOSCHANGING,
                                    WM_GETMINMAXINFO, WM_DPICHANGED, WM_DRAWITEM,    WM_MEASUREITEM,
                                    WM_NOTIFY,        WM_COPYDATA};
        for (UINT msg = WM_CTLCOLORMSGBOX; msg <= WM_CTLCOLORSTATIC; ++msg) posted.push_back(msg);
        for (UINT msg : posted)
            for (ULONG_PTR j : junk) {
                Count(PostMessageW(w, msg, j, static_cast<LPARAM>(j)), posted_);
                for (HWND f : foreign_) Count(PostMessageW(w, msg, j, reinterpret_cast<LPARAM>(f)), posted_);
            }
        return 0;
    }

    std::vector<TTarget> targets_;
    std::vector<HWND> foreign_;
    TPacer pacer_;
    DWORD start_;
    std::atomic<int> code_{0};
    std::atomic<unsigned long> answered_{0}, unanswered_{0}, notified_{0}, posted_{0}, refused_{0};
};

BOOL CALLBACK AddChild(HWND aChild, LPARAM aList) {
    reinterpret_cast<std::vector<TTarget>*>(aList)->push_back(
        {aChild, static_cast<ULONG_PTR>(GetWindowLongPtrW(aChild, GWLP_USERDATA))});
    return TRUE;
}

HWND WindowArgument(const wchar_t* aText) {
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::wcstoull(aText, nullptr, 10)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 1;
    const HWND box = WindowArgument(argv[1]), marker = WindowArgument(argv[2]);
    if (!IsWindow(box) || !IsWindow(marker) || GetWindowThreadProcessId(box, nullptr) !=
                                                   GetWindowThreadProcessId(marker, nullptr))
        return 1;
    std::vector<TTarget> targets{{box, static_cast<ULONG_PTR>(GetWindowLongPtrW(box, GWLP_USERDATA))}};
    EnumChildWindows(box, &AddChild, reinterpret_cast<LPARAM>(&targets));

    // A window of this process whose user data looks like an address, beside those named.
    const HWND own = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(own, GWLP_USERDATA, 0x10);
    std::vector<HWND> foreign{own};
    for (int i = 3; i < argc; ++i) foreign.push_back(WindowArgument(argv[i]));

    const int code = TFlood(std::move(targets), std::move(foreign), marker).Run();
    DestroyWindow(own);
    return code;
}
