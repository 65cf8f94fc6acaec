#include "tests/foundation/LogCapture.h"

#include <memory>

#include "foundation/uVsApplicationInfo.h"

TCaptureOutput::TSink& GlobalLogCapture() {
    static TCaptureOutput::TSink sink;
    // The library may have been restarted since the last call.
    static TVsLogger* addedTo = nullptr;
    TVsLogger& log = VsApplicationInfo()->Log();
    if (addedTo != &log) {
        log.AddOutput(std::make_unique<TCaptureOutput>(sink, true));
        addedTo = &log;
    }
    sink.Clear();
    return sink;
}
