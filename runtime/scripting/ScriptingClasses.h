#pragma once

// Supplies the code of the scripting bridge's engine classes (TextAsset,
// PravikManager, RuntimeInitializeOnLoadManager) to the class registry; the
// start-up calls it before the classes are registered, so that the linker
// cannot leave any of them out.
void RegisterScriptingClasses();
