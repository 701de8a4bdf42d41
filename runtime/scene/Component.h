#pragma once

#include "runtime/foundation/object/EditorExtension.h"
#include "runtime/foundation/object/MessageIdentifier.h"

class GameObject;

// Base of everything that can be attached to a game object.
class Component : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Component, EditorExtension, 2)
    DECLARE_OBJECT_SERIALIZE()
public:
    Component(MemLabelId label, ObjectCreationMode mode);
    ~Component() override;

    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    // The game object's name when attached, else the class name.
    const char* GetName() const override;
    void SetName(const char* name) override;

    // Operations of components, after those of Object.
    // The interest bits this component wants of its game object's messages.
    virtual uint32_t QueryMessageInterest() { return 0; }
    // True where every component of the class gives the same interest bits
    // at all times, so that a game object asks one of a run of them and
    // never asks again. A class that answers by its own state (or by its
    // game object's) keeps false.
    virtual bool HasClassWideMessageInterest() const { return false; }
    // Told the game object's new combined interest bits.
    virtual void OnMessageInterestChanged(uint32_t bits) { (void)bits; }
    // The component is about to be destroyed, alone or with its game object.
    virtual void WillDestroyComponent() {}
    // The component leaves the active hierarchy (DeactivateMode).
    virtual void Deactivate(int mode) { (void)mode; }

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Set by the game object's component list only.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    // Whether the game object exists and is active in the hierarchy.
    bool IsActive() const;

    // Forwards to the owning game object; nothing when detached.
    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);

private:
    GameObject* m_GameObject = nullptr;
};

// Why a component leaves the active hierarchy.
enum DeactivateMode : int
{
    kNormalDeactivate = 0,
    kWillDestroySingleComponentDeactivate = 1,
    kWillDestroyGameObjectDeactivate = 2,
};
