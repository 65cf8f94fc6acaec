#pragma once
// How many GDI objects the process can still create: GetGuiResources answers 0 under Wine, so the objects
// are counted by making brushes until the system refuses one (at most aLimit), then deleting them all.
#include <windows.h>

#include <vector>

namespace testsupport {

inline int CreatableGdiObjects(int aLimit = 200000) {
    std::vector<HBRUSH> made;
    while (static_cast<int>(made.size()) < aLimit) {
        HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        if (!b) break;
        made.push_back(b);
    }
    for (HBRUSH b : made) DeleteObject(b);
    return static_cast<int>(made.size());
}

}  // namespace testsupport
