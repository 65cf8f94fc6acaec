#pragma once
// Types shared by several foundation units.

// Lower is more severe.
enum TVsLogLevel { llFatalError, llError, llWarning, llInfo, llDebug };
