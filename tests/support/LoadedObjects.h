#pragma once

// Deletes every live object with a persistent (positive) instance ID: what a
// test loaded from files. Main thread only.
void DeleteLoadedObjects();
