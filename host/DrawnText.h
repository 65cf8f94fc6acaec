#pragma once
// The texts a module draws into windows, kept as a screen reader's off-screen model keeps them: for as
// long as the recorder lives the module's text-drawing imports lead through it. Each text is kept by
// the window and the point it was drawn at; a later text at the same place replaces the earlier one.
// Texts drawn into memory (not into a window) are not seen.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ImportPatch.h"

namespace kvhost {

struct TDrawnText {
    HWND Window = nullptr;
    POINT At{};  // in the window's client area
    std::wstring Text;
};

class TDrawnTextRecorder {
public:
    // One recorder at a time; raises when the module draws no text of its own.
    explicit TDrawnTextRecorder(HMODULE aModule);
    ~TDrawnTextRecorder();
    TDrawnTextRecorder(const TDrawnTextRecorder&) = delete;
    TDrawnTextRecorder& operator=(const TDrawnTextRecorder&) = delete;

    // In the order they were first drawn at their place.
    const std::vector<TDrawnText>& Texts() const noexcept { return texts_; }

private:
    static int WINAPI DrawTextHook(HDC aDC, LPCWSTR aText, int aCount, LPRECT aRect, UINT aFormat);
    static BOOL WINAPI ExtTextOutHook(HDC aDC, int aX, int aY, UINT aOptions, const RECT* aRect, LPCWSTR aText,
                                      UINT aCount, const INT* aDx);
    void Record(HDC aDC, POINT aAt, std::wstring aText);

    std::unique_ptr<TImportPatch> drawText_;
    std::unique_ptr<TImportPatch> extTextOut_;
    std::vector<TDrawnText> texts_;
};

}  // namespace kvhost
