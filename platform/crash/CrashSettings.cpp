#include "platform/crash/CrashSettings.h"

#include <utility>

namespace crash {

namespace {
TAssistantCreateHook assistantHook = nullptr;
}

TModuleSettings& ModuleSettings() {
    static TModuleSettings settings;
    return settings;
}

TAssistantCreateHook SetAssistantCreateHook(TAssistantCreateHook Hook) noexcept {
    return std::exchange(assistantHook, Hook);
}

TAssistantCreateHook AssistantCreateHook() noexcept { return assistantHook; }

void AssistantCreated(TAssistant& Assistant) {
    if (assistantHook) assistantHook(Assistant);
}

}  // namespace crash
