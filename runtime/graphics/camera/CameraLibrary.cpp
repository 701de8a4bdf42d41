#include "runtime/graphics/camera/CameraLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/camera/Camera.h"

void RegisterCameraClasses()
{
    RegisterClassImplementations<Camera>();
}

EngineLibraryStartUp CameraStartUp()
{
    return EngineLibraryStartUp{&RegisterCameraClasses, nullptr};
}
