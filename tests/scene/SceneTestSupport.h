#pragma once

#include <string>
#include <vector>

#include "runtime/scene/Component.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneRoots.h"
#include "runtime/scene/Transform.h"

// Stand-ins for component classes whose own code lives elsewhere: they take
// the class table's IDs so the registry can make them, and write what reaches
// them into the event log.

// Handles the hierarchy and component messages (takes MeshFilter's ID).
class Recorder : public Component
{
    DECLARE_OBJECT_CLASS(Recorder, Component, 33)
public:
    Recorder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void OnLoaded(int awakeMode) override;
    void Deactivate(int mode) override;
    // Called from OnLoaded once, then cleared.
    void (*onLoadedHook)(Recorder&) = nullptr;
    void (*deactivateHook)(Recorder&) = nullptr;
    // Called from the transform-change handler once, after the event is logged, then cleared.
    void (*transformChangedHook)(Recorder&) = nullptr;
};

// Handles "OnTransformParentChanged" only (takes ParticleAnimator's ID).
class ParentListener : public Component
{
    DECLARE_OBJECT_CLASS(ParentListener, Component, 12)
public:
    ParentListener(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void Deactivate(int mode) override;
};

// The event log: "<game object>:<what>".
std::vector<std::string>& Events();
void ClearEvents();
// Events of one game object, without the prefix.
std::vector<std::string> EventsOf(const std::string& gameObjectName);

// The scene every test's root transforms join: the scene manager's active
// scene, made when there is none.
SceneRootList& TestScene();
// Root transforms of the test scene, head first.
std::vector<Transform*> TestSceneRoots();

// A game object with a Transform (and the listed extra components).
GameObject& MakeObject(const char* name);
GameObject& MakeRecordedObject(const char* name);
Transform& TransformOf(GameObject& gameObject);
// A chain of objects, each the child of the previous one; returns the deepest.
// Destroys a game object, its components and its whole subtree.
void DestroyHierarchy(GameObject& gameObject);
// Destroys every game object still alive (end of a test).
void DestroyAllGameObjects();
