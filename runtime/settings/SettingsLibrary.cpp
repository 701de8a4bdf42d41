/*
 * Feeds the settings managers into engine start-up: the start-up record carries the library's tag
 * and a pointer to the registration function, so the classes get registered when that function is
 * called.
 */
#include "runtime/settings/SettingsLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"

void RegisterSettingsClasses()
{
    RegisterClassImplementations<PlayerSettings, InputManager, BuildSettings, QualitySettings, TimeManager>();
}

EngineLibraryStartUp SettingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kSettings, &RegisterSettingsClasses, nullptr};
}
