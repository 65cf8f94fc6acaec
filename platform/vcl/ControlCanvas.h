#pragma once
// The canvas of a control. It has a device context only for one use: the paint context while the control
// paints (TPaintScope), or the one memory context that all measuring shares while the control measures
// (TMeasureScope). Outside both it refuses to draw, so no canvas holds a window's context past the paint
// that took it, and nothing is drawn on the screen for a control without a window.
#include <windows.h>

#include "platform/vcl/Graphics.h"

namespace vcl {

class TControlCanvas : public TCanvas {
public:
    TControlCanvas() = default;

    // The canvas draws on the paint context DC while the scope lives.
    class TPaintScope {
    public:
        TPaintScope(TControlCanvas& Canvas, HDC DC);
        ~TPaintScope();
        TPaintScope(const TPaintScope&) = delete;
        TPaintScope& operator=(const TPaintScope&) = delete;

    private:
        TControlCanvas& canvas_;
        HDC previous_;
    };

    // The canvas measures (and may draw, unseen) on the shared measuring context (SharedMeasureDC) while the
    // scope lives;
    // the context is left as the scope found it, and the canvas's objects go with the scope.
    class TMeasureScope {
    public:
        explicit TMeasureScope(TControlCanvas& Canvas);
        ~TMeasureScope();
        TMeasureScope(const TMeasureScope&) = delete;
        TMeasureScope& operator=(const TMeasureScope&) = delete;

    private:
        TControlCanvas& canvas_;
        HDC previous_;
        HDC dc_;
        int saved_;
    };
};

}  // namespace vcl
