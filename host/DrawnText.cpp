/*
 * Redirects a module's DrawTextW and ExtTextOutW imports to two static hooks that let the real
 * function draw first and then note what was drawn. The hooks reach the live recorder through one
 * file-wide pointer, so they work only while it is set. Both end in Record, which files a text
 * under its window and point.
 */
#include "host/DrawnText.h"

#include "platform/rtl/SysUtils.h"

namespace kvhost {
namespace {

// The hooks are plain functions; the plug-in draws on the thread that made the recorder.
TDrawnTextRecorder* recording = nullptr;

std::wstring TextOf(LPCWSTR aText, int aCount) {
    if (!aText) return {};
    return aCount < 0 ? std::wstring(aText) : std::wstring(aText, static_cast<size_t>(aCount));
}

}  // namespace

// The pointer is set last, so a constructor that throws leaves it null and another recorder can
// still be made.
TDrawnTextRecorder::TDrawnTextRecorder(HMODULE aModule) {
    if (recording) throw rtl::Exception(L"Only one drawn-text recorder at a time");
    drawText_ = std::make_unique<TImportPatch>(aModule, "USER32.dll", "DrawTextW",
                                               reinterpret_cast<void*>(&DrawTextHook));
    extTextOut_ = std::make_unique<TImportPatch>(aModule, "GDI32.dll", "ExtTextOutW",
                                                 reinterpret_cast<void*>(&ExtTextOutHook));
    recording = this;
}

TDrawnTextRecorder::~TDrawnTextRecorder() { recording = nullptr; }

// The place kept is the rectangle's corner, so text that the format centres is still filed under
// left, top.
int WINAPI TDrawnTextRecorder::DrawTextHook(HDC aDC, LPCWSTR aText, int aCount, LPRECT aRect, UINT aFormat) {
    auto original = reinterpret_cast<decltype(&DrawTextW)>(recording->drawText_->Original());
    const int result = original(aDC, aText, aCount, aRect, aFormat);
    // A measurement draws nothing.
    if (result && aRect && !(aFormat & DT_CALCRECT)) recording->Record(aDC, {aRect->left, aRect->top}, TextOf(aText, aCount));
    return result;
}

BOOL WINAPI TDrawnTextRecorder::ExtTextOutHook(HDC aDC, int aX, int aY, UINT aOptions, const RECT* aRect,
                                               LPCWSTR aText, UINT aCount, const INT* aDx) {
    auto original = reinterpret_cast<decltype(&ExtTextOutW)>(recording->extTextOut_->Original());
    const BOOL result = original(aDC, aX, aY, aOptions, aRect, aText, aCount, aDx);
    // With ETO_GLYPH_INDEX the string holds glyph indices, not characters, and cannot be read as
    // text.
    if (result && aCount > 0 && !(aOptions & ETO_GLYPH_INDEX))
        recording->Record(aDC, {aX, aY}, TextOf(aText, static_cast<int>(aCount)));
    return result;
}

void TDrawnTextRecorder::Record(HDC aDC, POINT aAt, std::wstring aText) {
    HWND window = WindowFromDC(aDC);
    if (!window || aText.empty()) return;
    // Device units make places comparable: with a viewport origin of 10,5 in MM_TEXT, text at 0,0
    // is kept at 10,5.
    LPtoDP(aDC, &aAt, 1);
    for (TDrawnText& t : texts_)
        if (t.Window == window && t.At.x == aAt.x && t.At.y == aAt.y) {
            t.Text = std::move(aText);
            return;
        }
    texts_.push_back({window, aAt, std::move(aText)});
}

}  // namespace kvhost
