// Forms on screen: a form with 30 controls created and shown (and painted), and SetUiScale over ten such
// live forms, each timed against the same windows made with plain Win32 calls in this process.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "foundation/uVsAutoScalingForm.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Runs two comparisons in turn, each ending in a ratio of medians where a value above 1 means the
// library's forms were slower. The first builds, shows and destroys one form per round,
// alternating with its plain counterpart. The second keeps ten forms alive, rescales them all,
// then collects their window handles and resizes those same windows directly.
constexpr int kControls = 30;
constexpr int kRounds = 20;

class TBenchForm : public TVsAutoScalingForm {
public:
    explicit TBenchForm(int aIndex) : TVsAutoScalingForm(vcl::Application) {
        vcl::TComponentLoader loader(this);
        SetBorderStyle(vcl::bsDialog);
        SetBounds(20 + aIndex * 8, 20 + aIndex * 8, 520, 420);
        for (int i = 0; i < kControls; ++i) {
            vcl::TControl* c;
            // Three columns filled row by row: i = 7 gives col 1, row 2, so a button at x = 10 +
            // 165 = 175, y = 10 + 2 * 38 = 86. ShowPlain repeats this arithmetic, so both layouts
            // must change together.
            int col = i % 3, row = i / 3;
            if (col == 0) {
                auto* l = new vcl::TLabel(this);
                l->SetCaption(L"Label text");
                c = l;
            } else if (col == 1) {
                auto* b = new vcl::TButton(this);
                b->SetCaption(L"&Button");
                c = b;
            } else {
                c = new vcl::TBevel(this);
            }
            // Each control goes to the loader before it gets bounds and a parent, and Finish comes
            // only after the last one.
            loader.Add(c);
            c->SetBounds(10 + col * 165, 10 + row * 38, 150, 30);
            c->SetParent(this);
        }
        loader.Finish();
    }
};

double ShowOurs() {
    double start = Now();
    auto* form = new TBenchForm(0);
    form->Show();
    UpdateWindow(form->Handle());
    // UpdateWindow paints just the window it is given; paints still queued for child windows are
    // dispatched here, so this must stay before the clock is read. Destruction and its messages
    // fall outside the time.
    Pump();
    double t = Now() - start;
    delete form;
    Pump();
    return t;
}

// The same windows as plain Win32: a dialog frame, ten static texts, ten push buttons, ten etched lines.
double ShowPlain() {
    double start = Now();
    // Created without WS_VISIBLE, so the children are all in place before ShowWindow, as in the
    // form's case.
    HWND frame = CreateWindowExW(WS_EX_DLGMODALFRAME, L"#32770", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 520,
                                 420, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < kControls; ++i) {
        int col = i % 3, row = i / 3;
        const wchar_t* cls = col == 1 ? L"BUTTON" : L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE | (col == 2 ? SS_ETCHEDFRAME : col == 1 ? BS_PUSHBUTTON : 0);
        CreateWindowExW(0, cls, col == 2 ? L"" : L"Label text", style, 10 + col * 165, 10 + row * 38, 150, 30, frame,
                        nullptr, nullptr, nullptr);
    }
    ShowWindow(frame, SW_SHOWNORMAL);
    UpdateWindow(frame);
    Pump();
    double t = Now() - start;
    DestroyWindow(frame);
    Pump();
    return t;
}

}  // namespace

int wmain() {
    vcl::InitializeVcl();
    InitializeModuleUnit();
    std::vector<double> ours, plain;
    // The two kinds alternate within a round, so a slow spell on the machine touches both sets of
    // times.
    for (int i = 0; i < kRounds; ++i) {
        ours.push_back(ShowOurs());
        plain.push_back(ShowPlain());
    }
    double o = Median(ours), p = Median(plain);
    std::printf("form with %d controls created and shown: %.2f ms (plain Win32 %.2f ms), ratio %.2f\n", kControls,
                o * 1e3, p * 1e3, o / p);

    std::vector<TBenchForm*> forms;
    for (int i = 0; i < 10; ++i) {
        forms.push_back(new TBenchForm(i));
        forms.back()->Show();
    }
    Pump();
    std::vector<double> scale, moves;
    for (int i = 0; i < kRounds; ++i) {
        double start = Now();
        // Even rounds go to 1.25 and odd ones back to 1.0, so consecutive calls never repeat a
        // scale, and the last round leaves 1.0.
        SetUiScale(i % 2 ? 1.0f : 1.25f);
        scale.push_back(Now() - start);
    }
    // The peer: the same 310 windows moved and resized by plain SetWindowPos calls.
    std::vector<HWND> windows;
    // Handles are gathered after the scaling rounds, so they are the windows that exist now.
    for (TBenchForm* f : forms) {
        windows.push_back(f->Handle());
        for (HWND c = GetWindow(f->Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) windows.push_back(c);
    }
    for (int i = 0; i < kRounds; ++i) {
        double start = Now();
        for (HWND w : windows) {
            RECT r;
            GetWindowRect(w, &r);
            // Growing by one pixel and shrinking again makes every call a real size change, since
            // Windows sends no WM_SIZE for an unchanged size; a width of 150 goes to 151 and back.
            int d = i % 2 ? -1 : 1;
            SetWindowPos(w, nullptr, 0, 0, r.right - r.left + d, r.bottom - r.top + d,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        moves.push_back(Now() - start);
    }
    double s = Median(scale), m = Median(moves);
    std::printf("SetUiScale over 10 live forms: %.2f ms (SetWindowPos of their %zu windows %.2f ms), ratio %.2f\n",
                s * 1e3, windows.size(), m * 1e3, s / m);
    vcl::ReleaseWindows();
    vcl::FinalizeVcl();
    return 0;
}
