#include "game/menus/MenuLinks.h"

#include "managed/engine/core/Application.h"

namespace game
{

System::String* MenuLinks::lastScene = nullptr;
int32_t MenuLinks::sceneRequests = 0;
int32_t MenuLinks::levelUpRequests = 0;
int32_t MenuLinks::popupRequests = 0;

void MenuLinks::FadeToScene(System::String* name)
{
    lastScene = name;
    ++sceneRequests;
    TavroEngine::Application::LoadSceneByName(name);
}

void MenuLinks::CurtainToScene(System::String* name)
{
    lastScene = name;
    ++sceneRequests;
    TavroEngine::Application::LoadSceneByName(name);
}

void MenuLinks::OpenLevelUp(int32_t, System::Action* closed)
{
    ++levelUpRequests;
    // No window to wait for: it is closed at once.
    if (closed != nullptr)
        closed->Invoke();
}

void MenuLinks::ShowNotice(System::String*, float, float, System::Action*)
{
    ++popupRequests;
}

pravik::Object* MenuLinks::ShowChoice(System::String*, float, float, System::Action*, System::Action*)
{
    ++popupRequests;
    return nullptr;
}

void MenuLinks::RefreshCloud() {}

void MenuLinks::Reset()
{
    lastScene = nullptr;
    sceneRequests = 0;
    levelUpRequests = 0;
    popupRequests = 0;
}

namespace
{
pravik::FieldInfo kMenuLinksFields[] = {
    PRAVIK_STATIC_FIELD(MenuLinks, lastScene, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(MenuLinks, sceneRequests, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(MenuLinks, levelUpRequests, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(MenuLinks, popupRequests, pravik::kFieldPublic),
};
pravik::MethodInfo kMenuLinksMethods[] = {
    PRAVIK_METHOD(MenuLinks, FadeToScene, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, CurtainToScene, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, OpenLevelUp, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, ShowNotice, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, ShowChoice, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, RefreshCloud, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, Reset, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(MenuLinks, {.image = kGameImage,
                                .name = "MenuLinks",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                .fields = kMenuLinksFields,
                                .methods = kMenuLinksMethods});

} // namespace game
