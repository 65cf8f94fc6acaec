// From the host's About call to the box's first paint (every window of it painted once): the built plug-in's About box shown by its own
// About operation over a host window, against the system's modal dialog of the same controls (seven
// texts, two etched lines, a picture, a button and a link text) from DialogBoxIndirectParam to its first
// paint, in the same process. Each box is closed as soon as it has painted. Run it on a display.
//   bench_about_box PLUGIN
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "host/HostObjects.h"
#include "host/PluginLibrary.h"

namespace {

constexpr int kRounds = 30;

HWND owner = nullptr;
HHOOK hook = nullptr;
double painted = 0;
const UINT kPaintsDone = RegisterWindowMessageW(L"TorvelBenchPaintsDone");

bool InBox(HWND aWindow) {
    HWND box = GetAncestor(aWindow, GA_ROOT);
    return box && box != owner && GetWindow(box, GW_OWNER) == owner;
}

// Whether the box or a window on it is still to be painted.
bool NeedsPaint(HWND aBox) {
    bool needs = GetUpdateRect(aBox, nullptr, FALSE) != FALSE;
    EnumChildWindows(aBox, [](HWND w, LPARAM p) WINAPI -> BOOL {
        if (GetUpdateRect(w, nullptr, FALSE)) *reinterpret_cast<bool*>(p) = true;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&needs));
    return needs;
}

// Paint messages come after every posted one: a mark posted as a box window's paint is taken is taken
// once that paint is over. When no window of the box is left to paint then, the box shows all of
// itself: the timing ends and the box is closed. (A mark posted again at once would keep the paints
// waiting for good; the next paint posts the next mark.)
bool markPending = false;

LRESULT CALLBACK OnMessage(int aCode, WPARAM aWParam, LPARAM aLParam) {
    auto* m = reinterpret_cast<MSG*>(aLParam);
    if (aCode == HC_ACTION && aWParam == PM_REMOVE && painted == 0 && InBox(m->hwnd)) {
        if (m->message == WM_PAINT && !markPending) {
            markPending = PostMessageW(m->hwnd, kPaintsDone, 0, 0) != FALSE;
        } else if (m->message == kPaintsDone) {
            markPending = false;
            if (!NeedsPaint(GetAncestor(m->hwnd, GA_ROOT))) {
                painted = Now();
                PostMessageW(GetAncestor(m->hwnd, GA_ROOT), WM_CLOSE, 0, 0);
            }
        }
    }
    return CallNextHookEx(hook, aCode, aWParam, aLParam);
}

// An in-memory dialog template: the header, then each item, every one on a DWORD boundary.
class TDialogTemplate {
public:
    TDialogTemplate(short aWidth, short aHeight, const wchar_t* aTitle) {
        DLGTEMPLATE t{};
        t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        t.cx = aWidth;
        t.cy = aHeight;
        Put(&t, sizeof t);
        Word(0);  // no menu
        Word(0);  // the dialog class
        Text(aTitle);
        Word(8);
        Text(L"Segoe UI");
    }
    void Item(WORD aClass, DWORD aStyle, short aX, short aY, short aCx, short aCy, const wchar_t* aText, WORD aId = 0) {
        Align();
        DLGITEMTEMPLATE i{};
        i.style = aStyle | WS_CHILD | WS_VISIBLE;
        i.x = aX;
        i.y = aY;
        i.cx = aCx;
        i.cy = aCy;
        i.id = aId;
        Put(&i, sizeof i);
        Word(0xFFFF);
        Word(aClass);
        Text(aText);
        Word(0);  // no creation data
        ++count_;
        reinterpret_cast<DLGTEMPLATE*>(bytes_.data())->cdit = count_;
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void Put(const void* aData, size_t aSize) {
        const auto* p = static_cast<const BYTE*>(aData);
        bytes_.insert(bytes_.end(), p, p + aSize);
    }
    void Word(WORD aValue) { Put(&aValue, sizeof aValue); }
    void Text(const wchar_t* aText) { Put(aText, (wcslen(aText) + 1) * sizeof(wchar_t)); }
    void Align() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    std::vector<BYTE> bytes_;
    WORD count_ = 0;
};

constexpr WORD kButton = 0x0080, kStatic = 0x0082;

TDialogTemplate PeerTemplate() {
    // The About box's layout in dialog units of an 8-point font (about 1.5 pixels each way).
    TDialogTemplate t(287, 113, L"About...");
    t.Item(kStatic, SS_ETCHEDHORZ, 3, 86, 281, 1, L"");
    t.Item(kStatic, SS_LEFT, 83, 5, 197, 15, L"Torvel");
    t.Item(kStatic, SS_RIGHT, 200, 21, 80, 9, L"Version 1.0.0.1");
    t.Item(kStatic, SS_ETCHEDHORZ, 83, 32, 200, 1, L"");
    t.Item(kStatic, SS_LEFT, 83, 37, 40, 9, L"Author:");
    t.Item(kStatic, SS_LEFT, 83, 49, 60, 9, L"Copyright:");
    t.Item(kStatic, SS_LEFT | SS_NOPREFIX, 160, 37, 57, 9, L"Tomasz Wrona");
    t.Item(kStatic, SS_LEFT | SS_NOPREFIX, 160, 49, 71, 9, L"\u00A9 2025 Velmar");
    t.Item(kStatic, SS_LEFT, 83, 23, 78, 8, L"Plug-in for KalVex");
    t.Item(kStatic, SS_BLACKFRAME, 7, 8, 64, 38, L"");
    t.Item(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 230, 91, 51, 17, L"OK", IDOK);
    t.Item(kStatic, SS_CENTER | SS_NOTIFY, 7, 95, 63, 11, L"velmar.example");
    return t;
}

INT_PTR CALLBACK PeerProc(HWND aDialog, UINT aMessage, WPARAM aWParam, LPARAM) {
    if (aMessage == WM_INITDIALOG) return TRUE;
    if (aMessage == WM_COMMAND && (LOWORD(aWParam) == IDOK || LOWORD(aWParam) == IDCANCEL)) {
        EndDialog(aDialog, LOWORD(aWParam));
        return TRUE;
    }
    return FALSE;
}

struct TTimes {
    double First = 0;
    std::vector<double> Warm;
};

template <class F>
TTimes Time(F&& aShow) {
    TTimes times;
    for (int i = 0; i <= kRounds; ++i) {
        painted = 0;
        const double start = Now();
        aShow();
        if (painted == 0) throw rtl::Exception(L"the box never painted");
        const double t = painted - start;
        if (i == 0)
            times.First = t;
        else
            times.Warm.push_back(t);
        Pump();
    }
    return times;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_about_box PLUGIN\n", stderr);
        return 2;
    }
    return RunBench([&] {
        owner = CreateWindowW(L"STATIC", L"KalVex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 800, 600, nullptr, nullptr,
                              nullptr, nullptr);
        hook = SetWindowsHookExW(WH_GETMESSAGE, &OnMessage, nullptr, GetCurrentThreadId());
        kvhost::TPluginLibrary library(argv[1]);
        rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(std::make_shared<kvhost::THostScript>(), false));
        auto plugin = library.Initialize(L"Software\\TorvelBench", 1033, host.Get());
        const uint32_t window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner));
        const TTimes ours = Time([&] {
            TKvpResult result = vprFailed;
            if (plugin->About(window, &result) != S_OK || result != vprOK) throw rtl::Exception(L"About failed");
        });
        const TDialogTemplate peer = PeerTemplate();
        const TTimes system = Time([&] { DialogBoxIndirectParamW(nullptr, peer.Get(), owner, &PeerProc, 0); });
        TKvpResult ignored;
        plugin->Finalize(&ignored);
        UnhookWindowsHookEx(hook);
        DestroyWindow(owner);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TorvelBench");

        const double o = Median(ours.Warm), p = Median(system.Warm);
        std::printf("About call to the box's first paint: first %.1f ms, then %.2f ms (median of %d)\n",
                    ours.First * 1e3, o * 1e3, kRounds);
        std::printf("system dialog of the same controls to its first paint: first %.1f ms, then %.2f ms\n",
                    system.First * 1e3, p * 1e3);
        std::printf("ratio: %.2f (first: %.2f)\n", o / p, ours.First / system.First);
    });
}
