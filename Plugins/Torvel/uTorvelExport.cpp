// The table's XML document and the batch save that writes it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "Plugins/Torvel/uHostCalls.h"
#include "Plugins/Torvel/uPlanOutput.h"
#include "Plugins/Torvel/uSafeFile.h"
#include "Plugins/Torvel/uTorvelPlugin.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"

using hostcall::Read;
using hostcall::ReadIntf;
using hostcall::ReadItem;
using hostcall::ReadOptional;
using hostcall::ReadText;

namespace {

// The host's lengths are 32-bit; sums and extents wrap as the table's 32-bit arithmetic does.
int32_t Wrap(int64_t aValue) { return static_cast<int32_t>(static_cast<uint32_t>(aValue)); }

// A point that Transform changes in place: the sheet's coordinates go in and the table's come out
// of the same two fields.
struct TCorner {
    int32_t X, Y;
};

TCorner Transformed(ISolutionSheet* aSheet, int32_t aX, int32_t aY) {
    TCorner c{aX, aY};
    rtl::OleCheck(aSheet->Transform(&c.X, &c.Y), L"Transform");
    return c;
}

// Hundredths as "0.#": tenths rounded half away from zero, computed in integers so that no binary
// fraction can tip a value the wrong way. Kept on the stack: a plan has millions of lengths.
class TLengthText {
public:
    // Works down from tenths: 12345 gives 1234 plus 1 for the last 5, so 1235, written as 123, the
    // separator and 5. 12300 gives 1230, whose last digit is 0, so only 123 is written, with no
    // separator.
    TLengthText(int32_t aValue, wchar_t aDecimalSeparator) {
        const auto hundredths = static_cast<uint32_t>(aValue);
        // 32-bit steps only: a 64-bit division is a library call on this target.
        const uint32_t tenths = hundredths / 10 + (hundredths % 10 >= 5 ? 1 : 0);
        wchar_t digits[12];
        size_t n = 0;
        // The digits come out lowest first and are turned round by the next loop. The n == 0 test
        // lets the body run once for zero, which is then written as 0 and not as an empty text.
        for (uint32_t whole = tenths / 10; n == 0 || whole != 0; whole /= 10)
            digits[n++] = static_cast<wchar_t>(L'0' + whole % 10);
        while (n > 0) text_[size_++] = digits[--n];
        if (const uint32_t digit = tenths % 10; digit != 0) {
            if (aDecimalSeparator) text_[size_++] = aDecimalSeparator;
            text_[size_++] = static_cast<wchar_t>(L'0' + digit);
        }
    }
    // Lets a length pass to the plain-text Put without a copy. The view points into this object,
    // so it may be used only while the object lives; a temporary in a call of Line lasts until
    // that call is over.
    operator std::wstring_view() const noexcept { return {text_, size_}; }

private:
    // Room enough for any 32-bit value: the longest text is ten characters, eight digits, the
    // separator and one tenth, as for 4294967290.
    wchar_t text_[16];
    size_t size_ = 0;
};

// A host text, escaped where it is written.
struct TEscaped {
    // Only a view: the string behind it must live until Line returns, as the named locals of the
    // callers do.
    std::wstring_view Text;
};

// The pieces of a line: markup, plain text and escaped host texts. Markup is a literal, so its
// length is known here rather than counted at run time.
template <size_t N>
void Put(TPlanBytes& aOut, const char (&aMarkup)[N]) {
    // N counts the literal's closing zero, which must not reach the file.
    aOut.Markup(std::string_view(aMarkup, N - 1));
}
// Takes numbers and lengths, which need no escaping. A host text passed here as a bare view would
// compile and go out unescaped, so wrap it in TEscaped.
void Put(TPlanBytes& aOut, std::wstring_view aText) {
    aOut.Text(aText);
}
void Put(TPlanBytes& aOut, TEscaped aText) {
    aOut.Escaped(aText.Text);
}

// Writes the parts from left to right, each through the Put its type selects, and then ends the
// line. The parts are bound by reference, so temporaries made in the call stay valid throughout.
template <typename... TParts>
void Line(TPlanBytes& aOut, const TParts&... aParts) {
    (Put(aOut, aParts), ...);
    aOut.EndLine();
}

}  // namespace

// Writes the document's frame and, between its tags, a block for each sheet this table is to cut.
// A failure while a sheet is written costs that sheet alone; one while the sheets are read and
// chosen, before the inner try, leaves this method and ends the save.
void TTorvelPlugin::BuildDocument(ISolution* aSolution, TPlanBytes& aOut) {
    Line(aOut, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    Line(aOut, "<Optymalizacja>");
    Line(aOut, "  <Numer></Numer>");
    const TMaterialKinds kinds = Read(thePlotterInfo.Get(), &IKvPlotterInfo::GetMaterialKinds, L"GetMaterialKinds");
    // Counts the sheets written, not those seen: if the second of three fails, the file holds
    // numbers 1 and 2 with no gap.
    int32_t number = 1;
    const int32_t count = Read(aSolution, &ISolution::GetSheetCount, L"GetSheetCount");
    for (int32_t i = 0; i < count; ++i) {
        auto sheet = ReadItem(aSolution, &ISolution::GetSheet, i, L"GetSheet");
        auto material = ReadIntf(ReadIntf(sheet.Get(), &ISolutionSheet::GetSheet, L"GetSheet").Get(),
                                 &ISheet::GetMaterial, L"GetMaterial");
        const TMaterialKind kind = Read(material.Get(), &IMaterial::GetKind, L"GetKind");
        if (!InSet(kinds, kind)) continue;
        // A material without a device is accepted; one with a device only when the device's name
        // equals theName exactly.
        if (auto device = ReadOptional(material.Get(), &IMaterial::GetDevice, L"GetDevice");
            device && ReadText(device.Get(), &IDevice::GetName, L"GetName").View() != theName)
            continue;

        // Taken before the block's first byte, so that cutting back to it removes the whole block,
        // opening tag included.
        const TPlanBytes::TMark mark = aOut.Mark();
        try {
            WriteSheet(sheet.Get(), number, aOut);
            // Inside the try and before the count goes up: if the host refuses the mark, the
            // finished block is cut out again and its number goes to the next sheet.
            rtl::OleCheck(sheet->SetPlotted(1), L"SetPlotted");
            ++number;
        } catch (const std::exception& e) {
            // The table must only see complete sheets; the user learns which one was left out.
            aOut.CutBack(mark);
            // Names the sheet by its place in the solution, counted from 1, which may differ from
            // the number it would have had in the file.
            const std::wstring text = rtl::Format(Caption(24), {i + 1}) + L" " + rtl::ExceptionMessage(e);
            vcl::Application->MessageBox(text, L"Torvel", MB_ICONERROR | MB_OK);
        }
    }
    Line(aOut, "</Optymalizacja>");
}

// Writes as it reads, so a pane, waste or cut that raises leaves a half-written block behind. That
// is sound only because BuildDocument cuts the block out again; a new caller would have to do the
// same.
void TTorvelPlugin::WriteSheet(ISolutionSheet* aSheet, int32_t aNumber, TPlanBytes& aOut) {
    const auto Length = [this](int32_t aValue) { return TLengthText(aValue, theFormatSettings.DecimalSeparator); };
    int32_t x = 0, y = 0, left = 0, bottom = 0, right = 0, top = 0;
    // All six are plain int32_t pointers, so a swapped pair would compile and silently exchange,
    // say, a margin and a size.
    rtl::OleCheck(aSheet->GetDimensions(&x, &y, &left, &bottom, &right, &top), L"GetDimensions");
    auto material = ReadIntf(ReadIntf(aSheet, &ISolutionSheet::GetSheet, L"GetSheet").Get(), &ISheet::GetMaterial,
                             L"GetMaterial");
    const rtl::WideString name = ReadText(material.Get(), &IMaterial::GetName, L"GetName");
    const int32_t thickness = Read(material.Get(), &IMaterial::GetThickness, L"GetThickness");

    Line(aOut, "  <Tafla>");
    // The temporary string lives to the end of the statement, so the view on it holds while Line
    // runs.
    Line(aOut, "    <Numer>", std::wstring_view(std::to_wstring(aNumber)), "</Numer>");
    Line(aOut, "    <Szklo>");
    Line(aOut, "      <Nazwa>", TEscaped{name.View()}, "</Nazwa>");
    Line(aOut, "      <G>", Length(thickness), "</G>");
    Line(aOut, "      <X>", Length(x), "</X>");
    Line(aOut, "      <Y>", Length(y), "</Y>");
    Line(aOut, "      <M_XL>", Length(left), "</M_XL>");
    Line(aOut, "      <M_YD>", Length(bottom), "</M_YD>");
    Line(aOut, "      <M_XP>", Length(right), "</M_XP>");
    Line(aOut, "      <M_YG>", Length(top), "</M_YG>");
    Line(aOut, "      <Stojak></Stojak>");
    Line(aOut, "    </Szklo>");
    Line(aOut, "    <Operacje>C</Operacje>");
    Line(aOut, "    <Szyby>");
    auto panes = ReadIntf(aSheet, &ISolutionSheet::GetFormats, L"GetFormats");
    // The count is read once, before the first pane. The item's temporary holder lasts until
    // WritePane returns, which keeps the pane referenced meanwhile.
    for (int32_t i = 0, n = Read(panes.Get(), &ISolutionFormats::GetCount, L"GetCount"); i < n; ++i)
        WritePane(aSheet, ReadItem(panes.Get(), &ISolutionFormats::GetItem, i, L"GetItem").Get(), aOut);
    Line(aOut, "    </Szyby>");
    Line(aOut, "    <Odpady>");
    auto wastes = ReadIntf(aSheet, &ISolutionSheet::GetWastes, L"GetWastes");
    for (int32_t i = 0, n = Read(wastes.Get(), &ISolutionWastes::GetCount, L"GetCount"); i < n; ++i)
        WriteWaste(aSheet, ReadItem(wastes.Get(), &ISolutionWastes::GetItem, i, L"GetItem").Get(), aOut);
    Line(aOut, "    </Odpady>");
    Line(aOut, "    <Ciecia>");
    auto cuts = ReadIntf(aSheet, &ISolutionSheet::GetCuts, L"GetCuts");
    for (int32_t i = 0, n = Read(cuts.Get(), &ISolutionCuts::GetCount, L"GetCount"); i < n; ++i)
        WriteCut(ReadItem(cuts.Get(), &ISolutionCuts::GetItem, i, L"GetItem").Get(), aOut);
    Line(aOut, "    </Ciecia>");
    Line(aOut, "  </Tafla>");
}

// Refuses a pane that is not turned by whole quarters, since WriteBox can describe only a
// rectangle parallel to the axes.
void TTorvelPlugin::WritePane(ISolutionSheet* aSheet, ISolutionFormat* aPane, TPlanBytes& aOut) {
    auto format = ReadIntf(aPane, &ISolutionFormat::GetFormat, L"GetFormat");
    const int32_t x = Read(aPane, &ISolutionFormat::GetX, L"GetX");
    const int32_t y = Read(aPane, &ISolutionFormat::GetY, L"GetY");
    // Tenths of a degree: a turn by whole quarters is a multiple of 900, which is exactly when the
    // angle, normalised into [0, 360), lies within 0.000001 of a multiple of 90.
    const uint16_t tenths = Read(aPane, &ISolutionFormat::GetAngle, L"GetAngle");
    if (tenths % 900 != 0) {
        // Needed for the message alone: 4050 tenths are 405 degrees, and taking off one full turn
        // shows the user 45.
        double angle = tenths * 0.1;
        angle -= 360.0 * std::floor(angle / 360.0);
        throw rtl::Exception(rtl::Format(L"Torvel export supports rectangles only. Unsupported rotation angle: "
                                         L"%.6f degrees.",
                                         {angle}, rtl::UserFormatSettings()));
    }
    const int32_t width = Read(format.Get(), &IFormat::GetWidth, L"GetWidth");
    const int32_t height = Read(format.Get(), &IFormat::GetHeight, L"GetHeight");
    // Odd quarters swap the sides: 2700 / 900 is 3, so a pane of 600 by 400 lies as 400 by 600,
    // while 1800 / 900 is 2 and leaves it as it is.
    const bool turned = tenths / 900 % 2 == 1;

    rtl::WideString mark = ReadText(format.Get(), &IFormat::GetMark, L"GetMark");
    // A pane without a mark is labelled with its format's name. When orders are not in use, the
    // order field below takes that name too, so both then read the same.
    if (mark.View().empty()) mark = ReadText(format.Get(), &IFormat::GetName, L"GetName");
    rtl::WideString order;
    if (Read(theKalVex.Get(), &IKalVex::GetUseOrders, L"GetUseOrders"))
        order = ReadText(ReadIntf(format.Get(), &IFormat::GetOrder, L"GetOrder").Get(), &IOrder::GetName, L"GetName");
    else
        order = ReadText(format.Get(), &IFormat::GetName, L"GetName");

    Line(aOut, "      <Szyba>");
    Line(aOut, "        <Oznaczenie>", TEscaped{mark.View()}, "</Oznaczenie>");
    Line(aOut, "        <Zlecenie>", TEscaped{order.View()}, "</Zlecenie>");
    Line(aOut, "        <Pozycja></Pozycja>");
    Line(aOut, "        <Element></Element>");
    WriteBox(aSheet, x, y, turned ? height : width, turned ? width : height, aOut);
    Line(aOut, "      </Szyba>");
}

// A waste carries its own width and height and no angle, so its size goes to WriteBox unswapped.
void TTorvelPlugin::WriteWaste(ISolutionSheet* aSheet, ISolutionWaste* aWaste, TPlanBytes& aOut) {
    const int32_t x = Read(aWaste, &ISolutionWaste::GetX, L"GetX");
    const int32_t y = Read(aWaste, &ISolutionWaste::GetY, L"GetY");
    const int32_t width = Read(aWaste, &ISolutionWaste::GetWidth, L"GetWidth");
    const int32_t height = Read(aWaste, &ISolutionWaste::GetHeight, L"GetHeight");
    const rtl::WideString name = ReadText(aWaste, &ISolutionWaste::GetName, L"GetName");
    Line(aOut, "      <Odpad>");
    Line(aOut, "        <Oznaczenie>", TEscaped{name.View()}, "</Oznaczenie>");
    WriteBox(aSheet, x, y, width, height, aOut);
    Line(aOut, "      </Odpad>");
}

// Transforms two opposite corners and rebuilds the box from them, because a mirror or turn can put
// the second corner left of or below the first. If x from 1000 to 3000 is mirrored to 5000 and
// 3000, X0 is the smaller, 3000, written as 30, and X is the distance, 2000, written as 20.
void TTorvelPlugin::WriteBox(ISolutionSheet* aSheet, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight,
                             TPlanBytes& aOut) {
    const auto Length = [this](int32_t aValue) { return TLengthText(aValue, theFormatSettings.DecimalSeparator); };
    const TCorner a = Transformed(aSheet, aX, aY);
    // Added in 64 bits and then wrapped, as a signed 32-bit overflow would be undefined:
    // 2147483647 + 1 becomes -2147483648.
    const TCorner b = Transformed(aSheet, Wrap(int64_t{aX} + aWidth), Wrap(int64_t{aY} + aHeight));
    Line(aOut, "        <X0>", Length(std::min(a.X, b.X)), "</X0>");
    Line(aOut, "        <Y0>", Length(std::min(a.Y, b.Y)), "</Y0>");
    // The difference of two 32-bit coordinates may need 33 bits, so it is taken in 64 before its
    // sign is dropped.
    Line(aOut, "        <X>", Length(Wrap(std::llabs(int64_t{b.X} - a.X))), "</X>");
    Line(aOut, "        <Y>", Length(Wrap(std::llabs(int64_t{b.Y} - a.Y))), "</Y>");
}

// Writes the cut's ends as the host gives them, without the Transform that panes and wastes go
// through. A cut it refuses takes the whole sheet out of the document, not just its own line.
void TTorvelPlugin::WriteCut(ISolutionCut* aCut, TPlanBytes& aOut) {
    const auto Length = [this](int32_t aValue) { return TLengthText(aValue, theFormatSettings.DecimalSeparator); };
    if (Read(aCut, &ISolutionCut::GetCurved, L"GetCurved"))
        throw rtl::Exception(
            L"Torvel export supports rectangles only. Curved cuts (true-shape nesting) are not supported.");
    const int32_t x1 = Read(aCut, &ISolutionCut::GetX1, L"GetX1");
    const int32_t y1 = Read(aCut, &ISolutionCut::GetY1, L"GetY1");
    const int32_t x2 = Read(aCut, &ISolutionCut::GetX2, L"GetX2");
    const int32_t y2 = Read(aCut, &ISolutionCut::GetY2, L"GetY2");
    // The comparison is exact: ends that differ by a single hundredth in both directions already
    // count as a slanted cut.
    if (x1 != x2 && y1 != y2) throw rtl::Exception(L"Torvel export supports only horizontal/vertical cuts.");
    Line(aOut, "      <Linia><X1>", Length(x1), "</X1><Y1>", Length(y1), "</Y1><X2>", Length(x2), "</X2><Y2>",
         Length(y2), "</Y2></Linia>");
}

// Returns vprOK once the file is committed, even if sheets were left out on the way; the user has
// learnt of those from the message boxes.
TKvpResult TTorvelPlugin::DoBatchSavePlot(uint32_t aWindow, TKvpSaveTarget, const std::wstring& aPath,
                                          ISolution* aSolution) {
    // DoInitialize sets this and DoFinalize clears it, so an empty pointer means the plug-in is
    // not initialised.
    if (!thePlotterInfo) return vprNotInitialized;
    // The host's window owns the sheets' error boxes during the save, and no longer.
    vcl::TApplicationHandleScope owner(*vcl::Application, reinterpret_cast<HWND>(static_cast<uintptr_t>(aWindow)));
    // The table cuts from this file: it is replaced only once the whole document is written. A
    // save that cannot even start still builds the document, so the host is asked, shown and
    // marked the same either way; the result then tells the failure.
    std::optional<TReplacingFile> file;
    try {
        file.emplace(aPath);
    } catch (...) {
    }
    // Declared after the file, so it is destroyed first and its stream pointer never outlasts the
    // stream.
    TPlanBytes document(file ? &file->Stream() : nullptr);
    // Outside the try below: what BuildDocument raises goes on to the caller instead of becoming
    // vprFailed, and Commit is not reached.
    BuildDocument(aSolution, document);
    try {
        // Must come before Commit, which puts the file in place as it then stands. It also runs
        // when there is no file, and only after it is that failure reported.
        document.Finish();
        if (!file) return vprFailed;
        file->Commit();
    } catch (...) {
        return vprFailed;
    }
    return vprOK;
}
