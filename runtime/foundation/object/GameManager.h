#pragma once

#include "runtime/foundation/object/Object.h"

// Base of the single-instance managers reached through the manager table.
class GameManager : public Object
{
    DECLARE_OBJECT_CLASS(GameManager, Object, 9)
public:
    GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~GameManager() override;

    // Clears every manager-table slot that holds this manager.
    void ReleaseOnMainThread() override;

    // Operations of managers, after those of Object.
    virtual bool ManagerTraitQuery() const { return true; }
    // At application quit, on the managers of the networking slots.
    virtual void NetworkOnApplicationQuit() {}
    // Once per frame, on the managers of the networking slots.
    virtual void NetworkUpdate() {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// Managers of the whole project, stored in the global managers file.
class GlobalGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager, 6)
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~GlobalGameManager() override;

    // The class name.
    const char* GetName() const override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// Managers of one scene, stored in each scene file.
class LevelGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(LevelGameManager, GameManager, 3)
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~LevelGameManager() override;

    // The class name.
    const char* GetName() const override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
