#pragma once

#include <string>
#include <vector>

#include "runtime/foundation/startup/EngineStartUp.h"

class GameObject;

// One "OnParticleCollision" as a game object's transform heard it: who heard
// it and the game object it named.
struct RecordedParticleCollision
{
    std::string receiver;
    std::string other;
};

// Puts a handler of the particle collision message on the Transform class, so
// that every game object hears it; it must come before the scene's start-up
// in the program's library list.
EngineLibraryStartUp ParticleMessageRecorderStartUp();
std::vector<RecordedParticleCollision>& RecordedParticleCollisions();
// Runs inside each recorded delivery, after it was recorded, when set.
using ParticleCollisionHook = void (*)(GameObject& receiver);
void SetParticleCollisionHook(ParticleCollisionHook hook);
