#pragma once
// The stand-in host's plan files: a cutting plan as JSON. Lengths in hundredths of a millimetre,
// angles in tenths of a degree, as the host holds them.
//   { "useOrders": false,
//     "sheets": [ { "width": 321000, "height": 225000,
//                   "margins": { "left": 0, "bottom": 0, "right": 0, "top": 0 },
//                   "material": { "name": "Float 4", "kind": "mk2D", "thickness": 400, "device": "Torvel" },
//                   "transform": { "mirrorX": false, "mirrorY": false, "offsetX": 0, "offsetY": 0 },
//                   "panes": [ { "width": 100000, "height": 50000, "mark": "A1", "name": "W-12",
//                                "order": "ZL/7", "x": 0, "y": 0, "angle": 0 } ],
//                   "wastes": [ { "x": 0, "y": 0, "width": 100, "height": 100, "name": "R1" } ],
//                   "cuts": [ { "curved": false, "x1": 0, "y1": 0, "x2": 0, "y2": 225000 } ] } ] }
// "margins", "transform", "device", "mark", "order", "angle", "useOrders", "wastes" and "cuts" may be
// left out. Anything else missing, mistyped, out of range or unknown makes the file unreadable.
#include <string>
#include <string_view>

#include "host/Plan.h"
#include "platform/rtl/SysUtils.h"

namespace kvhost {

class EPlanError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// aName names the source in error messages.
TPlan ParsePlan(std::string_view aJson, const std::wstring& aName);
TPlan ReadPlanFile(const std::wstring& aFileName);

}  // namespace kvhost
