#pragma once

// What a reload of every texture (a new master texture limit, the device's
// resource reload) asks of the libraries above the textures that hold
// textures of their own or data made from them: the procedural materials
// unload and reload theirs, then every sprite rebuilds its texture-dependent
// data. Each library installs its implementation at its start-up; until then
// the interfaces' own answers hold: there is nothing to follow the reload.

class IProceduralTextures
{
public:
    virtual ~IProceduralTextures() = default;
    virtual void TexturesReloaded(bool, bool) {}
};
IProceduralTextures& GetProceduralTextures();
void SetProceduralTextures(IProceduralTextures* textures);

class ISpriteTextures
{
public:
    virtual ~ISpriteTextures() = default;
    virtual void TexturesReloaded(bool, bool) {}
};
ISpriteTextures& GetSpriteTextures();
void SetSpriteTextures(ISpriteTextures* textures);
