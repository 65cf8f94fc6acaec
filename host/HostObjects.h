#pragma once
// The stand-in host's side of the contract: the objects a solution is made of, the host's
// main interface and the extension callback. Every call is recorded in the shared script
// and answers the status the script gives for it.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "Plugins/Torvel/uICommon.h"
#include "host/HostScript.h"
#include "host/Plan.h"
#include "platform/rtl/Interfaced.h"

namespace kvhost {

template <typename I>
class THostObject : public rtl::TInterfacedObject, public I {
public:
    THostObject(THostScriptPtr aScript, std::wstring aPath) : script_(std::move(aScript)), path_(std::move(aPath)) {}
    RTL_IMPLEMENT_IUNKNOWN
    const std::wstring& Path() const noexcept { return path_; }

protected:
    bool GetInterface(REFIID iid, void** out) noexcept override {
        if (!IsEqualIID(iid, IID_IUnknown)) return false;
        *out = static_cast<I*>(this);
        return true;
    }
    HRESULT Call(const wchar_t* aOperation) { return script_->Enter(path_, aOperation); }

    template <typename T, typename V>
    HRESULT Give(const wchar_t* aOperation, T* aOut, V aValue) {
        HRESULT hr = Call(aOperation);
        if (FAILED(hr)) return hr;
        if (!aOut) return E_POINTER;
        *aOut = static_cast<T>(aValue);
        return S_OK;
    }
    HRESULT GiveString(const wchar_t* aOperation, BSTR* aOut, const std::wstring& aValue);
    template <typename J>
    HRESULT GiveIntf(const wchar_t* aOperation, J** aOut, const rtl::IntfPtr<J>& aValue) {
        if (aOut) *aOut = nullptr;
        HRESULT hr = Call(aOperation);
        if (FAILED(hr)) return hr;
        if (!aOut) return E_POINTER;
        *aOut = rtl::IntfPtr<J>(aValue).Detach();
        return S_OK;
    }

    THostScriptPtr script_;
    std::wstring path_;
};

class TKalVex : public THostObject<IKalVex> {
public:
    TKalVex(THostScriptPtr aScript, bool aUseOrders);
    KV_UNUSED(1) KV_UNUSED(2) KV_UNUSED(3) KV_UNUSED(4) KV_UNUSED(5) KV_UNUSED(6)
    KV_UNUSED(7) KV_UNUSED(8) KV_UNUSED(9) KV_UNUSED(10) KV_UNUSED(11) KV_UNUSED(12)
    HRESULT STDMETHODCALLTYPE GetUseOrders(KvBool* aResult) override;
    bool useOrders = false;
};

class TDevice : public THostObject<IDevice> {
public:
    TDevice(THostScriptPtr aScript, std::wstring aPath, std::wstring aName);
    KV_UNUSED(1) KV_UNUSED(2) KV_UNUSED(3) KV_UNUSED(4) KV_UNUSED(5) KV_UNUSED(6)
    HRESULT STDMETHODCALLTYPE GetName(BSTR* aResult) override;
private:
    std::wstring name_;
};

class TMaterial : public THostObject<IMaterial> {
public:
    TMaterial(THostScriptPtr aScript, std::wstring aPath, const TPlanMaterial& aMaterial);
    KV_UNUSED(1) KV_UNUSED(2) KV_UNUSED(4) KV_UNUSED(6) KV_UNUSED(7) KV_UNUSED(8)
    KV_UNUSED(10) KV_UNUSED(11) KV_UNUSED(12) KV_UNUSED(13) KV_UNUSED(14) KV_UNUSED(15) KV_UNUSED(16)
    KV_UNUSED(17) KV_UNUSED(18) KV_UNUSED(19) KV_UNUSED(20) KV_UNUSED(21) KV_UNUSED(22) KV_UNUSED(23)
    KV_UNUSED(24) KV_UNUSED(25) KV_UNUSED(26) KV_UNUSED(27) KV_UNUSED(28) KV_UNUSED(29) KV_UNUSED(30)
    KV_UNUSED(31) KV_UNUSED(32) KV_UNUSED(33) KV_UNUSED(34)
    HRESULT STDMETHODCALLTYPE GetName(BSTR* aResult) override;
    HRESULT STDMETHODCALLTYPE GetKind(TMaterialKind* aResult) override;
    HRESULT STDMETHODCALLTYPE GetThickness(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDevice** aResult) override;
private:
    TPlanMaterial material_;
    rtl::IntfPtr<IDevice> device_;
};

class TSheet : public THostObject<ISheet> {
public:
    TSheet(THostScriptPtr aScript, std::wstring aPath, rtl::IntfPtr<IMaterial> aMaterial);
    KV_UNUSED(1) KV_UNUSED(2) KV_UNUSED(3) KV_UNUSED(4) KV_UNUSED(5) KV_UNUSED(6) KV_UNUSED(7) KV_UNUSED(8)
    KV_UNUSED(9) KV_UNUSED(10) KV_UNUSED(11) KV_UNUSED(12) KV_UNUSED(13) KV_UNUSED(14) KV_UNUSED(15) KV_UNUSED(16)
    HRESULT STDMETHODCALLTYPE GetMaterial(IMaterial** aResult) override;
private:
    rtl::IntfPtr<IMaterial> material_;
};

class TOrder : public THostObject<IOrder> {
public:
    TOrder(THostScriptPtr aScript, std::wstring aPath, std::wstring aName);
    KV_UNUSED(1) KV_UNUSED(2)
    HRESULT STDMETHODCALLTYPE GetName(BSTR* aResult) override;
private:
    std::wstring name_;
};

class TFormat : public THostObject<IFormat> {
public:
    TFormat(THostScriptPtr aScript, std::wstring aPath, const TPlanPane& aPane);
    KV_UNUSED(1) KV_UNUSED(2) KV_UNUSED(4) KV_UNUSED(6)
    KV_UNUSED(8) KV_UNUSED(9) KV_UNUSED(10) KV_UNUSED(11) KV_UNUSED(12) KV_UNUSED(13) KV_UNUSED(14) KV_UNUSED(16)
    HRESULT STDMETHODCALLTYPE GetOrder(IOrder** aResult) override;
    HRESULT STDMETHODCALLTYPE GetWidth(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetHeight(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetMark(BSTR* aResult) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* aResult) override;
private:
    int32_t width_, height_;
    std::wstring mark_, name_;
    rtl::IntfPtr<IOrder> order_;
};

class TSolutionFormat : public THostObject<ISolutionFormat> {
public:
    TSolutionFormat(THostScriptPtr aScript, std::wstring aPath, const TPlanPane& aPane);
    HRESULT STDMETHODCALLTYPE GetFormat(IFormat** aResult) override;
    HRESULT STDMETHODCALLTYPE GetX(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetY(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetAngle(uint16_t* aResult) override;
private:
    int32_t x_, y_;
    uint16_t angle_;
    rtl::IntfPtr<IFormat> format_;
};

class TSolutionWaste : public THostObject<ISolutionWaste> {
public:
    TSolutionWaste(THostScriptPtr aScript, std::wstring aPath, TPlanWaste aWaste);
    HRESULT STDMETHODCALLTYPE GetX(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetY(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetWidth(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetHeight(int32_t* aResult) override;
    KV_UNUSED(5) KV_UNUSED(6)
    HRESULT STDMETHODCALLTYPE GetName(BSTR* aResult) override;
private:
    TPlanWaste waste_;
};

class TSolutionCut : public THostObject<ISolutionCut> {
public:
    TSolutionCut(THostScriptPtr aScript, std::wstring aPath, TPlanCut aCut);
    HRESULT STDMETHODCALLTYPE GetCurved(KvBool* aResult) override;
    HRESULT STDMETHODCALLTYPE GetX1(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetY1(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetX2(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetY2(int32_t* aResult) override;
private:
    TPlanCut cut_;
};

// The host's item lists: a count and items by index from 0.
template <typename IList, typename IItem>
class THostList : public THostObject<IList> {
public:
    THostList(THostScriptPtr aScript, std::wstring aPath) : THostObject<IList>(std::move(aScript), std::move(aPath)) {}
    void Add(rtl::IntfPtr<IItem> aItem) { items_.push_back(std::move(aItem)); }
    HRESULT STDMETHODCALLTYPE GetCount(int32_t* aResult) override {
        return this->Give(L"GetCount", aResult, static_cast<int32_t>(items_.size()));
    }
    HRESULT STDMETHODCALLTYPE GetItem(int32_t aIndex, IItem** aResult) override {
        if (aIndex < 0 || static_cast<size_t>(aIndex) >= items_.size()) {
            if (aResult) *aResult = nullptr;
            return E_INVALIDARG;
        }
        return this->GiveIntf(L"GetItem", aResult, items_[aIndex]);
    }
private:
    std::vector<rtl::IntfPtr<IItem>> items_;
};

using TSolutionFormats = THostList<ISolutionFormats, ISolutionFormat>;
using TSolutionWastes = THostList<ISolutionWastes, ISolutionWaste>;
using TSolutionCuts = THostList<ISolutionCuts, ISolutionCut>;

class TSolutionSheet : public THostObject<ISolutionSheet> {
public:
    TSolutionSheet(THostScriptPtr aScript, std::wstring aPath, const TPlanSheet& aSheet);
    HRESULT STDMETHODCALLTYPE GetSheet(ISheet** aResult) override;
    HRESULT STDMETHODCALLTYPE GetFormats(ISolutionFormats** aResult) override;
    HRESULT STDMETHODCALLTYPE GetWastes(ISolutionWastes** aResult) override;
    HRESULT STDMETHODCALLTYPE GetCuts(ISolutionCuts** aResult) override;
    KV_UNUSED(5) KV_UNUSED(6) KV_UNUSED(7) KV_UNUSED(8) KV_UNUSED(9) KV_UNUSED(10) KV_UNUSED(11) KV_UNUSED(12)
    HRESULT STDMETHODCALLTYPE SetPlotted(KvBool aValue) override;
    KV_UNUSED(14) KV_UNUSED(15) KV_UNUSED(16) KV_UNUSED(17)
    HRESULT STDMETHODCALLTYPE Transform(int32_t* aX, int32_t* aY) override;
    KV_UNUSED(19) KV_UNUSED(20) KV_UNUSED(21) KV_UNUSED(22)
    HRESULT STDMETHODCALLTYPE GetDimensions(int32_t* aX, int32_t* aY, int32_t* aLeft, int32_t* aBottom,
                                            int32_t* aRight, int32_t* aTop) override;
    bool Plotted() const noexcept { return plotted_; }

private:
    int32_t x_, y_, left_, bottom_, right_, top_;
    TPlanTransform transform_;
    rtl::IntfPtr<ISheet> sheet_;
    rtl::IntfPtr<ISolutionFormats> formats_;
    rtl::IntfPtr<ISolutionWastes> wastes_;
    rtl::IntfPtr<ISolutionCuts> cuts_;
    bool plotted_ = false;
};

class TSolution : public THostObject<ISolution> {
public:
    // Builds the host objects of every sheet of aPlan.
    TSolution(THostScriptPtr aScript, const TPlan& aPlan);
    HRESULT STDMETHODCALLTYPE GetSheetCount(int32_t* aResult) override;
    HRESULT STDMETHODCALLTYPE GetSheet(int32_t aIndex, ISolutionSheet** aResult) override;
    const TSolutionSheet& Sheet(size_t aIndex) const { return *sheets_.at(aIndex); }
    size_t SheetCount() const noexcept { return sheets_.size(); }
    // The position last asked for with GetSheet (-1 before the first).
    int32_t CurrentSheet() const noexcept { return current_; }

private:
    std::atomic<int32_t> current_{-1};
    std::vector<TSolutionSheet*> sheets_;              // the objects behind refs_, for reading back
    std::vector<rtl::IntfPtr<ISolutionSheet>> refs_;
};

struct TAnnouncedExtension {
    TKvpExtensionType Type;
    std::wstring Extension;
    std::wstring Title;
};

class TEnumExtensionsCallback : public THostObject<IKvEnumExtensionsCallback> {
public:
    explicit TEnumExtensionsCallback(THostScriptPtr aScript);
    HRESULT STDMETHODCALLTYPE AddExtension(TKvpExtensionType aType, BSTR aExtension, BSTR aTitle) override;
    std::vector<TAnnouncedExtension> extensions;
};

}  // namespace kvhost
