/*
 * Holds the one shared set of callback arrays, built on first use.
 */
#include "runtime/audio/sound/AudioCallbacks.h"

AudioCallbacks& AudioCallbacks::Get()
{
    static AudioCallbacks callbacks;
    return callbacks;
}
