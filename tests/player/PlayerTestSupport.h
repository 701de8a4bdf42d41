#pragma once

// Deletes every persistent object that is still alive, then the persistent
// manager: the end of a test that loaded from files.
void DestroyPersistentManagerAndObjects();
