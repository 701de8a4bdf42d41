/*
 * Sets up a scene whose script mapper holds one bare shader under the sprite shader's name, and
 * puts that mapper in the manager table once the base scene is up. Teardown undoes this in reverse
 * order, with the base scene going last.
 */
#include "tests/game/toolkit2d/ToolkitSceneTest.h"

#include <string>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"

void ToolkitSceneTest::SetUp()
{
    GameSceneTest::SetUp();
    m_Shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    // Its properties only: the tests draw nothing.
    auto* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
    shader->SetScript(EngineString(std::string("Shader \"") +
                                   game::px2dRuntimeCollectionBuilder::kShaderName +
                                   "\" { Properties { _MainTex (\"Atlas\", 2D) = \"white\" {} } "
                                   "SubShader { Pass { } } }"));
    m_Shaders->AddShader(shader, EngineString(game::px2dRuntimeCollectionBuilder::kShaderName));
    SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);
}

void ToolkitSceneTest::TearDown()
{
    // The table entry is cleared before the mapper is destroyed, so the table is not left pointing
    // at a dead object.
    SetManagerPtrInTable(kManagerScriptMapper, nullptr);
    DestroyObjectUnchecked(m_Shaders);
    GameSceneTest::TearDown();
}
