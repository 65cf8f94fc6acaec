#pragma once
// The base of the library's buttons that paint themselves from pictures: one cached picture per
// combination of six state flags, asked for through OnNeedPicture only while it is empty, and the
// behaviour of a button (mouse, Space and Enter, hover, radio groups, default and cancel roles).
#include <windows.h>

#include <array>
#include <memory>

#include "platform/rtl/Method.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Picture.h"

// The handler fills aPicture, the picture of the state the six flags give.
using TOnNeedPicture = rtl::TMethod<void(rtl::TPersistent* aSender, vcl::TPicture* aPicture, bool aDown, bool aPressed,
                                         bool aHovered, bool aFocused, bool aActive, bool aEnabled)>;
// Raised after the group rules have set the new Down value; the value the handler leaves is kept.
using TOnDownChanging = rtl::TMethod<void(rtl::TPersistent* aSender, bool& aDown)>;

// The six state flags, in the order of the picture index (aDown is the highest bit).
struct TRQPictureState {
    bool aDown = false;
    bool aPressed = false;
    bool aHovered = false;
    bool aFocused = false;
    bool aActive = false;
    bool aEnabled = true;
    int Index() const noexcept {
        return aDown * 32 + aPressed * 16 + aHovered * 8 + aFocused * 4 + aActive * 2 + aEnabled;
    }
};

class TRQPictureButton : public vcl::TCustomControl {
public:
    explicit TRQPictureButton(vcl::TComponent* AOwner);
    ~TRQPictureButton() override;

    // Empties every state's picture; the next paint asks for the current one again.
    void ClearAllPictures();
    // Fills the current picture through OnNeedPicture when it is empty.
    virtual void NeedPicture();
    void Click() override;

    vcl::TPicture* Pictures(bool aDown, bool aPressed, bool aHover, bool aFocus, bool aActive, bool aEnable) const;
    // Copies aValue into that state's picture.
    void SetPictures(bool aDown, bool aPressed, bool aHover, bool aFocus, bool aActive, bool aEnable,
                     const vcl::TPicture* aValue);
    // The picture of the current state.
    vcl::TPicture* Picture() const noexcept { return FPicture; }

    bool AllowAllUp() const noexcept { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    bool AllowUp() const noexcept { return theAllowUp; }
    void SetAllowUp(bool Value) noexcept { theAllowUp = Value; }
    bool AutoSize() const noexcept { return theAutoSize; }
    void SetAutoSize(bool Value);
    bool Cancel() const noexcept { return fCancel; }
    void SetCancel(bool Value) noexcept { fCancel = Value; }
    bool Center() const noexcept { return FCenter; }
    void SetCenter(bool Value);
    bool Default() const noexcept { return fDefault; }
    void SetDefault(bool Value);
    bool Down() const noexcept { return FDown; }
    void SetDown(bool Value);
    int GroupIndex() const noexcept { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool Hovered() const noexcept { return FMouseIn; }
    void SetHovered(bool Value);
    bool Proportional() const noexcept { return FProportional; }
    void SetProportional(bool Value);
    bool Stretch() const noexcept { return FStretch; }
    void SetStretch(bool Value);
    bool UseWindowRegion() const noexcept { return theUseWindowRegion; }
    void SetUseWindowRegion(bool Value);
    // The dialog's active button: Enter clicks it.
    bool Active() const noexcept { return fActive; }

    vcl::TMouseMoveEvent OnMouseHover;
    // Hides the control's own: raised on the window's leave notification while the pointer was inside.
    rtl::TNotifyEvent OnMouseLeave;
    TOnNeedPicture OnNeedPicture;
    TOnDownChanging OnDownChanging;

protected:
    void Dispatch(vcl::TMessage& Message) override;
    void Loaded() override;
    void CreateWnd() override;
    void Paint() override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, vcl::TShiftState Shift) override;
    void KeyUp(WORD& Key, vcl::TShiftState Shift) override;

    virtual void DoDownChanging(bool& aDown);
    virtual TRQPictureState GetPictureState();
    // The window region for a state; none leaves the window unclipped. The window owns what it gets.
    virtual HRGN GetPictureRegion(const TRQPictureState& aState);
    virtual void AdjustSize();
    // Where the current picture is drawn.
    RECT GetPictureRect();
    // False while a click must not count: before the window exists, and while the left button or
    // Space holds the button pressed (the press ends in a click of its own).
    bool CanClickNow() const noexcept { return theCanClick && !Press().Active(); }
    // Reselects the current picture and invalidates the window without erasing it.
    void Refresh();

private:
    void UpdatePicture();
    void PictureChanged(rtl::TPersistent* Sender);
    // The group's first down button in the owner's list, aExcept left out.
    TRQPictureButton* FindDownButton(const TRQPictureButton* aExcept = nullptr);
    // The group rule behind every change of Down outside loading.
    void ChangeDown(bool aValue);
    // Enter's and Space's toggle once the key is taken.
    void KeyToggle(bool aEnter);
    // A press that lost its capture or the focus ends without a click.
    void CancelPress();
    bool PointInside(int X, int Y) const noexcept { return X >= 0 && X < Width() && Y >= 0 && Y < Height(); }
    void TrackLeave(DWORD aFlags);

    void CMEnabledChanged(vcl::TMessage& Message);
    void CMDialogChar(vcl::TMessage& Message);
    void CMDialogKey(vcl::TMessage& Message);
    void CMFocusChanged(vcl::TMessage& Message);
    // Focus gained and a new size: the platform's handling, then the picture of the new state.
    void InheritedThenRefresh(vcl::TMessage& Message);
    void WMKillFocus(vcl::TMessage& Message);
    void WMMouseLeave(vcl::TMessage& Message);
    void WMEraseBkgnd(vcl::TMessage& Message);
    void WMCaptureChanged(vcl::TMessage& Message);

    bool FPictureLocked = false;
    vcl::TPicture* FPicture = nullptr;
    std::array<std::unique_ptr<vcl::TPicture>, 64> FPictures;
    bool fActive = false;
    bool fDefault = false;
    bool fCancel = false;
    bool FAllowAllUp = false;
    bool theAllowUp = true;
    int FGroupIndex = 0;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FDown = false;
    // The press by the left button or Space is the platform's press state (Press()).
    bool FMouseIn = false;
    bool FMouseTracking = false;
    bool theCanClick = false;
    HRGN theCurrentRegion = nullptr;
    bool theUseWindowRegion = false;
    bool theAutoSize = false;
};
