#pragma once

#include <vector>

#include "runtime/foundation/containers/EngineString.h"

// Gives the scripting bridge's natives what the shell owns: the frame's
// published touches and the rendering view's multiple-touch setting, and the
// preference store in the user defaults. Installed with the shell's services.
void InstallShellScriptPlatform();

// Puts the shell's device facts (language, reachability, system, processor,
// memory, model, identifier) and its URL opening in place of the player's
// neutral answers. The engine's start-up installs the player's, so this runs
// after it.
void InstallShellApplicationPlatform();

// The URLs scripts asked the shell to open, oldest first. The platform
// stand-in opens nothing; the list is what a test reads.
using ShellOpenedURLList = std::vector<EngineString, LabelAllocator<EngineString, kMemString>>;
const ShellOpenedURLList& GetShellOpenedURLs();
void ClearShellOpenedURLs();
