#pragma once

// Answers the asset-bundle code's questions about the build and the scripts:
// the layout hashes from the build settings that bundles without type trees
// are held against, and whether an object's managed wrapper is of a requested
// managed type. Installed by the player's start-up once every class is
// initialized.
void InstallAssetBundleBuildChecks();
