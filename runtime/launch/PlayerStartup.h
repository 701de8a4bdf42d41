#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Brings the player up in the order the shell needs and takes it down again.
// The shell calls, on the main thread: RuntimeInitialize once the command
// line is parsed, StartPlayerScriptingRuntime, PlayerInitEngineNoGraphics,
// PlayerInitEngineGraphics once the graphics device exists, and
// PlayerStartFirstScene; frames follow (PlayerLoop); at the end PlayerCleanup
// and RuntimeCleanup. A start-up step that answers false has printed one
// console line; the shell then prints its own and exits with status 1.

class AsyncOperation;

// The core runtime: the main thread, the file system and the one engine
// start-up (memory services, static initializations, the command line and
// every engine class with its initializer) with the application's one list
// (EngineLibraries()) and, last, the shell's row (EngineLibrary::kShell: the
// platform's implementations). False when the class table does not match;
// idempotent until RuntimeCleanup, after which it starts the engine anew.
bool RuntimeInitialize(int argc, char** argv, const EngineLibraryStartUp& shell = {});
// The managed runtime on its folder beside the data ("<data>/Managed").
bool StartPlayerScriptingRuntime(const char* managedFolder);

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder);
// The engine's worker threads and services that need no data: always true.
bool InitializeEngine();
bool PlayerInitEngineGraphics();
// Prints the version banner once; always true.
bool InitializeEngineGraphics();
// False when the first scene's files could not be read (the load reported why).
bool PlayerStartFirstScene();
// Loads level0 with sharedassets0.assets in the first-scene mode; the
// asynchronous form returns the operation (the caller holds one reference),
// the synchronous one waits for every queued load and returns null.
AsyncOperation* PlayerLoadFirstScene(bool asynchronous);

// Scripts may refuse (an "OnApplicationQuit" handler cancels): false and
// nothing changed. True when the engine was shut down.
bool PlayerCleanup(bool force);
void CleanupEngine();
// Game objects first, so components see their game objects die the normal
// way; managers last.
void DestroyAllObjects();
bool CleanupEngineGraphics();
void RuntimeCleanup();

void RegisterBuiltinResourcePaths(const char* applicationFolder);

bool IsRuntimeInitialized();
bool IsEngineGraphicsInitialized();
