/*
 * Keeps root transforms in an intrusive doubly linked list, where a node stores the address of the
 * pointer that leads to it, so it can be unlinked without knowing its list. Adding a root that is
 * already linked does nothing.
 */
#include "runtime/scene/SceneRoots.h"

#include "runtime/scene/Transform.h"

void SceneRootList::PushFront(SceneRootNode& node)
{
    node.next = m_First;
    if (m_First != nullptr)
        m_First->link = &node.next;
    m_First = &node;
    node.link = &m_First;
}

void SceneRootList::Unlink(SceneRootNode& node)
{
    // A null link means the node is in no list, so a repeated unlink has no effect.
    if (node.link == nullptr)
        return;
    *node.link = node.next;
    if (node.next != nullptr)
        node.next->link = node.link;
    node.next = nullptr;
    node.link = nullptr;
}

void SceneRootList::UnlinkAll()
{
    while (m_First != nullptr)
        Unlink(*m_First);
}

void SceneRootList::SpliceFront(SceneRootList& other)
{
    if (other.m_First == nullptr)
        return;
    SceneRootNode* last = other.m_First;
    while (last->next != nullptr)
        last = last->next;
    last->next = m_First;
    if (m_First != nullptr)
        m_First->link = &last->next;
    m_First = other.m_First;
    m_First->link = &m_First;
    other.m_First = nullptr;
    // The walk covers the merged list, so roots that were here before get the same scene again.
    for (SceneRootNode* node = m_First; node != nullptr; node = node->next)
        node->Owner()->SetSceneInternal(this);
}

void AddRootTransform(SceneRootList& scene, Transform& t)
{
    SceneRootNode& node = t.GetSceneRootNode();
    if (node.IsLinked())
        return;
    scene.PushFront(node);
    t.SetSceneInternal(&scene);
}

void RemoveFromSceneRoots(Transform& t)
{
    SceneRootList::Unlink(t.GetSceneRootNode());
}
