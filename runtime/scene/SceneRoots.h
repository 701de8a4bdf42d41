#pragma once

class Transform;

// The link of a root transform in its scene's list of roots: next node and
// the address of the pointer that points at this node (the list head's or the
// previous node's next). Unlinked when both are null. A node lies only inside
// its transform, which it finds from its own place rather than a stored
// pointer, so that the transform's line of local values keeps room for what a
// write to them reads.
struct SceneRootNode
{
    SceneRootNode* next = nullptr;
    SceneRootNode** link = nullptr;

    bool IsLinked() const { return link != nullptr; }
    // The transform the node lies in (defined with Transform).
    Transform* Owner() const;
};

// A scene's list of root transforms. The scene record of the scene manager
// embeds one; a transform's scene is identified by the list it was last added
// to. New roots go to the head.
class SceneRootList
{
public:
    SceneRootList() = default;
    ~SceneRootList() { UnlinkAll(); }
    SceneRootList(const SceneRootList&) = delete;
    SceneRootList& operator=(const SceneRootList&) = delete;

    SceneRootNode* First() const { return m_First; }
    bool IsEmpty() const { return m_First == nullptr; }
    void PushFront(SceneRootNode& node);
    static void Unlink(SceneRootNode& node);
    // Unlinks every root; the transforms stay alive.
    void UnlinkAll();
    // Moves every root of other to the front of this list, in their order.
    void SpliceFront(SceneRootList& other);

private:
    SceneRootNode* m_First = nullptr;
};

// What transforms ask of the scene manager (RuntimeSceneManager.cpp): the
// roots of the scene whose objects are being integrated right now (top of its
// stack) and those of the active scene. Null without a scene manager or such
// a scene: root transforms then join no list.
SceneRootList* GetIntegratingSceneRoots();
SceneRootList* GetActiveSceneRoots();

// Links t at the head of the scene's roots unless it is already linked (then
// nothing changes, not even its scene).
void AddRootTransform(SceneRootList& scene, Transform& t);
// Unlinks t when linked; t keeps its scene.
void RemoveFromSceneRoots(Transform& t);
