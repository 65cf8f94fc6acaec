#pragma once
// The heaps of this process, checked whole after each input of a test that feeds a reader damaged data.
// The hardened test run turns on the heaps' tail checking in its Wine prefix, so that a write just past an
// allocation shows here too, not only a damaged block header.
namespace testsupport {

// True when every heap of the process passes HeapValidate.
bool HeapsValid();

}  // namespace testsupport
