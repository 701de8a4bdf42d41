#pragma once

// Gives the scripting bridge's input and clock natives the input manager and
// the time manager. Either manager may be missing (before the managers file
// is loaded): the natives then read no input and zero clocks. Installed by
// the player's start-up once every class is initialized.
void InstallPlayerScriptBindingHooks();
