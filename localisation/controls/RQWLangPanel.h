#pragma once
// The language-bound panel: ties the language-aware controls of one form to a language manager. It holds
// the form's edit state and tells the controls when it changes, hands every key press on the form to them
// as a possible hot key, collects their hot-key lines into one key text, and passes the manager's language
// updates on to its handler.
#include <windows.h>

#include <cstdint>
#include <string>

#include "localisation/language/RQWLangManager.h"
#include "platform/rtl/Method.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
using TPanelBorderStyle = vcl::TFormBorderStyle;  // bsNone or bsSingle
using TOnKeyTextChange = rtl::TMethod<void(rtl::TPersistent* Sender, std::wstring Text)>;

class TRQWCustomLangPanel : public vcl::TCustomControl, public IRQWLangBoundPanel {
public:
    explicit TRQWCustomLangPanel(vcl::TComponent* AOwner);
    // Gives the form back its key-down handler when this panel installed the hook.
    ~TRQWCustomLangPanel() override;

    // A design-time label: reads empty, writing does nothing.
    std::wstring About() const { return {}; }
    void SetAbout(const std::wstring&) {}

    TRQWLangManager* RQWMain() const noexcept { return fRQWMain; }
    // Stores the manager, which assigns its own profile to itself (one profile notification).
    void SetRQWMain(TRQWLangManager* Value);
    TRQWState State() const noexcept { return fState; }
    // Tells every language-aware component of the owner, then rebuilds the key text, then OnStateChange.
    void SetState(TRQWState Value);
    bool StateChanging() const noexcept { return fStateChanging; }

    TBevelCut BevelInner() const noexcept { return FBevelInner; }
    void SetBevelInner(TBevelCut Value) { SetInset(FBevelInner, Value); }
    TBevelCut BevelOuter() const noexcept { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value) { SetInset(FBevelOuter, Value); }
    int BevelWidth() const noexcept { return FBevelWidth; }
    void SetBevelWidth(int Value) { SetInset(FBevelWidth, Value); }
    int BorderWidth() const noexcept { return FBorderWidth; }
    void SetBorderWidth(int Value) { SetInset(FBorderWidth, Value); }
    TPanelBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
    void SetBorderStyle(TPanelBorderStyle Value);
    bool FullRepaint() const noexcept { return FFullRepaint; }
    void SetFullRepaint(bool Value) noexcept { FFullRepaint = Value; }
    bool Locked() const noexcept { return FLocked; }
    void SetLocked(bool Value) noexcept { FLocked = Value; }
    bool Ctl3D() const noexcept { return theCtl3D; }
    void SetCtl3D(bool Value);
    bool DoubleBuffered = false;

    rtl::TNotifyEvent OnStateChange;
    rtl::TNotifyEvent OnControlChange;
    rtl::TNotifyEvent OnUpdateLanguage;
    TOnKeyTextChange OnKeyTextChange;
    // The panel's own: after every change of the window's position or size, outside loading.
    rtl::TNotifyEvent OnResize;

    // OnUpdateLanguage, unless the panel is loading.
    virtual void UpdateLanguage();
    // Asks every language-aware component of the form for its hot-key line; the joined text goes to
    // KeyTextChange, also when it is empty.
    virtual void RebuildKeyText();
    // RebuildKeyText later, from the panel's queue, unless a state is being broadcast then.
    void RequestKeyTextRebuild();

protected:
    // Hooks the owner form's key-down event (once per form) and checks that a manager is set.
    void Loaded() override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
    void Dispatch(vcl::TMessage& Message) override;
    void AlignControls(vcl::TControl* AControl, RECT& Rect) override;
    void CreateParams(vcl::TCreateParams& Params) override;
    void Paint() override;
    void DeferredWork() override;

    // The form's key-down handler while hooked: every enabled and visible language-aware component of
    // the owner is offered the key, then the form's previous handler runs.
    virtual void FormKeyDown(rtl::TPersistent* Sender, WORD& Key, vcl::TShiftState Shift);
    virtual void DoStateChange();
    virtual void KeyTextChange(const std::wstring& Text);

private:
    void CMCtl3DChanged(vcl::TMessage& Message);
    void CMIsToolControl(vcl::TMessage& Message);
    void WMWindowPosChanged(vcl::TMessage& Message);
    void WMEraseBkgnd(vcl::TMessage& Message);
    void WMPrintClient(vcl::TMessage& Message);
    void WMRQWControlChanged(vcl::TMessage& Message);
    void WMRQWActiveControlChanged(vcl::TMessage& Message);
    void WMRQWUpdateLanguage(vcl::TMessage& Message);
    // Border width plus the width of each bevel that is drawn.
    int Inset() const noexcept;
    // Stored without comparing; the children are aligned again and the panel repainted.
    template <typename T>
    void SetInset(T& aField, T aValue) {
        aField = aValue;
        Realign();
        Invalidate();
    }
    vcl::TKeyEvent KeyHook() noexcept;

    TRQWLangManager* fRQWMain = nullptr;
    vcl::TKeyEvent fOldKeyEvent;
    // The form whose key-down event this panel hooked; none when another panel's hook was in place.
    vcl::TForm* theHookedForm = nullptr;
    bool fStateChanging = false;
    bool theRebuildRequested = false;
    TRQWState fState = sBrowse;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TPanelBorderStyle FBorderStyle = vcl::bsNone;
    bool FFullRepaint = true;
    bool FLocked = false;
    bool theCtl3D = true;
};

// The panel as forms place it.
class TRQWLangPanel : public TRQWCustomLangPanel {
public:
    using TRQWCustomLangPanel::TRQWCustomLangPanel;
};
