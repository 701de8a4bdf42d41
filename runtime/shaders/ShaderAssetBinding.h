#pragma once

// Joins the shader assets, the script mapper and materials to the Tintforge
// compiler: the asset's parse step, the runtime form's queries, the shader
// lookup the compiler resolves names through, and pass application. The
// shader library installs it at start-up.
void InstallShaderAssetBinding();
