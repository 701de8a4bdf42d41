#pragma once

// Gives the scripting bridge's natives what the shell owns: the frame's
// published touches and the rendering view's multiple-touch setting, and the
// preference store in the user defaults. Installed with the shell's services.
void InstallShellBindingHooks();
