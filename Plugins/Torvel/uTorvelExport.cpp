// The table's XML document and the batch save that writes it.
#include <cmath>
#include <cstdlib>

#include "Plugins/Torvel/uHostCalls.h"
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

struct TCorner {
    int32_t X, Y;
};

TCorner Transformed(ISolutionSheet* aSheet, int32_t aX, int32_t aY) {
    TCorner c{aX, aY};
    rtl::OleCheck(aSheet->Transform(&c.X, &c.Y), L"Transform");
    return c;
}

void Truncate(rtl::TStringList& aLines, int aCount) {
    while (aLines.Count() > aCount) aLines.Delete(aLines.Count() - 1);
}

}  // namespace

namespace {

// Hundredths as "0.#": tenths rounded half away from zero, computed in integers so that no binary
// fraction can tip a value the wrong way. Kept on the stack: a plan has millions of lengths.
class TLengthText {
public:
    TLengthText(int32_t aValue, wchar_t aDecimalSeparator) {
        const uint64_t tenths = (static_cast<uint64_t>(static_cast<uint32_t>(aValue)) + 5) / 10;
        wchar_t digits[12];
        size_t n = 0;
        for (uint64_t whole = tenths / 10; n == 0 || whole != 0; whole /= 10)
            digits[n++] = static_cast<wchar_t>(L'0' + whole % 10);
        while (n > 0) text_[size_++] = digits[--n];
        if (const unsigned digit = static_cast<unsigned>(tenths % 10); digit != 0) {
            if (aDecimalSeparator) text_[size_++] = aDecimalSeparator;
            text_[size_++] = static_cast<wchar_t>(L'0' + digit);
        }
    }
    operator std::wstring_view() const noexcept { return {text_, size_}; }

private:
    wchar_t text_[16];
    size_t size_ = 0;
};

void AppendEscaped(std::wstring& aOut, std::wstring_view aText) {
    for (wchar_t c : aText) {
        switch (c) {
        case L'&': aOut += L"&amp;"; break;
        case L'<': aOut += L"&lt;"; break;
        case L'>': aOut += L"&gt;"; break;
        default: aOut += c;
        }
    }
}

// A line of the document in one allocation; escaped parts may grow it once more.
std::wstring Line(std::initializer_list<std::wstring_view> aParts) {
    size_t size = 0;
    for (std::wstring_view part : aParts) size += part.size();
    std::wstring line;
    line.reserve(size);
    for (std::wstring_view part : aParts) line += part;
    return line;
}

std::wstring EscapedLine(std::wstring_view aBefore, std::wstring_view aText, std::wstring_view aAfter) {
    std::wstring line;
    line.reserve(aBefore.size() + aText.size() + aAfter.size());
    line += aBefore;
    AppendEscaped(line, aText);
    line += aAfter;
    return line;
}

}  // namespace

std::wstring TTorvelPlugin::FormatLength(int32_t aValue) const {
    return std::wstring(TLengthText(aValue, theFormatSettings.DecimalSeparator));
}

std::wstring TTorvelPlugin::XmlEscape(std::wstring_view aText) {
    std::wstring out;
    out.reserve(aText.size());
    AppendEscaped(out, aText);
    return out;
}

void TTorvelPlugin::BuildDocument(ISolution* aSolution, rtl::TStringList& aLines) {
    aLines.Add(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    aLines.Add(L"<Optymalizacja>");
    aLines.Add(L"  <Numer></Numer>");
    const TMaterialKinds kinds = Read(thePlotterInfo.Get(), &IKvPlotterInfo::GetMaterialKinds, L"GetMaterialKinds");
    int32_t number = 1;
    const int32_t count = Read(aSolution, &ISolution::GetSheetCount, L"GetSheetCount");
    for (int32_t i = 0; i < count; ++i) {
        auto sheet = ReadItem(aSolution, &ISolution::GetSheet, i, L"GetSheet");
        auto material = ReadIntf(ReadIntf(sheet.Get(), &ISolutionSheet::GetSheet, L"GetSheet").Get(),
                                 &ISheet::GetMaterial, L"GetMaterial");
        const TMaterialKind kind = Read(material.Get(), &IMaterial::GetKind, L"GetKind");
        if (!InSet(kinds, kind)) continue;
        if (auto device = ReadOptional(material.Get(), &IMaterial::GetDevice, L"GetDevice");
            device && ReadText(device.Get(), &IDevice::GetName, L"GetName") != theName)
            continue;

        const int mark = aLines.Count();
        try {
            WriteSheet(sheet.Get(), number, aLines);
            rtl::OleCheck(sheet->SetPlotted(1), L"SetPlotted");
            ++number;
        } catch (const std::exception& e) {
            // The table must only see complete sheets; the user learns which one was left out.
            Truncate(aLines, mark);
            const std::wstring text = rtl::Format(Caption(24), {i + 1}) + L" " + rtl::ExceptionMessage(e);
            vcl::Application->MessageBox(text, L"Torvel", MB_ICONERROR | MB_OK);
        }
    }
    aLines.Add(L"</Optymalizacja>");
}

void TTorvelPlugin::WriteSheet(ISolutionSheet* aSheet, int32_t aNumber, rtl::TStringList& aLines) {
    const auto Length = [this](int32_t aValue) { return TLengthText(aValue, theFormatSettings.DecimalSeparator); };
    int32_t x = 0, y = 0, left = 0, bottom = 0, right = 0, top = 0;
    rtl::OleCheck(aSheet->GetDimensions(&x, &y, &left, &bottom, &right, &top), L"GetDimensions");
    auto material = ReadIntf(ReadIntf(aSheet, &ISolutionSheet::GetSheet, L"GetSheet").Get(), &ISheet::GetMaterial,
                             L"GetMaterial");
    const std::wstring name = ReadText(material.Get(), &IMaterial::GetName, L"GetName");
    const int32_t thickness = Read(material.Get(), &IMaterial::GetThickness, L"GetThickness");

    aLines.Add(L"  <Tafla>");
    aLines.Add(Line({L"    <Numer>", std::to_wstring(aNumber), L"</Numer>"}));
    aLines.Add(L"    <Szklo>");
    aLines.Add(EscapedLine(L"      <Nazwa>", name, L"</Nazwa>"));
    aLines.Add(Line({L"      <G>", Length(thickness), L"</G>"}));
    aLines.Add(Line({L"      <X>", Length(x), L"</X>"}));
    aLines.Add(Line({L"      <Y>", Length(y), L"</Y>"}));
    aLines.Add(Line({L"      <M_XL>", Length(left), L"</M_XL>"}));
    aLines.Add(Line({L"      <M_YD>", Length(bottom), L"</M_YD>"}));
    aLines.Add(Line({L"      <M_XP>", Length(right), L"</M_XP>"}));
    aLines.Add(Line({L"      <M_YG>", Length(top), L"</M_YG>"}));
    aLines.Add(L"      <Stojak></Stojak>");
    aLines.Add(L"    </Szklo>");
    aLines.Add(L"    <Operacje>C</Operacje>");
    aLines.Add(L"    <Szyby>");
    auto panes = ReadIntf(aSheet, &ISolutionSheet::GetFormats, L"GetFormats");
    for (int32_t i = 0, n = Read(panes.Get(), &ISolutionFormats::GetCount, L"GetCount"); i < n; ++i)
        WritePane(aSheet, ReadItem(panes.Get(), &ISolutionFormats::GetItem, i, L"GetItem").Get(), aLines);
    aLines.Add(L"    </Szyby>");
    aLines.Add(L"    <Odpady>");
    auto wastes = ReadIntf(aSheet, &ISolutionSheet::GetWastes, L"GetWastes");
    for (int32_t i = 0, n = Read(wastes.Get(), &ISolutionWastes::GetCount, L"GetCount"); i < n; ++i)
        WriteWaste(aSheet, ReadItem(wastes.Get(), &ISolutionWastes::GetItem, i, L"GetItem").Get(), aLines);
    aLines.Add(L"    </Odpady>");
    aLines.Add(L"    <Ciecia>");
    auto cuts = ReadIntf(aSheet, &ISolutionSheet::GetCuts, L"GetCuts");
    for (int32_t i = 0, n = Read(cuts.Get(), &ISolutionCuts::GetCount, L"GetCount"); i < n; ++i)
        WriteCut(ReadItem(cuts.Get(), &ISolutionCuts::GetItem, i, L"GetItem").Get(), aLines);
    aLines.Add(L"    </Ciecia>");
    aLines.Add(L"  </Tafla>");
}

void TTorvelPlugin::WritePane(ISolutionSheet* aSheet, ISolutionFormat* aPane, rtl::TStringList& aLines) {
    auto format = ReadIntf(aPane, &ISolutionFormat::GetFormat, L"GetFormat");
    const int32_t x = Read(aPane, &ISolutionFormat::GetX, L"GetX");
    const int32_t y = Read(aPane, &ISolutionFormat::GetY, L"GetY");
    double angle = Read(aPane, &ISolutionFormat::GetAngle, L"GetAngle") * 0.1;
    angle -= 360.0 * std::floor(angle / 360.0);
    const long quarter = std::lround(angle / 90.0) % 4;
    if (std::fabs(angle - 90.0 * quarter) > 0.000001)
        throw rtl::Exception(rtl::Format(L"Torvel export supports rectangles only. Unsupported rotation angle: "
                                         L"%.6f degrees.",
                                         {angle}, rtl::UserFormatSettings()));
    const int32_t width = Read(format.Get(), &IFormat::GetWidth, L"GetWidth");
    const int32_t height = Read(format.Get(), &IFormat::GetHeight, L"GetHeight");
    const bool turned = quarter == 1 || quarter == 3;

    std::wstring mark = ReadText(format.Get(), &IFormat::GetMark, L"GetMark");
    if (mark.empty()) mark = ReadText(format.Get(), &IFormat::GetName, L"GetName");
    std::wstring order;
    if (Read(theKalVex.Get(), &IKalVex::GetUseOrders, L"GetUseOrders"))
        order = ReadText(ReadIntf(format.Get(), &IFormat::GetOrder, L"GetOrder").Get(), &IOrder::GetName, L"GetName");
    else
        order = ReadText(format.Get(), &IFormat::GetName, L"GetName");

    aLines.Add(L"      <Szyba>");
    aLines.Add(EscapedLine(L"        <Oznaczenie>", mark, L"</Oznaczenie>"));
    aLines.Add(EscapedLine(L"        <Zlecenie>", order, L"</Zlecenie>"));
    aLines.Add(L"        <Pozycja></Pozycja>");
    aLines.Add(L"        <Element></Element>");
    WriteBox(aSheet, x, y, turned ? height : width, turned ? width : height, aLines);
    aLines.Add(L"      </Szyba>");
}

void TTorvelPlugin::WriteWaste(ISolutionSheet* aSheet, ISolutionWaste* aWaste, rtl::TStringList& aLines) {
    const int32_t x = Read(aWaste, &ISolutionWaste::GetX, L"GetX");
    const int32_t y = Read(aWaste, &ISolutionWaste::GetY, L"GetY");
    const int32_t width = Read(aWaste, &ISolutionWaste::GetWidth, L"GetWidth");
    const int32_t height = Read(aWaste, &ISolutionWaste::GetHeight, L"GetHeight");
    const std::wstring name = ReadText(aWaste, &ISolutionWaste::GetName, L"GetName");
    aLines.Add(L"      <Odpad>");
    aLines.Add(EscapedLine(L"        <Oznaczenie>", name, L"</Oznaczenie>"));
    WriteBox(aSheet, x, y, width, height, aLines);
    aLines.Add(L"      </Odpad>");
}

void TTorvelPlugin::WriteBox(ISolutionSheet* aSheet, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight,
                             rtl::TStringList& aLines) {
    const auto Length = [this](int32_t aValue) { return TLengthText(aValue, theFormatSettings.DecimalSeparator); };
    const TCorner a = Transformed(aSheet, aX, aY);
    const TCorner b = Transformed(aSheet, Wrap(int64_t{aX} + aWidth), Wrap(int64_t{aY} + aHeight));
    aLines.Add(Line({L"        <X0>", Length(std::min(a.X, b.X)), L"</X0>"}));
    aLines.Add(Line({L"        <Y0>", Length(std::min(a.Y, b.Y)), L"</Y0>"}));
    aLines.Add(Line({L"        <X>", Length(Wrap(std::llabs(int64_t{b.X} - a.X))), L"</X>"}));
    aLines.Add(Line({L"        <Y>", Length(Wrap(std::llabs(int64_t{b.Y} - a.Y))), L"</Y>"}));
}

void TTorvelPlugin::WriteCut(ISolutionCut* aCut, rtl::TStringList& aLines) {
    const auto Length = [this](int32_t aValue) { return TLengthText(aValue, theFormatSettings.DecimalSeparator); };
    if (Read(aCut, &ISolutionCut::GetCurved, L"GetCurved"))
        throw rtl::Exception(
            L"Torvel export supports rectangles only. Curved cuts (true-shape nesting) are not supported.");
    const int32_t x1 = Read(aCut, &ISolutionCut::GetX1, L"GetX1");
    const int32_t y1 = Read(aCut, &ISolutionCut::GetY1, L"GetY1");
    const int32_t x2 = Read(aCut, &ISolutionCut::GetX2, L"GetX2");
    const int32_t y2 = Read(aCut, &ISolutionCut::GetY2, L"GetY2");
    if (x1 != x2 && y1 != y2) throw rtl::Exception(L"Torvel export supports only horizontal/vertical cuts.");
    aLines.Add(Line({L"      <Linia><X1>", Length(x1), L"</X1><Y1>", Length(y1), L"</Y1><X2>", Length(x2),
                     L"</X2><Y2>", Length(y2), L"</Y2></Linia>"}));
}

TKvpResult TTorvelPlugin::DoBatchSavePlot(uint32_t aWindow, TKvpSaveTarget, const std::wstring& aPath,
                                          ISolution* aSolution) {
    if (!thePlotterInfo) return vprNotInitialized;
    vcl::Application->SetHandle(reinterpret_cast<HWND>(static_cast<uintptr_t>(aWindow)));
    rtl::TStringList lines;
    BuildDocument(aSolution, lines);
    try {
        // The table cuts from this file: it is replaced only once the whole document is written.
        WriteFileReplacing(aPath, [&lines](rtl::TStream& aStream) {
            lines.SaveToStream(aStream, rtl::TStringEncoding::seUtf8);
        });
    } catch (...) {
        return vprFailed;
    }
    return vprOK;
}
