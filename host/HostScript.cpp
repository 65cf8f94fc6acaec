#include "host/HostScript.h"

#include <algorithm>

namespace kvhost {

HRESULT THostScript::Enter(const std::wstring& aPath, const wchar_t* aOperation) {
    if (!recording_ && failing_.empty()) return S_OK;
    std::wstring call = aPath + L"." + aOperation;
    if (recording_) calls_.push_back(call);
    auto it = failing_.find(call);
    return it == failing_.end() ? S_OK : it->second;
}

void THostScript::FailOn(const std::wstring& aCall, HRESULT aStatus) { failing_[aCall] = aStatus; }

bool THostScript::Called(const std::wstring& aCall) const {
    return std::find(calls_.begin(), calls_.end(), aCall) != calls_.end();
}

}  // namespace kvhost
