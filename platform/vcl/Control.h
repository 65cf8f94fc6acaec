#pragma once
// The control: bounds, alignment, fonts, colours, events, its press and its action of every control, and
// the windowless control that its parent paints (TGraphicControl).
//
// Messages: WndProc -> Dispatch -> the class's message map (DispatchMap) -> the parent class's Dispatch
// -> DefaultHandler. A handler that wants the inherited behaviour calls its parent class's Dispatch.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/rtl/Method.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Press.h"

namespace vcl {

using rtl::TNotifyEvent;
class TWinControl;
class TForm;
class TControlActionLink;
using TControlActionLinkClass = TActionLinkClassOf<TControlActionLink>;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : uint16_t {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = uint16_t;

enum TControlStyleFlag : uint32_t {
    csAcceptsControls = 1, csCaptureMouse = 2, csClickEvents = 4, csOpaque = 8, csSetCaption = 16,
    csDoubleClicks = 32, csReplicatable = 64, csNoStdEvents = 128, csParentBackground = 256
};
using TControlStyle = uint32_t;
enum TControlStateFlag : uint32_t { csFocusing = 4, csCreating = 8, csAligning = 16 };
using TControlState = uint32_t;

using TMouseEvent = rtl::TMethod<void(rtl::TPersistent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = rtl::TMethod<void(rtl::TPersistent* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = rtl::TMethod<void(rtl::TPersistent* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = rtl::TMethod<void(rtl::TPersistent* Sender, wchar_t& Key)>;

// The shift state of key data.
TShiftState KeyDataToShiftState(LPARAM KeyData) noexcept;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const noexcept { return parent_; }
    virtual void SetParent(TWinControl* AParent);

    // Runs the message through the control's own handling at once, whether it has a window or not.
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    // Every message arrives here, from Perform and from the window procedure.
    virtual void WndProc(TMessage& Message);

    int Left() const noexcept { return left_; }
    int Top() const noexcept { return top_; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    RECT BoundsRect() const noexcept { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
    void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
    void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
    void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    virtual RECT ClientRect();
    int ClientWidth() { return ClientRect().right; }
    int ClientHeight() { return ClientRect().bottom; }
    virtual void SetClientSize(int AWidth, int AHeight);
    POINT ClientToScreen(POINT P);
    POINT ScreenToClient(POINT P);
    // The top left of the client area in the coordinates of the nearest window (its own for a windowed control).
    virtual POINT ClientOrigin();

    TAlign Align() const noexcept { return align_; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const noexcept { return anchors_; }
    void SetAnchors(TAnchors Value) noexcept { anchors_ = Value; }

    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const noexcept { return enabled_; }
    virtual void SetEnabled(bool Value);
    // Visible with every parent up to the form, and the form's window showing.
    virtual bool Showing() const;

    const std::wstring& Caption() const noexcept { return text_; }
    void SetCaption(const std::wstring& Value) { SetText(Value); }
    const std::wstring& Text() const noexcept { return text_; }
    virtual void SetText(const std::wstring& Value);
    const std::wstring& Hint() const noexcept { return hint_; }
    virtual void SetHint(const std::wstring& Value) { hint_ = Value; }
    bool ShowHint = false;
    bool ParentShowHint = true;

    const TFont& Font() const noexcept { return font_; }
    void SetFont(const TFont& Value);
    bool ParentFont() const noexcept { return parentFont_; }
    void SetParentFont(bool Value);
    TColor Color() const noexcept { return color_; }
    void SetColor(TColor Value);
    bool ParentColor() const noexcept { return parentColor_; }
    void SetParentColor(bool Value);

    TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState ControlState = 0;
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    // Marks the control's area for painting.
    virtual void Invalidate();

    // Scales positions, sizes and the font by M / D (children too, for a windowed control).
    virtual void ChangeScale(int M, int D);

    // OnClick, or the linked action when OnClick is none or the action's own handler.
    virtual void Click();
    virtual void DblClick();

    TBasicAction* Action() const noexcept { return action_.Action(); }
    // Links the control to Value (none unlinks it) and takes the action's caption, hint, enabling,
    // visibility and handler; while the action is loading only where the control has its defaults.
    void SetAction(TBasicAction* Value);

    // The window that shows this control (its own, or the nearest windowed parent's); none without one.
    HWND NearestWindow() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;

protected:
    virtual void Dispatch(TMessage& Message);
    // Messages nobody handled: answers 0 (a windowed control passes them to Windows).
    virtual void DefaultHandler(TMessage& Message);
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TControlActionLink* ActionLink() const noexcept { return action_.Link(); }
    // The class of the link SetAction makes.
    virtual TControlActionLinkClass GetActionLinkClass() const;
    virtual void ActionChange(TBasicAction* Sender, bool CheckDefaults);

    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void Resize();
    // Bounds changed by the parent's alignment or by the window; no realignment of the parent.
    void UpdateBoundsRect(const RECT& R);
    // The parent re-applies alignment and anchors after this control moved or changed its visibility.
    void RequestAlign();

    // The control's press: the platform's mouse press of a control with csClickEvents, and whatever press
    // a derived control keeps (Space on a button).
    TPress& Press() noexcept { return press_; }
    const TPress& Press() const noexcept { return press_; }
    // Visibility as a record of the state, without the notifications (the form's show and hide do those).
    void SetVisibleQuietly(bool Value) noexcept { visible_ = Value; }

private:
    friend class TWinControl;
    void WMMouse(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMParentFontChanged(TMessage& Message);
    void CMParentColorChanged(TMessage& Message);
    void CMHitTest(TMessage& Message);
    void WMCancelMode(TMessage& Message);
    template <typename T>
    void SetOwn(T& Field, bool& FromParent, const T& Value, UINT Changed);
    template <typename T>
    void TakeParents(T& Field, bool FromParent, const T& ParentValue, UINT Changed);

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    bool visible_ = true;
    bool enabled_ = true;
    std::wstring text_;
    std::wstring hint_;
    TFont font_;
    bool parentFont_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = false;
    TActionClient<TControlActionLink> action_;
    TPress press_;
};

// A control's link: caption, hint, enabling, visibility and OnClick; controls with more derive from it.
class TControlActionLink : public TClientActionLink<TControl> {};

// A windowless control with a canvas, painted by its parent in z-order.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    TControlCanvas& Canvas() noexcept { return canvas_; }

protected:
    void Dispatch(TMessage& Message) override;
    virtual void Paint() {}

private:
    void WMPaint(TMessage& Message);
    TControlCanvas canvas_;
};

// Exceptions that reach a window procedure: the application's handler, else the crash reporter.
void HandleWindowException(rtl::TPersistent* Sender) noexcept;

}  // namespace vcl
