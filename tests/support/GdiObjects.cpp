#include "tests/support/GdiObjects.h"

#include <windows.h>

#include <vector>

namespace testsupport {

int GdiObjectsLeft() {
    std::vector<HRGN> made;
    made.reserve(70000);
    // Wine's table holds 64 Ki handles and Windows' default quota 10,000 a process: the bound ends the
    // probe where neither would.
    while (made.size() < 200000) {
        HRGN region = CreateRectRgn(0, 0, 1, 1);
        if (!region) break;
        made.push_back(region);
    }
    for (HRGN region : made) DeleteObject(region);
    return static_cast<int>(made.size());
}

}  // namespace testsupport
