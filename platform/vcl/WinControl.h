#pragma once
// The windowed control over a real Win32 window (focus, keyboard, mouse routing to its windowless children,
// painting, alignment, tab order), and the windowed control with a canvas of its own (TCustomControl).
// Lifetime: a windowed control's window is destroyed while the whole object still exists (see
// BeforeDestruction), so every override sees WM_DESTROY; after WM_NCDESTROY the object forgets the handle.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/vcl/Control.h"

namespace vcl {

struct TCreateParams {
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    UINT WindowClassStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The window, created on first use (the parent's first).
    HWND Handle();
    bool HandleAllocated() const noexcept { return handle_ != nullptr; }
    // Destroys the window and makes a new one at once when it had one; the state lives in the object.
    void RecreateWnd();

    int ControlCount() const noexcept { return static_cast<int>(controls_.size()); }
    TControl* Controls(int Index) const;
    // The topmost visible child at P (client coordinates); with AllowDisabled also a disabled one.
    TControl* ControlAtPos(POINT P, bool AllowDisabled, bool AllowWinControls = false) const;

    bool TabStop() const noexcept { return tabStop_; }
    void SetTabStop(bool Value) noexcept { tabStop_ = Value; }
    int TabOrder() const noexcept;
    void SetTabOrder(int Value);
    // The windowed descendants in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& List) const;
    // The next (or previous) control after CurControl that can take the focus, wrapping around.
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    virtual bool CanFocus() const;
    bool Focused() const noexcept;
    virtual void SetFocus();
    void SetEnabled(bool Value) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    RECT ClientRect() override;
    void SetClientSize(int AWidth, int AHeight) override;
    POINT ClientOrigin() override;
    void Invalidate() override;
    void ChangeScale(int M, int D) override;

    // Runs Message on every child control in z-order until one answers non-zero.
    void Broadcast(TMessage& Message);
    // Re-applies alignment and anchors of the children.
    void Realign();
    void DisableAlign() noexcept { ++alignLevel_; }
    // The hold of one DisableAlign ends without realigning (a scope's end on either path: the caller
    // realigns after a scope that ended normally).
    void ResumeAlign() noexcept {
        if (alignLevel_ > 0) --alignLevel_;
    }

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void BeforeDestruction() noexcept override;
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void DestroyWnd() noexcept;
    void DestroyHandle() noexcept;
    // DeferredWork runs later, from the window's queue, once what was posted before is handled: for work
    // that must wait until the handlers running now have returned. The request is the object's own, so the
    // message that carries it carries nothing; without a window nothing is asked.
    void RequestDeferred();
    virtual void DeferredWork() {}
    // Lays out the aligned children within Rect (the client area, shrunk by overrides for borders).
    virtual void AlignControls(TControl* AControl, RECT& Rect);
    // Paints the window's own face; PaintControls then paints the windowless children over it.
    virtual void PaintWindow(HDC DC);
    void PaintControls(HDC DC, TControl* First);
    void PaintHandler(TMessage& Message);

    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(wchar_t& Key);
    virtual void DoEnter();
    virtual void DoExit();
    enum TKeyKind { kkDown, kkUp, kkPress };
    // The form's preview first, then this control's handler; true when one of them took the key (also when
    // a handler freed this control: the caller then uses nothing of it).
    bool DoKey(TMessage& Message, TKeyKind Kind);

    void WMPaint(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    void WMKeyDown(TMessage& Message);
    void WMKeyUp(TMessage& Message);
    void WMChar(TMessage& Message);
    void WMSysChar(TMessage& Message);
    void WMMouseRouted(TMessage& Message);
    void WMMouseLeave(TMessage& Message);
    void WMSetCursor(TMessage& Message);
    void WMCtlColor(TMessage& Message);
    void WMCaptureChanged(TMessage& Message);
    void CMDialogKey(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    void CMFocusChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMVisibleChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMSysColorChange(TMessage& Message);
    void CMDeferred(TMessage& Message);

private:
    friend class TControl;
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void CreateHandle();
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl) noexcept;
    void AnchorChildren(int OldWidth, int OldHeight);
    // Sends Msg to every child, then repaints.
    void NotifyChildren(UINT Msg);
    void UpdateShowing();

    HWND handle_ = nullptr;
    std::vector<TControl*> controls_;  // z-order, bottom first
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    int alignLevel_ = 0;
    bool mouseTracking_ = false;
    bool deferred_ = false;
};

// A windowed control with its own canvas and painting step.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    TControlCanvas& Canvas() noexcept { return canvas_; }

protected:
    void PaintWindow(HDC DC) override;
    virtual void Paint() {}

private:
    TControlCanvas canvas_;
};

}  // namespace vcl
