// Repainting a form of 20 glyph buttons, with every face cached (warm) and with the cache emptied before
// each repaint (cold), each timed against a form of 20 plain Win32 push buttons repainted in this process.
// Themed faces where the visual styles are in use, classic ones otherwise; both are measured.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "localisation/controls/RQButton.h"
#include "localisation/drawing/uRQUxTheme.h"
#include "platform/vcl/Forms.h"

namespace {

constexpr int kButtons = 20;
constexpr int kRounds = 41;

// A 16 x 16 glyph with a soft edge, so the faded and grey images have real alpha to work on.
void MakeGlyph(vcl::TBitmap& aGlyph) {
    aGlyph.SetPixelFormat(vcl::pf32bit);
    aGlyph.SetAlphaFormat(vcl::afDefined);
    aGlyph.SetSize(16, 16);
    for (int y = 0; y < 16; ++y) {
        auto* p = static_cast<BYTE*>(aGlyph.ScanLine(y));
        for (int x = 0; x < 16; ++x, p += 4) {
            p[0] = static_cast<BYTE>(x * 16);
            p[1] = static_cast<BYTE>(y * 16);
            p[2] = 200;
            p[3] = static_cast<BYTE>(std::min(255, 64 + (x + y) * 8));
        }
    }
}

void Repaint(HWND aForm) { RedrawWindow(aForm, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW); }

struct TTimes {
    double warm, cold;
};

TTimes TimeOurs() {
    auto* form = new vcl::TForm(vcl::Application);
    form->SetBorderStyle(vcl::bsDialog);
    form->SetBounds(20, 20, 420, 300);
    vcl::TBitmap glyph;
    MakeGlyph(glyph);
    std::vector<TRQButton*> buttons;
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new TRQButton(form);
        b->SetBounds(10 + (i % 4) * 100, 10 + (i / 4) * 50, 92, 40);
        b->SetCaption(L"Button " + std::to_wstring(i + 1));
        b->SetLayout(blGlyphLeft);
        b->SetGlyph(&glyph);
        b->SetEnabled(i % 5 != 4);
        b->SetParent(form);
        buttons.push_back(b);
    }
    form->Show();
    Pump();
    HWND wnd = form->Handle();
    std::vector<double> warm, cold;
    for (int i = 0; i < kRounds; ++i) {
        double start = Now();
        Repaint(wnd);
        warm.push_back(Now() - start);
        // Emptied and repainted at once: every face is rendered within the timed repaint.
        start = Now();
        for (TRQButton* b : buttons) b->ClearAllPictures();
        Repaint(wnd);
        cold.push_back(Now() - start);
    }
    delete form;
    Pump();
    return {Median(warm), Median(cold)};
}

double TimePlain() {
    HWND frame = CreateWindowExW(WS_EX_DLGMODALFRAME, L"#32770", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                 20, 20, 420, 300, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < kButtons; ++i)
        CreateWindowExW(0, L"BUTTON", (L"Button " + std::to_wstring(i + 1)).c_str(),
                        WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | (i % 5 == 4 ? WS_DISABLED : 0), 10 + (i % 4) * 100,
                        10 + (i / 4) * 50, 92, 40, frame, nullptr, nullptr, nullptr);
    Pump();
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        double start = Now();
        Repaint(frame);
        times.push_back(Now() - start);
    }
    DestroyWindow(frame);
    Pump();
    return Median(times);
}

void Report(const char* aFaces) {
    const TTimes ours = TimeOurs();
    const double plain = TimePlain();
    std::printf("%s faces, form of %d glyph buttons repainted: warm %.3f ms (%.3f ms a button), cold %.3f ms; "
                "%d plain push buttons %.3f ms; ratio warm %.2f, cold %.2f\n",
                aFaces, kButtons, ours.warm * 1e3, ours.warm * 1e3 / kButtons, ours.cold * 1e3, kButtons,
                plain * 1e3, ours.warm / plain, ours.cold / plain);
}

}  // namespace

int wmain() {
    vcl::InitializeVcl();
    const int result = RunBench([] {
        Report("classic");
        uRQUxTheme::InitializeThemeUnit();
        if (uRQUxTheme::ThemesInUse()) Report("themed");
        uRQUxTheme::FinalizeThemeUnit();
    });
    vcl::ReleaseWindows();
    vcl::FinalizeVcl();
    return result;
}
