#include "runtime/audio/AudioLibrary.h"

#include "runtime/audio/AudioManager.h"
#include "runtime/foundation/object/ClassTable.h"

namespace
{
void SupplyAudioClasses()
{
    RegisterClassImplementations<AudioManager>();
}
} // namespace

EngineLibraryStartUp AudioStartUp()
{
    return EngineLibraryStartUp{&SupplyAudioClasses, nullptr};
}
