#pragma once
// The form base that keeps a form at its monitor's density times the shared scale factor.
#include "foundation/uVsModule.h"
#include "platform/vcl/Forms.h"

class TVsAutoScalingForm : public vcl::TForm, public IVsScalableForm {
public:
    explicit TVsAutoScalingForm(vcl::TComponent* aOwner);
    ~TVsAutoScalingForm() override;

    // Brings the form to the density of the monitor nearest to it times the shared factor.
    void ApplyScale() override;

    int OrgWidth() const noexcept { return theOrgWidth; }
    int OrgHeight() const noexcept { return theOrgHeight; }
    int OrgPPI() const noexcept { return theOrgPPI; }

protected:
    void Dispatch(vcl::TMessage& Message) override;
    void DoShow() override;
    // A form built in code records its starting size once its form data is applied.
    void Loaded() override;

private:
    void WMDpiChanged(vcl::TMessage& Message);
    void RecordOrigin() noexcept;

    int theOrgWidth = 0;
    int theOrgHeight = 0;
    int theOrgPPI = 96;
};

// The density times the factor, rounded to the nearest integer, halves to the even neighbour.
int VsScaledPPI(int aPPI, float aScale) noexcept;
