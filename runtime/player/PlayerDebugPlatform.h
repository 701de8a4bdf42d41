#pragma once

// Gives the scripting bridge's logging natives the build settings'
// development flag and the fatal-error path: a managed exception that nothing
// caught on the main thread ends the process at once, abnormally and without
// clean-up. Installed by the player's start-up once every class is
// initialized.
void InstallPlayerDebugPlatform();
