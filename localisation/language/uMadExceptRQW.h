#pragma once
// The crash reporter's texts: English defaults by text name, or the words of a registered language
// manager, pushed into the reporter's settings and put into every assistant it creates.
#include <string>

#include "localisation/language/RQWLangManager.h"
#include "platform/crash/CrashSettings.h"

// Unit start-up: creates the default table with its 42 texts.
void RegisterDefaultMadTexts();
// Unit shut-down: frees the default table, withdraws the registered manager and takes the
// assistant hook back out.
void FreeDefaultMadTexts() noexcept;

// With a registered manager its caption of that name (empty when it has none), else the default
// text; empty for a name that is neither.
std::wstring GetMadText(const std::string& aName);

// From now on the texts come from aManager (none: the defaults again), until it is destroyed;
// installs TranslateAssistant as the reporter's assistant hook.
void SetMadExceptLangManager(TRQWLangManager* aManager);
// Sets the reporter's 26 module texts to GetMadText of their names.
void UpdateMadExceptTexts();
// The assistant hook: the reporter configures titles and captions with text names; each becomes its
// text. Edit fields and images keep what they have.
void TranslateAssistant(crash::TAssistant& aAssistant);
