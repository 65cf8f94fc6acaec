#pragma once
// The bevel, the image and the timer.
#include <memory>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Picture.h"

namespace vcl {

enum TBevelShape : uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle : uint8_t { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const noexcept { return shape_; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const noexcept { return style_; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// Shows a picture: at its own size from the top left, centred, or stretched (keeping its proportions
// with Proportional).
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    TPicture& Picture() noexcept { return *picture_; }
    bool Center() const noexcept { return center_; }
    void SetCenter(bool Value);
    bool Stretch() const noexcept { return stretch_; }
    void SetStretch(bool Value);
    bool Proportional() const noexcept { return proportional_; }
    void SetProportional(bool Value);
    // Where the picture is drawn, in client coordinates.
    RECT DestRect();

protected:
    void Paint() override;

private:
    void PictureChanged(rtl::TPersistent* Sender);
    std::unique_ptr<TPicture> picture_;
    bool center_ = false;
    bool stretch_ = false;
    bool proportional_ = false;
};

// Raises OnTimer every Interval milliseconds while enabled, from a hidden window's WM_TIMER on the
// thread that made it. The window goes with the timer, or with the layer's release before unloading.
class TTimer : public TComponent, private IWindowTarget {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool Value);
    UINT Interval() const noexcept { return interval_; }
    void SetInterval(UINT Value);
    TNotifyEvent OnTimer;
    // The hidden window, none while the timer does not run.
    HWND WindowHandle() const noexcept { return window_; }

protected:
    virtual void Timer();

private:
    bool WindowMessage(TMessage& Message) override;
    void UpdateTimer();

    bool enabled_ = true;
    UINT interval_ = 1000;
    HWND window_ = nullptr;
};

}  // namespace vcl
