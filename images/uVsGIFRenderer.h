#pragma once
// The animation renderer as the picture drives it: drawing into a rectangle of a canvas, and the
// animation started and stopped.
#include <windows.h>

#include "platform/vcl/Graphics.h"

class TVsGIFImage;

class TVsGIFCustomRenderer {
public:
    explicit TVsGIFCustomRenderer(TVsGIFImage* AImage) noexcept : FImage(AImage) {}
    virtual ~TVsGIFCustomRenderer() = default;
    TVsGIFCustomRenderer(const TVsGIFCustomRenderer&) = delete;
    TVsGIFCustomRenderer& operator=(const TVsGIFCustomRenderer&) = delete;

    virtual void Draw(vcl::TCanvas& ACanvas, const RECT& Rect) = 0;
    virtual void StartAnimation() { FAnimating = true; }
    virtual void StopAnimation() { FAnimating = false; }
    bool Animating() const noexcept { return FAnimating; }

protected:
    TVsGIFImage* FImage;
    bool FAnimating = false;
};
