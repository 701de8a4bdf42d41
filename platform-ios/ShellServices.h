#pragma once

// Hands the shell's services to the engine through the engine's registration
// points: the local file handler with the application's folder roots, the
// documents folder for persistent data, the platform stand-in's reports,
// which reach the engine's log, and the player's platform (the screen
// manager, the preferences, the views' rotation). The player calls it at start-up, before the
// engine starts (the file system takes its local handler when it is made).
void RegisterShellServices();
