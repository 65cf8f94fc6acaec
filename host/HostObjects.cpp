/*
 * Serves a cutting plan to the plug-in as a tree of COM objects: a solution holds sheets, and
 * these hold the material, panes, wastes and cuts. The tree is built whole when TSolution is
 * constructed, and the getters then hand out values and children that already exist. Every object
 * shares the host's script and has a path such as Sheet[0].Pane[2].Format, under which its calls
 * are made. The solution also remembers the sheet asked for last, and sheets remember whether they
 * were plotted, so that the host can report on both afterwards.
 */
#include "host/HostObjects.h"

#include "platform/rtl/WideString.h"

namespace kvhost {

// Hands out a new BSTR, which the caller must free as COM requires. Call runs first and can refuse
// the operation; its failure code is then the answer. As a template defined in this source file,
// the method can be used from other files only if it is explicitly instantiated here.
template <typename I>
HRESULT THostObject<I>::GiveString(const wchar_t* aOperation, BSTR* aOut, const std::wstring& aValue) {
    // Cleared before anything can fail, so a caller that frees the string regardless of the status
    // does not free a stray pointer.
    if (aOut) *aOut = nullptr;
    HRESULT hr = Call(aOperation);
    if (FAILED(hr)) return hr;
    if (!aOut) return E_POINTER;
    // A C++ exception must not cross a COM call into the plug-in, so a failed allocation becomes a
    // status code.
    try {
        *aOut = rtl::AllocBstr(aValue);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// ---- the host -------------------------------------------------------------------------------

TKalVex::TKalVex(THostScriptPtr aScript, bool aUseOrders)
    : THostObject(std::move(aScript), L"KalVex"), useOrders(aUseOrders) {}
HRESULT TKalVex::GetUseOrders(KvBool* aResult) { return Give(L"GetUseOrders", aResult, useOrders ? 1 : 0); }

// ---- material and sheet -----------------------------------------------------------------------

TDevice::TDevice(THostScriptPtr aScript, std::wstring aPath, std::wstring aName)
    : THostObject(std::move(aScript), std::move(aPath)), name_(std::move(aName)) {}
HRESULT TDevice::GetName(BSTR* aResult) { return GiveString(L"GetName", aResult, name_); }

TMaterial::TMaterial(THostScriptPtr aScript, std::wstring aPath, const TPlanMaterial& aMaterial)
    : THostObject(std::move(aScript), std::move(aPath)), material_(aMaterial) {
    // Uses script_ and path_ because the parameters have been moved into the base class and are
    // empty by now; the other constructors here that build children do the same. Without a device
    // in the plan device_ stays null.
    if (material_.Device) device_ = rtl::IntfPtr<IDevice>(new TDevice(script_, path_ + L".Device", *material_.Device));
}
HRESULT TMaterial::GetName(BSTR* aResult) { return GiveString(L"GetName", aResult, material_.Name); }
HRESULT TMaterial::GetKind(TMaterialKind* aResult) { return Give(L"GetKind", aResult, material_.Kind); }
HRESULT TMaterial::GetThickness(int32_t* aResult) { return Give(L"GetThickness", aResult, material_.Thickness); }
HRESULT TMaterial::GetDevice(IDevice** aResult) { return GiveIntf(L"GetDevice", aResult, device_); }

TSheet::TSheet(THostScriptPtr aScript, std::wstring aPath, rtl::IntfPtr<IMaterial> aMaterial)
    : THostObject(std::move(aScript), std::move(aPath)), material_(std::move(aMaterial)) {}
HRESULT TSheet::GetMaterial(IMaterial** aResult) { return GiveIntf(L"GetMaterial", aResult, material_); }

// ---- panes, wastes, cuts ----------------------------------------------------------------------

TOrder::TOrder(THostScriptPtr aScript, std::wstring aPath, std::wstring aName)
    : THostObject(std::move(aScript), std::move(aPath)), name_(std::move(aName)) {}
HRESULT TOrder::GetName(BSTR* aResult) { return GiveString(L"GetName", aResult, name_); }

// Takes the part of a plan's pane that describes the piece itself: size, mark, name and order.
// Where it lies on the sheet is kept by TSolutionFormat, which is built from the same TPlanPane.
TFormat::TFormat(THostScriptPtr aScript, std::wstring aPath, const TPlanPane& aPane)
    : THostObject(std::move(aScript), std::move(aPath)),
      width_(aPane.Width), height_(aPane.Height), mark_(aPane.Mark), name_(aPane.Name),
      order_(new TOrder(script_, path_ + L".Order", aPane.Order)) {}
HRESULT TFormat::GetOrder(IOrder** aResult) { return GiveIntf(L"GetOrder", aResult, order_); }
HRESULT TFormat::GetWidth(int32_t* aResult) { return Give(L"GetWidth", aResult, width_); }
HRESULT TFormat::GetHeight(int32_t* aResult) { return Give(L"GetHeight", aResult, height_); }
HRESULT TFormat::GetMark(BSTR* aResult) { return GiveString(L"GetMark", aResult, mark_); }
HRESULT TFormat::GetName(BSTR* aResult) { return GiveString(L"GetName", aResult, name_); }

// Pairs the position and angle of one pane with a TFormat of its own. Two panes of the same size
// and name therefore still get separate format and order objects.
TSolutionFormat::TSolutionFormat(THostScriptPtr aScript, std::wstring aPath, const TPlanPane& aPane)
    : THostObject(std::move(aScript), std::move(aPath)), x_(aPane.X), y_(aPane.Y), angle_(aPane.Angle),
      format_(new TFormat(script_, path_ + L".Format", aPane)) {}
HRESULT TSolutionFormat::GetFormat(IFormat** aResult) { return GiveIntf(L"GetFormat", aResult, format_); }
HRESULT TSolutionFormat::GetX(int32_t* aResult) { return Give(L"GetX", aResult, x_); }
HRESULT TSolutionFormat::GetY(int32_t* aResult) { return Give(L"GetY", aResult, y_); }
HRESULT TSolutionFormat::GetAngle(uint16_t* aResult) { return Give(L"GetAngle", aResult, angle_); }

// Keeps its own copy of the plan's entry, so it does not depend on the plan after construction.
TSolutionWaste::TSolutionWaste(THostScriptPtr aScript, std::wstring aPath, TPlanWaste aWaste)
    : THostObject(std::move(aScript), std::move(aPath)), waste_(std::move(aWaste)) {}
HRESULT TSolutionWaste::GetX(int32_t* aResult) { return Give(L"GetX", aResult, waste_.X); }
HRESULT TSolutionWaste::GetY(int32_t* aResult) { return Give(L"GetY", aResult, waste_.Y); }
HRESULT TSolutionWaste::GetWidth(int32_t* aResult) { return Give(L"GetWidth", aResult, waste_.Width); }
HRESULT TSolutionWaste::GetHeight(int32_t* aResult) { return Give(L"GetHeight", aResult, waste_.Height); }
HRESULT TSolutionWaste::GetName(BSTR* aResult) { return GiveString(L"GetName", aResult, waste_.Name); }

TSolutionCut::TSolutionCut(THostScriptPtr aScript, std::wstring aPath, TPlanCut aCut)
    : THostObject(std::move(aScript), std::move(aPath)), cut_(aCut) {}
// The flag is given as exactly 1 or 0, and the end points are passed on as the plan has them,
// without the sheet's transform.
HRESULT TSolutionCut::GetCurved(KvBool* aResult) { return Give(L"GetCurved", aResult, cut_.Curved ? 1 : 0); }
HRESULT TSolutionCut::GetX1(int32_t* aResult) { return Give(L"GetX1", aResult, cut_.X1); }
HRESULT TSolutionCut::GetY1(int32_t* aResult) { return Give(L"GetY1", aResult, cut_.Y1); }
HRESULT TSolutionCut::GetX2(int32_t* aResult) { return Give(L"GetX2", aResult, cut_.X2); }
HRESULT TSolutionCut::GetY2(int32_t* aResult) { return Give(L"GetY2", aResult, cut_.Y2); }

// ---- solution sheet and solution ----------------------------------------------------------------

TSolutionSheet::TSolutionSheet(THostScriptPtr aScript, std::wstring aPath, const TPlanSheet& aSheet)
    : THostObject(std::move(aScript), std::move(aPath)),
      x_(aSheet.X), y_(aSheet.Y), left_(aSheet.MarginLeft), bottom_(aSheet.MarginBottom),
      right_(aSheet.MarginRight), top_(aSheet.MarginTop), transform_(aSheet.Transform) {
    // Built from the inside out, since the sheet needs its material at construction.
    rtl::IntfPtr<IMaterial> material(new TMaterial(script_, path_ + L".Material", aSheet.Material));
    sheet_ = rtl::IntfPtr<ISheet>(new TSheet(script_, path_ + L".Sheet", material));
    // The concrete pointer is kept just for Add, which fills the list; formats_ holds the same
    // object through its interface and owns it. Wastes and cuts are built the same way.
    auto* formats = new TSolutionFormats(script_, path_ + L".Formats");
    formats_ = rtl::IntfPtr<ISolutionFormats>(formats);
    // Paths count from zero in plan order, so the third pane of the first sheet is
    // Sheet[0].Pane[2].
    for (size_t i = 0; i < aSheet.Panes.size(); ++i)
        formats->Add(rtl::IntfPtr<ISolutionFormat>(
            new TSolutionFormat(script_, path_ + L".Pane[" + std::to_wstring(i) + L"]", aSheet.Panes[i])));
    auto* wastes = new TSolutionWastes(script_, path_ + L".Wastes");
    wastes_ = rtl::IntfPtr<ISolutionWastes>(wastes);
    for (size_t i = 0; i < aSheet.Wastes.size(); ++i)
        wastes->Add(rtl::IntfPtr<ISolutionWaste>(
            new TSolutionWaste(script_, path_ + L".Waste[" + std::to_wstring(i) + L"]", aSheet.Wastes[i])));
    auto* cuts = new TSolutionCuts(script_, path_ + L".Cuts");
    cuts_ = rtl::IntfPtr<ISolutionCuts>(cuts);
    for (size_t i = 0; i < aSheet.Cuts.size(); ++i)
        cuts->Add(rtl::IntfPtr<ISolutionCut>(
            new TSolutionCut(script_, path_ + L".Cut[" + std::to_wstring(i) + L"]", aSheet.Cuts[i])));
}
HRESULT TSolutionSheet::GetSheet(ISheet** aResult) { return GiveIntf(L"GetSheet", aResult, sheet_); }
HRESULT TSolutionSheet::GetFormats(ISolutionFormats** aResult) { return GiveIntf(L"GetFormats", aResult, formats_); }
HRESULT TSolutionSheet::GetWastes(ISolutionWastes** aResult) { return GiveIntf(L"GetWastes", aResult, wastes_); }
HRESULT TSolutionSheet::GetCuts(ISolutionCuts** aResult) { return GiveIntf(L"GetCuts", aResult, cuts_); }
// Any value other than zero counts as true, and a refused call leaves the flag as it was. The
// export report reads this flag to tell written sheets from skipped ones.
HRESULT TSolutionSheet::SetPlotted(KvBool aValue) {
    HRESULT hr = Call(L"SetPlotted");
    if (SUCCEEDED(hr)) plotted_ = aValue != 0;
    return hr;
}
// Converts a point in place, mirroring first and then adding the offset. With x_ 3210, MirrorX and
// OffsetX 10, an X of 200 becomes 3010 and then 3020; adding the offset first would give 3000.
HRESULT TSolutionSheet::Transform(int32_t* aX, int32_t* aY) {
    HRESULT hr = Call(L"Transform");
    if (FAILED(hr)) return hr;
    // Both pointers are tested before either value is touched, so a failed call does not leave
    // half a point converted.
    if (!aX || !aY) return E_POINTER;
    // 32-bit arithmetic that wraps, as the host's does.
    auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    // The sum is formed in 64 bits because signed 32-bit overflow is undefined in C++; wrap then
    // keeps the low 32 bits, so 2147483647 plus 1 gives -2147483648.
    if (transform_.MirrorX) *aX = wrap(int64_t{x_} - *aX);
    if (transform_.MirrorY) *aY = wrap(int64_t{y_} - *aY);
    *aX = wrap(int64_t{*aX} + transform_.OffsetX);
    *aY = wrap(int64_t{*aY} + transform_.OffsetY);
    return S_OK;
}
HRESULT TSolutionSheet::GetDimensions(int32_t* aX, int32_t* aY, int32_t* aLeft, int32_t* aBottom, int32_t* aRight,
                                      int32_t* aTop) {
    HRESULT hr = Call(L"GetDimensions");
    if (FAILED(hr)) return hr;
    // All six are required; if one is null, none is written.
    if (!aX || !aY || !aLeft || !aBottom || !aRight || !aTop) return E_POINTER;
    *aX = x_, *aY = y_, *aLeft = left_, *aBottom = bottom_, *aRight = right_, *aTop = top_;
    return S_OK;
}

TSolution::TSolution(THostScriptPtr aScript, const TPlan& aPlan) : THostObject(std::move(aScript), L"Solution") {
    for (size_t i = 0; i < aPlan.Sheets.size(); ++i) {
        auto* sheet = new TSolutionSheet(script_, L"Sheet[" + std::to_wstring(i) + L"]", aPlan.Sheets[i]);
        // refs_ owns the sheet and sheets_ keeps a plain pointer to the concrete class, for
        // members the interface lacks. Both lists must stay in the same order, as one index serves
        // both.
        refs_.emplace_back(sheet);
        sheets_.push_back(sheet);
    }
}
HRESULT TSolution::GetSheetCount(int32_t* aResult) {
    return Give(L"GetSheetCount", aResult, static_cast<int32_t>(sheets_.size()));
}
// Valid indexes run from 0 to the count less one. An index outside is refused with a null result,
// and the current sheet stays as it was.
HRESULT TSolution::GetSheet(int32_t aIndex, ISolutionSheet** aResult) {
    if (aIndex < 0 || static_cast<size_t>(aIndex) >= refs_.size()) {
        if (aResult) *aResult = nullptr;
        return E_INVALIDARG;
    }
    // Set before the sheet is handed over, so a message box that follows is put down to this sheet
    // even if the hand-over fails.
    current_ = aIndex;
    return GiveIntf(L"GetSheet", aResult, refs_[aIndex]);
}

// ---- extensions ------------------------------------------------------------------------------

TEnumExtensionsCallback::TEnumExtensionsCallback(THostScriptPtr aScript)
    : THostObject(std::move(aScript), L"EnumExtensions") {}
// Called by the plug-in once for an extension it offers. The strings are copied, since the BSTRs
// belong to the caller and may be freed when the call returns; entries stay in the order of the
// calls, and a refused call adds none.
HRESULT TEnumExtensionsCallback::AddExtension(TKvpExtensionType aType, BSTR aExtension, BSTR aTitle) {
    HRESULT hr = Call(L"AddExtension");
    if (SUCCEEDED(hr))
        extensions.push_back({aType, rtl::WideString::ToWString(aExtension), rtl::WideString::ToWString(aTitle)});
    return hr;
}

}  // namespace kvhost
