#pragma once
// Module identity (the file that holds this code, its version) and the shared form scale.
#include <cstdint>
#include <string>

// The full path of the library that holds this code (the executable's when linked into one).
// Never cut at MAX_PATH.
const std::wstring& GetModuleName();

// The four numbers of the file's fixed *file* version; all 0 when it has no version information.
void GetProductVersion(const std::wstring& aFileName, uint16_t& aMajor, uint16_t& aMinor, uint16_t& aRelease,
                       uint16_t& aBuild);

// A form that follows the shared scale factor; the auto-scaling form base implements it.
class IVsScalableForm {
public:
    virtual void ApplyScale() = 0;
protected:
    ~IVsScalableForm() = default;
};

float GetUiScale();
// Stores a new factor and rescales every live form once, in registration order; the same value does nothing,
// and so does a factor that is zero, negative, NaN or infinite.
void SetUiScale(float aScale);
void RegisterScalableForm(IVsScalableForm* aForm);
void UnregisterScalableForm(IVsScalableForm* aForm);

// Creates and frees the unit's process-wide state (the module name and the form list).
void InitializeModuleUnit();
void FinalizeModuleUnit();
