#include "images/uVsImageMask.h"

#include "images/uVsImageLimits.h"

TVsMaskBits::TVsMaskBits(uint32_t Width, uint32_t Height, TVsRaise RaiseOutOfMemory)
    : fWidth(Width), fHeight(Height), fStride(size_t((uint64_t(Width) + 15) / 16 * 2)), fRaise(RaiseOutOfMemory) {
    const TVsSize bytes = TVsSize(fStride) * Height;
    if (!VsPictureFits(TVsSize(Width) * Height, bytes)) fRaise();
    VsAllocate([&] { fBits.assign(size_t(bytes.Value()), 0); }, fRaise);
}

rtl::UniqueBitmap TVsMaskBits::CreateBitmap() const {
    rtl::UniqueBitmap bitmap(::CreateBitmap(int(fWidth), int(fHeight), 1, 1, fBits.data()));
    if (!bitmap) fRaise();
    return bitmap;
}

TVsMaskedDrawing::TVsMaskedDrawing(HDC Target, const RECT& Visible, TVsRaise RaiseOutOfMemory)
    : fTarget(Target), fVisible(Visible), fRaise(RaiseOutOfMemory) {
    const int w = Visible.right - Visible.left, h = Visible.bottom - Visible.top;
    if (!VsBitmap32Fits(uint32_t(w), uint32_t(h))) fRaise();
    fBitmap.Reset(CreateCompatibleBitmap(Target, w, h));
    fDc.Reset(CreateCompatibleDC(Target));
    fMaskDc.Reset(CreateCompatibleDC(Target));
    if (!fBitmap || !fDc || !fMaskDc) fRaise();
    fSelect.emplace(fDc.Get(), fBitmap.Get());
    // The working bitmap takes the target's coordinates.
    SetWindowOrgEx(fDc.Get(), Visible.left, Visible.top, nullptr);
    SetStretchBltMode(fDc.Get(), COLORONCOLOR);
    // A mask's clear bits (opaque pixels) come out black, its set bits (keyed ones) white.
    SetTextColor(fDc.Get(), RGB(0, 0, 0));
    SetBkColor(fDc.Get(), RGB(255, 255, 255));
    BitBlt(fDc.Get(), Visible.left, Visible.top, w, h, Target, Visible.left, Visible.top, SRCCOPY);
}

void TVsMaskedDrawing::Draw(const RECT& To, const RECT& From, HBITMAP Mask, POINT MaskAt, const TSource& Source) {
    // target ^ source, then black where the source is opaque, then ^ source again: the source's
    // colour where it is opaque, the target's where it is keyed.
    const rtl::ScopedSelect mask(fMaskDc.Get(), Mask);
    Source(fDc.Get(), To, From, SRCINVERT);
    StretchBlt(fDc.Get(), To.left, To.top, To.right - To.left, To.bottom - To.top, fMaskDc.Get(), MaskAt.x, MaskAt.y,
               From.right - From.left, From.bottom - From.top, SRCAND);
    Source(fDc.Get(), To, From, SRCINVERT);
}

void TVsMaskedDrawing::Finish() {
    BitBlt(fTarget, fVisible.left, fVisible.top, fVisible.right - fVisible.left, fVisible.bottom - fVisible.top,
           fDc.Get(), fVisible.left, fVisible.top, SRCCOPY);
}
