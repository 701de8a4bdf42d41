#pragma once

class Component;
class UnusedAssetCollector;

// What destroying, cloning and the unused-asset collection ask of the scripting
// bridge about script behaviours (class 114) and the managed heap. The bridge
// installs its implementation when the managed runtime starts; until then the
// defaults answer that no script behaviour and no managed heap exist.
class ILifetimeScripting
{
public:
    virtual ~ILifetimeScripting();

    // Whether the behaviour's destruction has already begun (its destroy
    // notification ran).
    virtual bool IsBehaviourDestructionBegun(Component* behaviour);
    // Gives a freshly produced copy the source's script before its data is read.
    virtual void CopyScriptReference(Component* source, Component* copy);
    // Runs the script's disable notifications on a behaviour about to be freed.
    virtual void RunDisableNotifications(Component* behaviour);

    // The managed-heap walk of the collection: begun before the marking
    // callbacks (false: there is no managed heap to walk), the static fields
    // marked after them, ended when marking is over. Every engine object the
    // walk finds is passed to UnusedAssetCollector::MarkInstanceID.
    virtual bool BeginManagedHeapWalk(UnusedAssetCollector& collector);
    virtual void MarkManagedStaticFields(UnusedAssetCollector& collector);
    virtual void EndManagedHeapWalk(UnusedAssetCollector& collector);
    // A reached behaviour with managed references included: marks its script
    // object and walks on from its managed instance and its running routines.
    // False leaves the behaviour to the generic reference walk.
    virtual bool MarkBehaviourManagedReferences(Component* behaviour, UnusedAssetCollector& collector);
};

ILifetimeScripting& GetLifetimeScripting();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetLifetimeScripting(ILifetimeScripting* lifetimeScripting);
