#pragma once
// What the stand-in host's objects share: a record of every call the plug-in makes on them,
// and the calls that are to fail.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvhost {

class THostScript {
public:
    // Records the call aPath + "." + aOperation ("Sheet[1].SetPlotted") and gives the status
    // the call is to answer.
    HRESULT Enter(const std::wstring& aPath, const wchar_t* aOperation);
    // Makes the call named exactly aCall answer aStatus from now on.
    void FailOn(const std::wstring& aCall, HRESULT aStatus = E_FAIL);

    const std::vector<std::wstring>& Calls() const noexcept { return calls_; }
    bool Called(const std::wstring& aCall) const;
    void Forget() { calls_.clear(); }
    // Off by default for real exports: a plan with many panes makes many calls.
    void SetRecording(bool aOn) noexcept { recording_ = aOn; }

private:
    std::vector<std::wstring> calls_;
    std::map<std::wstring, HRESULT> failing_;
    bool recording_ = true;
};

using THostScriptPtr = std::shared_ptr<THostScript>;

}  // namespace kvhost
