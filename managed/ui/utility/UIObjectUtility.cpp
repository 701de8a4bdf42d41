/*
 * Destroys engine objects either at once or deferred, one method choosing by play state and the
 * other by whether this is the editor.
 */
#include "managed/ui/utility/UIObjectUtility.h"

#include "managed/engine/core/Application.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"

namespace TavroEngine::UI
{

void UIObjectUtility::SafeDestroy(Object* target)
{
    if (!Object::op_Implicit(target))
        return;
    if (Application::get_isPlaying())
    {
        // Destroy is deferred, so without this the parent would still list the object among its
        // children until the frame ends.
        if (auto* gameObject = pravik::As<GameObject>(target))
            gameObject->get_transform()->set_parent(nullptr);
        Object::Destroy(target);
    }
    else
    {
        Object::DestroyImmediate(target);
    }
}

void UIObjectUtility::SafeDestroyImmediate(Object* target)
{
    if (!Object::op_Implicit(target))
        return;
    // Play mode in the editor also takes this branch, where SafeDestroy would defer.
    if (Application::get_isEditor())
        Object::DestroyImmediate(target);
    else
        Object::Destroy(target);
}

} // namespace TavroEngine::UI
