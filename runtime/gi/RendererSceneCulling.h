#pragma once

// Installs the renderer scene's side of the culling services: its node table
// as the first renderer set, its dirty bounds and its add-remove lock. The
// scene has no lights of its own to report.
void InstallRendererSceneCulling();
