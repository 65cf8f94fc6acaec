#pragma once
// The label (windowless text) and the push button.
#include <string>

#include "platform/vcl/Controls.h"

namespace vcl {

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);

    TAlignment Alignment() const noexcept { return alignment_; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const noexcept { return layout_; }
    void SetLayout(TTextLayout Value);
    bool AutoSize() const noexcept { return autoSize_; }
    void SetAutoSize(bool Value);
    bool WordWrap() const noexcept { return wordWrap_; }
    void SetWordWrap(bool Value);
    bool Transparent() const noexcept { return !(ControlStyle & csOpaque); }
    void SetTransparent(bool Value);
    bool ShowAccelChar() const noexcept { return showAccelChar_; }
    void SetShowAccelChar(bool Value);
    // The control a hot key of the label gives the focus to.
    TWinControl* FocusControl = nullptr;

    // The DrawText flags the label paints with.
    UINT TextFlags() const noexcept;

protected:
    void Dispatch(TMessage& Message) override;
    // A caption or font given while loading is measured once the loading is over.
    void Loaded() override;
    void Paint() override;
    virtual void AdjustBounds();

private:
    void CMTextChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMDialogChar(TMessage& Message);

    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
};

using TLabel = TCustomLabel;

// The accelerator of a caption: the character after a single "&", 0 when there is none.
wchar_t AcceleratorOf(const std::wstring& Caption) noexcept;
// Whether the typed character (a CM_DIALOGCHAR's WParam) is the caption's accelerator, case ignored.
bool IsAccel(WPARAM Typed, const std::wstring& Caption) noexcept;

// A push button: clicks by mouse, Space, its accelerator, Enter while it is the active button (focused,
// or the default one while no other button has the focus) and Escape when it is the cancel button; a
// click sets the form's modal result.
class TButton : public TCustomControl {
public:
    explicit TButton(TComponent* AOwner);

    bool Default() const noexcept { return default_; }
    void SetDefault(bool Value);
    bool Cancel = false;
    int ModalResult = 0;
    bool Active() const noexcept { return active_; }

    void Click() override;

protected:
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;

private:
    void CMDialogKey(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    void CMFocusChanged(TMessage& Message);
    void WMFocus(TMessage& Message);

    bool default_ = false;
    bool active_ = false;
};

}  // namespace vcl
