#include "runtime/gfxdevice/gles/VertexDeclarationGLES.h"

#include "runtime/foundation/memory/MemoryManager.h"

VertexDeclarationCacheGLES::~VertexDeclarationCacheGLES()
{
    Clear();
}

VertexDeclaration* VertexDeclarationCacheGLES::CreateDeclaration(const VertexChannelsLayout& layout)
{
    return TavroNew<VertexDeclarationGLES>(kMemGfxDevice, layout);
}

void VertexDeclarationCacheGLES::DestroyDeclaration(VertexDeclaration* declaration)
{
    TavroDelete(static_cast<VertexDeclarationGLES*>(declaration), kMemGfxDevice);
}
