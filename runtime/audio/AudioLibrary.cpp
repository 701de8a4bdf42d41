/*
 * Hands engine start-up a function that registers the implementations of the audio classes;
 * building the entry registers nothing by itself, as it only carries the function's address.
 */
#include "runtime/audio/AudioLibrary.h"

#include "runtime/audio/AudioBehaviour.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/foundation/object/ClassTable.h"

namespace
{
void SupplyAudioClasses()
{
    RegisterClassImplementations<AudioManager, SampleClip, AudioClip, AudioBehaviour, AudioListener,
                                 AudioSource>();
}
} // namespace

EngineLibraryStartUp AudioStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kAudio, &SupplyAudioClasses, nullptr};
}
