#pragma once
// A control's press, by the mouse or by a key (Space): one at a time, from its start to its release or
// its cancelling. A release may count as a click (the control says when); a cancelled press (the capture
// or the focus went, another key came) never does. The platform's click on a mouse release, the push
// button, the picture button and the link button all keep their presses here.
#include <cstdint>

namespace vcl {

class TPress {
public:
    enum TKind : uint8_t { pkNone, pkMouse, pkKey };

    TKind Kind() const noexcept { return kind_; }
    bool Active() const noexcept { return kind_ != pkNone; }
    bool ByMouse() const noexcept { return kind_ == pkMouse; }
    bool ByKey() const noexcept { return kind_ == pkKey; }
    // While the mouse presses: the pointer is over what the press began on.
    bool Inside() const noexcept { return inside_; }
    // True when the value changed.
    bool SetInside(bool Value) noexcept {
        if (Value == inside_) return false;
        inside_ = Value;
        return true;
    }

    // Starts a press of that kind; false while one runs already.
    bool Begin(TKind Kind) noexcept {
        if (kind_ != pkNone || Kind == pkNone) return false;
        kind_ = Kind;
        inside_ = true;
        return true;
    }
    // Ends the press of that kind; false when none of that kind runs.
    bool Release(TKind Kind) noexcept {
        if (kind_ != Kind || Kind == pkNone) return false;
        End();
        return true;
    }
    // Ends whatever press runs, without a click; false when none ran.
    bool Cancel() noexcept {
        if (kind_ == pkNone) return false;
        End();
        return true;
    }

private:
    void End() noexcept {
        kind_ = pkNone;
        inside_ = false;
    }

    TKind kind_ = pkNone;
    bool inside_ = false;
};

}  // namespace vcl
