#pragma once
// How a picture's running operations stay on live memory whatever its handlers do.
//
// The one rule: an operation that calls a handler (progress, change, warning, or the change event of
// a bitmap it is given) checks after every call whether the picture still exists and whether what the
// operation may hold was freed or replaced meanwhile: frames, their indices, colour maps, extensions
// or the frame list's order, and for operations that draw also the bitmaps, masks, palettes, the
// renderer and the composed screen. When it was, the operation ends at once, touching nothing of the
// picture again: the handler call raises EVsGIFOperationEnded, which goes up to where the operation
// began (its outermost start, if one operation runs another) and ends there. The operation then
// answers as one that did nothing more (GetBitmap32 false, a load or save stopped where it was, a
// draw drawn as far as it got); an exception the handler raised itself goes on to the caller.
// Everything is kept in a block of its own, which outlives the picture while anyone holds it.
#include <cstdint>
#include <exception>
#include <memory>
#include <new>

#include "images/gif/uVsGIFTypes.h"

struct TVsGIFLiveness {
    bool Alive = true;
    // Counts every change of what the frames show: indices, bounds, colours, transparency, disposal,
    // the frames and their order. The composition continues from its last frame only over the same count.
    uint32_t Edits = 0;
    // Counts frees and replacements of the decoded data (frames, indices, colour maps, extensions, the
    // frame list's order), and of what is built from it for drawing.
    uint32_t Freed = 0;
    uint32_t CachesFreed = 0;
    // Handlers running now, and how many were running when the innermost operation began (-1: none
    // runs); whether that operation holds what is built for drawing.
    int HandlerDepth = 0;
    int OperationDepth = -1;
    bool OperationHoldsCaches = false;
};
using TVsGIFLife = std::shared_ptr<TVsGIFLiveness>;

// Raised by a handler call whose operation has to end; caught where the operation began.
struct EVsGIFOperationEnded {
    // What the handler raised itself, if anything.
    std::exception_ptr Pending;
};

// Runs Body as an operation of the picture whose life is given (none: a frame or map of no picture,
// which calls no handler). False when a handler ended it. The allocator's failure inside becomes the
// GIF units' out-of-memory answer.
template <class F>
bool GIFOperation(const TVsGIFLife& Life, bool HoldsCaches, F&& Body) {
    const TVsGIFLife life = Life;
    const int outerDepth = life ? life->OperationDepth : -1;
    const bool outerHolds = life && life->OperationHoldsCaches;
    if (life) {
        life->OperationDepth = life->HandlerDepth;
        life->OperationHoldsCaches = HoldsCaches || (outerDepth == life->HandlerDepth && outerHolds);
    }
    struct Restore {
        const TVsGIFLife& life;
        int depth;
        bool holds;
        ~Restore() {
            if (life) {
                life->OperationDepth = depth;
                life->OperationHoldsCaches = holds;
            }
        }
    } restore{life, outerDepth, outerHolds};
    try {
        Body();
        return true;
    } catch (EVsGIFOperationEnded&) {
        // An operation run by another ends that one too: it is still on the stack.
        if (life && outerDepth == life->HandlerDepth) throw;
        return false;
    } catch (const std::bad_alloc&) {
        RaiseGIFOutOfMemory();
    }
}

// Calls a handler of the picture: when the innermost running operation called it itself and the
// handler freed the picture or what the operation holds, the operation ends (EVsGIFOperationEnded).
template <class F>
void GIFCallOut(const TVsGIFLife& Life, F&& Handler) {
    if (!Life) {
        Handler();
        return;
    }
    const TVsGIFLife life = Life;
    const uint32_t freed = life->Freed, cachesFreed = life->CachesFreed;
    const bool byOperation = life->OperationDepth == life->HandlerDepth;
    std::exception_ptr pending;
    ++life->HandlerDepth;
    try {
        Handler();
    } catch (...) {
        pending = std::current_exception();
    }
    --life->HandlerDepth;
    const bool gone = !life->Alive || life->Freed != freed ||
                      (life->OperationHoldsCaches && life->CachesFreed != cachesFreed);
    if (byOperation && gone) throw EVsGIFOperationEnded{pending};
    if (pending) std::rethrow_exception(pending);
}

// A flag set for a scope, cleared at its end unless the picture is gone by then.
class TVsGIFFlagScope {
public:
    TVsGIFFlagScope(const TVsGIFLife& Life, bool& Flag) noexcept : FLife(Life), FFlag(Flag) { FFlag = true; }
    ~TVsGIFFlagScope() {
        if (!FLife || FLife->Alive) FFlag = false;
    }
    TVsGIFFlagScope(const TVsGIFFlagScope&) = delete;
    TVsGIFFlagScope& operator=(const TVsGIFFlagScope&) = delete;

private:
    TVsGIFLife FLife;
    bool& FFlag;
};
