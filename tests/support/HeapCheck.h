#pragma once
// The heaps of this process, checked whole after each input of a test that feeds a reader damaged data.
// The hardened test run turns on the heaps' tail checking in its Wine prefix, so that a write just past an
// allocation shows here too, not only a damaged block header.
namespace testsupport {

// True when every heap of the process passes HeapValidate.
bool HeapsValid();

// Checks the heaps when the scope ends, whichever way it ends: one line in a loop body that has early exits,
// after the loop's SCOPED_TRACE so that a failure names the input.
class ScopedHeapCheck {
public:
    ScopedHeapCheck() = default;
    ~ScopedHeapCheck();
    ScopedHeapCheck(const ScopedHeapCheck&) = delete;
    ScopedHeapCheck& operator=(const ScopedHeapCheck&) = delete;
};

}  // namespace testsupport
