#pragma once
// A cutting plan as the stand-in host holds it: what a solution of the host carries.
// Lengths are in hundredths, angles in tenths of a degree, as the host gives them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Plugins/Torvel/uICommon.h"

namespace kvhost {

struct TPlanMaterial {
    std::wstring Name;
    TMaterialKind Kind = mk2D;
    int32_t Thickness = 0;
    std::optional<std::wstring> Device;  // none: not assigned to a device
};

struct TPlanPane {
    int32_t Width = 0;
    int32_t Height = 0;
    std::wstring Mark;
    std::wstring Name;
    std::wstring Order;
    int32_t X = 0;
    int32_t Y = 0;
    uint16_t Angle = 0;
};

struct TPlanWaste {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    std::wstring Name;
};

struct TPlanCut {
    bool Curved = false;
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// How the sheet maps its points for the table: optionally mirrored across the sheet, then moved.
struct TPlanTransform {
    bool MirrorX = false;  // x becomes sheet width - x
    bool MirrorY = false;  // y becomes sheet height - y
    int32_t OffsetX = 0, OffsetY = 0;
};

struct TPlanSheet {
    int32_t X = 0, Y = 0;
    int32_t MarginLeft = 0, MarginBottom = 0, MarginRight = 0, MarginTop = 0;
    TPlanMaterial Material;
    TPlanTransform Transform;
    std::vector<TPlanPane> Panes;
    std::vector<TPlanWaste> Wastes;
    std::vector<TPlanCut> Cuts;
};

struct TPlan {
    bool UseOrders = false;
    std::vector<TPlanSheet> Sheets;
};

}  // namespace kvhost
