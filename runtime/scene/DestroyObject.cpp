/*
 * Carries out immediate and delayed destruction of objects, refusing it where an activation, a
 * restricted callback or a component dependency stands in the way. DestroyObjectWithChecks chooses
 * the path by class: a single component is deactivated, notified and unlinked, while a game object
 * goes with its whole hierarchy. Delayed destruction queues a call on the manager and comes back
 * through the same entry when that call runs. A hierarchy is walked twice, first to mark and then
 * to collect into a delete batch, and the being-destroyed mark on each game object links the two
 * walks. Refusals on these paths are logged, not returned.
 */
#include "runtime/scene/DestroyObject.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/scene/BatchDelete.h"
#include "runtime/scene/ComponentRequirements.h"
#include "runtime/scene/ComponentScripting.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LifetimeScripting.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/Transform.h"

namespace
{
// Delayed destruction: frame and fixed time bases, carried out at shutdown.
constexpr uint32_t kDelayedDestroyModeFlags = 67;

const char* const kMultipleDestroyMessage = "Destroying object multiple times. Don't use DestroyImmediate on "
                                            "the same object in OnDisable or OnDestroy.";

void ReportDestroyError(const char* message, int32_t instanceID)
{
    ReportMessage(message, 0, "", __LINE__, kLogModeError, instanceID);
}

// Takes an ID rather than a pointer so that it can be asked after a callback may have deleted the
// object, when touching the object itself would be invalid.
bool IsAlive(int32_t instanceID)
{
    return FindLiveObjectByInstanceID(instanceID) != nullptr;
}

bool IsScriptBehaviour(const Object& object)
{
    return IsDerivedFrom(object.GetClassID(), ClassID::kPravikBehaviour);
}

// The refusals come first and leave the component untouched; after them the order is deactivate,
// notify, unlink, delete. Force skips only the CanRemoveComponent test, so the activation,
// callback and RectTransform refusals hold for forced calls too.
void DestroyComponentWithChecks(Component& component, bool force)
{
    // Copied up front because the deactivation and notification below may delete the component,
    // after which its ID could no longer be read from it.
    int32_t instanceID = component.GetInstanceID();
    if (IsScriptBehaviour(component) && GetLifetimeScripting().IsBehaviourDestructionBegun(&component))
    {
        ReportDestroyError(kMultipleDestroyMessage, 0);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // Without a game object there is no activation state, dependent component or component list to
    // respect, so the component is notified and deleted directly.
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DestroyObjectUnchecked(&component);
        return;
    }
    if (IsImmediateDestroyForbidden())
    {
        ReportDestroyError(
            "Destroying components immediately is not permitted during physics trigger/contact, "
            "animation event callbacks or OnValidate. You must use Destroy instead.",
            instanceID);
        return;
    }
    if (gameObject->IsBeingDestroyed())
    {
        ReportDestroyError(kMultipleDestroyMessage, 0);
        return;
    }
    if (gameObject->IsActivationInProgress())
    {
        ReportDestroyError("Cannot destroy Component while GameObject is being activated or deactivated.",
                           gameObject->GetInstanceID());
        return;
    }
    if (!force)
    {
        EngineString error;
        if (!CanRemoveComponent(component, error))
        {
            // A component its game object does not list is refused without a
            // reason; the internal-failure text keeps that refusal visible.
            ReportDestroyError(error.empty() ? "Component Removing internal failure" : error.c_str(),
                               instanceID);
            return;
        }
    }
    // CanRemoveComponent compares with the plain Transform's ID only, so the derived class needs
    // its own test, placed outside the force condition.
    if (IsDerivedFrom(component.GetClassID(), RectTransform::kClassID))
    {
        ReportMessageFormat(kLogModeError, instanceID, __LINE__,
                            "Can't destroy RectTransform component of '%s'. If you want to destroy the game "
                            "object, please call 'Destroy' on the game object instead. Destroying the "
                            "RectTransform component is not allowed.",
                            gameObject->GetName());
        return;
    }
    if (gameObject->IsActive())
    {
        // Deactivation can run code that destroys this very component. The liveness test after it,
        // like the one after WillDestroyComponent, ends the work before the reference is used
        // again.
        component.Deactivate(kWillDestroySingleComponentDeactivate);
        if (!IsAlive(instanceID))
            return;
    }
    component.WillDestroyComponent();
    if (!IsAlive(instanceID))
        return;
    // The notifications may have moved things; look the game object up again.
    gameObject = component.GetGameObjectPtr();
    // The value -1 stands both for a game object that is gone and for one that does not list the
    // component. Either way there is nothing to unlink: the error is logged and the component is
    // still deleted.
    int index = gameObject != nullptr ? gameObject->IndexOfComponent(&component) : -1;
    if (index < 0)
        ReportDestroyError("Component Removing internal failure", 0);
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroyObjectUnchecked(&component);
}

// Looks one level up only, and answers false for a game object with no transform, no parent, or a
// parent transform without a game object.
bool ParentIsActivating(GameObject& gameObject)
{
    Transform* transform = gameObject.FindTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr && parent->GetGameObjectPtr() != nullptr &&
           parent->GetGameObjectPtr()->IsActivationInProgress();
}

// Checks the root and its direct parent only. Descendants that are in the middle of an activation
// are dealt with one by one during the marking and collecting walks.
void DestroyGameObjectWithChecks(GameObject& gameObject)
{
    int32_t instanceID = gameObject.GetInstanceID();
    if (IsImmediateDestroyForbidden())
    {
        ReportDestroyError(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
            "animation event callbacks or OnValidate. You must use Destroy instead.",
            instanceID);
        return;
    }
    if (gameObject.IsBeingDestroyed())
    {
        ReportDestroyError(kMultipleDestroyMessage, 0);
        return;
    }
    if (gameObject.IsActivationInProgress() || ParentIsActivating(gameObject))
    {
        ReportDestroyError("Cannot destroy GameObject while it is being activated or deactivated.",
                           instanceID);
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

const char* const kActivatingGameObjectMessage =
    "Cannot destroy GameObject while it is being activated or deactivated.";

// Marks parents before children and adds each game object plus its components to the count: a root
// with 3 components and one child with 2 gives 4 + 3 = 7. A game object in the middle of an
// activation is reported and left unmarked, and the walk does not descend below it.
void MarkHierarchy(GameObject& gameObject, uint32_t& count)
{
    // Reached a second time (only through damaged links): already marked.
    if (gameObject.IsBeingDestroyed())
        return;
    if (gameObject.IsActivationInProgress())
    {
        ReportDestroyError(kActivatingGameObjectMessage, gameObject.GetInstanceID());
        return;
    }
    gameObject.MarkBeingDestroyed();
    count += uint32_t(gameObject.GetComponentCount()) + 1;
    if (Transform* transform = gameObject.FindTransform())
        for (int i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                MarkHierarchy(*child, count);
}

// Persistence is ended while the object still exists, before the batch takes it.
void CollectForDeletion(DeleteBatch& batch, Object& object)
{
    if (object.IsPersistent())
        GetObjectPersistence().MakeObjectUnpersistent(object.GetInstanceID(), 1);
    AddToDeleteBatch(batch, &object);
}

// Adds children first, then the game object's own components, then the game object itself, so the
// batch receives each owner after what it owns. TakeForDeletion lets a game object through once,
// which also stops the recursion if damaged links lead back to it.
void CollectHierarchy(DeleteBatch& batch, GameObject& gameObject)
{
    Transform* transform = gameObject.FindTransform();
    if (gameObject.IsActivationInProgress())
    {
        ReportDestroyError(kActivatingGameObjectMessage, gameObject.GetInstanceID());
        if (transform != nullptr)
            transform->RemoveFromParent(true);
        return;
    }
    // Unmarked (its activation pass ran while marking) or already collected.
    if (!gameObject.IsBeingDestroyed() || !gameObject.TakeForDeletion())
        return;
    if (transform != nullptr)
        for (int i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                CollectHierarchy(batch, *child);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentAt(i))
            CollectForDeletion(batch, *component);
    CollectForDeletion(batch, gameObject);
}

// Passes force as false, so dependencies are judged when the call runs, not when it was queued: a
// component whose dependents have gone in the meantime can be removed.
void DestroyDelayedCallback(Object* object, void*)
{
    DestroyObjectWithChecks(object, false);
}
} // namespace

void DestroyObjectWithChecks(Object* object, bool force)
{
    if (object == nullptr)
        return;
    // The class ID decides the path and makes each static_cast below valid, since a cast is
    // reached only after the matching derived-from test.
    int32_t classID = object->GetClassID();
    if (IsDerivedFrom(classID, Component::kClassID))
        DestroyComponentWithChecks(*static_cast<Component*>(object), force);
    else if (IsDerivedFrom(classID, GameObject::kClassID))
        DestroyGameObjectWithChecks(*static_cast<GameObject*>(object));
    // The asset bundle may have no class record in the build, where a
    // derived-from test on its ID never fires; the guard compares the ID itself.
    else if (classID == ClassID::kAssetBundle)
        ReportDestroyError(
            "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
            "destroy an AssetBundle.",
            object->GetInstanceID());
    else
        DestroyObjectUnchecked(object);
}

// Makes no check of its own when it queues; refusals are logged once the call runs.
void DestroyObjectDelayed(Object* object, float delaySeconds)
{
    // Without the manager no pass would ever run the call, and the object
    // would outlive every reference to it: it goes now, by the same rules.
    if (GetDelayedCallManager() == nullptr)
    {
        DestroyObjectWithChecks(object, false);
        return;
    }
    // The call is queued under the object's instance ID, with 0 for a null object. The callback
    // needs no user data, hence no clean-up function either, and the zero repeat rate asks for a
    // single run.
    QueueDelayedCall(&DestroyDelayedCallback, object != nullptr ? object->GetInstanceID() : 0, nullptr,
                     nullptr, kDelayedDestroyModeFlags, delaySeconds, 0.0f);
}

// A script is named after its script class, so a class "Mover" gives "Mover (Script)"; without a
// script class only the suffix remains. Other components take their registered class name.
EngineString GetComponentDisplayName(Component& component)
{
    if (IsScriptBehaviour(component))
    {
        IComponentScripting& hooks = GetComponentScripting();
        ScriptingClassPtr scriptClass = hooks.GetBehaviourScriptClass(&component);
        EngineString name(scriptClass != nullptr ? hooks.GetClassName(scriptClass) : "");
        name += " (Script)";
        return name;
    }
    return EngineString(GetObjectRegistry().ClassNameOf(component.GetClassID()));
}

// Answers whether the component may go without leaving another one short of a requirement. A false
// answer with an empty error means that the component has no game object or is not listed by it;
// the other refusals fill in the text.
bool CanRemoveComponent(Component& component, EngineString& error)
{
    error.clear();
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->IndexOfComponent(&component) < 0)
        return false;
    int32_t classID = component.GetClassID();
    if (classID == Transform::kClassID)
    {
        error = PrintfToString("Can't destroy Transform component of '%s'. If you want to destroy the game "
                               "object, please call 'Destroy' on the game object instead. Destroying the "
                               "transform component is not allowed.",
                               gameObject->GetName());
        return false;
    }

    IComponentScripting& hooks = GetComponentScripting();
    bool script = IsScriptBehaviour(component);
    ScriptingClassPtr scriptClass = script ? hooks.GetBehaviourScriptClass(&component) : nullptr;
    EngineString dependents;
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        int32_t entryClass = gameObject->GetComponentClassIDAt(i);
        const dynamic_array<int32_t>& required = GetRequiredComponents(entryClass);
        // The binary search relies on the required IDs being in ascending order and matches exact
        // class IDs only.
        if (std::binary_search(required.begin(), required.end(), classID))
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += GetObjectRegistry().ClassNameOf(entryClass);
        }
        // Scripts count as the same kind only when they share a script class, because their
        // component class alone does not tell them apart. With no script class the count stays 0,
        // so any dependent blocks the removal.
        if (script)
        {
            Component* other = gameObject->GetComponentAt(i);
            if (scriptClass != nullptr && other != nullptr && IsScriptBehaviour(*other) &&
                hooks.GetBehaviourScriptClass(other) == scriptClass)
                ++sameKind;
        }
        else if (entryClass == classID)
        {
            ++sameKind;
        }
    }
    // The count normally includes the component itself, so 1 means it is the last of its kind.
    // With two of a kind the count is 2 and one may go despite dependents, since the other still
    // meets the requirement.
    if (sameKind <= 1 && !dependents.empty())
    {
        error = PrintfToString("Can't remove %s because %s depends on it",
                               GetComponentDisplayName(component).c_str(), dependents.c_str());
        return false;
    }
    return true;
}

// Deactivates the hierarchy before this call marks anything in it, then marks, detaches the root
// from its parent, collects and flushes.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(kWillDestroyGameObjectDeactivate);
    uint32_t count = 0;
    MarkHierarchy(gameObject, count);
    if (Transform* transform = gameObject.FindTransform())
        transform->RemoveFromParent(true);
    // A marked game object adds at least 1, so zero means that the root itself was not marked, and
    // there is nothing to collect.
    if (count == 0)
        return;
    DeleteBatch batch;
    AllocateDeleteBatch(batch, DeleteBatch::kMaxObjects);
    CollectHierarchy(batch, gameObject);
    FlushDeleteBatch(batch);
}
