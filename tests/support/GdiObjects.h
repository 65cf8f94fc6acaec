#pragma once
// How many GDI objects this process can still make. Under Wine GetGuiResources answers 0, so what a test
// leaked shows as fewer objects left.
namespace testsupport {

int GdiObjectsLeft();

}  // namespace testsupport
