#pragma once
// The library's label: the platform's label, see-through wherever the visual styles draw the parent's
// background.
#include "platform/vcl/StdCtrls.h"

class TRQLabel : public vcl::TCustomLabel {
public:
    explicit TRQLabel(vcl::TComponent* AOwner);
};
