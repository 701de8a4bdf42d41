#pragma once

// Installs the scripting bridge's image-filter hooks: scripts with an image
// callback join their camera's filter lists when enabled and leave them when
// disabled.
void InstallCameraImageFilterHooks();
