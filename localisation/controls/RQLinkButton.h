#pragma once
// One line of underlined text that opens a web, mail or file link through the shell when clicked, or
// behaves as plain clickable text.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"

enum TRQLinkType : uint8_t { ltHTML, ltEMAIL, ltFILE, ltOTHER, ltStandard };

// Opens a document through the shell. The control hands over only the document (no arguments, no
// working folder) and the window that owns whatever the shell shows meanwhile.
class IRQShellOpener {
public:
    virtual void OpenDocument(HWND aOwner, const std::wstring& aTarget) = 0;

protected:
    ~IRQShellOpener() = default;
};

// The shell's own: ShellExecuteW with the default verb, shown normally, owned by the given window; its
// answer is not examined.
IRQShellOpener& RQSystemShell() noexcept;

class TRQLinkButton : public vcl::TCustomControl {
public:
    explicit TRQLinkButton(vcl::TComponent* AOwner);

    // Opens the link; ltStandard raises the platform's click instead.
    void Click() override;
    // What a click opens for the current link and type; empty for ltStandard. Raises "Unknown link
    // type!" for a type outside the enumeration.
    std::wstring LinkTarget() const;

    vcl::TAlignment Alignment() const noexcept { return fAlignment; }
    void SetAlignment(vcl::TAlignment Value);
    vcl::TTextLayout Layout() const noexcept { return fLayout; }
    void SetLayout(vcl::TTextLayout Value);
    const std::wstring& Link() const noexcept { return fLink; }
    void SetLink(const std::wstring& Value) { fLink = Value; }
    TRQLinkType LinkType() const noexcept { return fLinkType; }
    void SetLinkType(TRQLinkType Value) noexcept { fLinkType = Value; }
    int Margin() const noexcept { return fMargin; }
    void SetMargin(int Value);
    vcl::TColor PressedColor() const noexcept { return fPressedColor; }
    void SetPressedColor(vcl::TColor Value);
    bool AutoSize() const noexcept { return theAutoSize; }
    void SetAutoSize(bool Value);
    // The text's area of the last paint, grown by Margin; the only area that reacts to the pointer.
    const RECT& TextRect() const noexcept { return fTextRect; }

    // The shell the links are opened with; the system's unless another is set (it must outlive the control).
    void SetShell(IRQShellOpener* aShell) noexcept { theShell = aShell ? aShell : &RQSystemShell(); }

protected:
    void Dispatch(vcl::TMessage& Message) override;
    void Loaded() override;
    void Paint() override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, vcl::TShiftState Shift) override;
    void KeyUp(WORD& Key, vcl::TShiftState Shift) override;

    // The size auto-sizing asks for: the caption plus Margin on every side; false when it cannot be
    // measured (while loading or without a parent).
    virtual bool GetContentExtents(int& aWidth, int& aHeight);
    virtual void AdjustSize();

private:
    bool OnText(int X, int Y) const noexcept {
        return X >= fTextRect.left && X < fTextRect.right && Y >= fTextRect.top && Y < fTextRect.bottom;
    }

    void WMSetCursor(vcl::TMessage& Message);
    void CNCtlColorStatic(vcl::TMessage& Message);
    void WMSetFocus(vcl::TMessage& Message);
    void WMKillFocus(vcl::TMessage& Message);
    void WMCaptureChanged(vcl::TMessage& Message);
    void CMTextOrFontChanged(vcl::TMessage& Message);

    std::wstring fLink;
    vcl::TAlignment fAlignment = vcl::taLeftJustify;
    vcl::TTextLayout fLayout = vcl::tlTop;
    TRQLinkType fLinkType = ltStandard;
    vcl::TColor fPressedColor = vcl::clRed;
    int fMargin = 2;
    // A press on the text by a mouse button or Space, with whether the pointer is still over the text,
    // is the platform's press state (Press()).
    RECT fTextRect{};
    bool theAutoSize = false;
    IRQShellOpener* theShell;
};
