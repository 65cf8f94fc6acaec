/*
 * Validates the process's heaps one by one until one fails, which the scope guard reports as a
 * non-fatal test failure.
 */
#include "tests/support/HeapCheck.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace testsupport {

bool HeapsValid() {
    std::vector<HANDLE> heaps(16);
    for (;;) {
        const DWORD n = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
        // A larger count means the array was too small: 20 heaps grow it to 20 and ask again.
        if (n <= heaps.size()) {
            heaps.resize(n);
            break;
        }
        heaps.resize(n);
    }
    for (HANDLE heap : heaps)
        if (!HeapValidate(heap, 0, nullptr)) return false;
    return true;
}

ScopedHeapCheck::~ScopedHeapCheck() { EXPECT_TRUE(HeapsValid()) << "a heap of the process is damaged"; }

}  // namespace testsupport
