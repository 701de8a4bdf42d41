#pragma once

#include <cstdint>

// The commands of the render-thread stream, numbered as their rows in
// GfxCommands.inc say: the ids are part of the stream format that the client
// writes and the worker reads; gaps are never written.
enum GfxCommand : uint32_t
{
#define GFX_COMMAND(name, number, ...) kGfxCmd_##name = number,
#include "runtime/gfxdevice/threaded/GfxCommands.inc"
#undef GFX_COMMAND
};

// Ids the worker has a handler for: those of the table.
bool IsHandledGfxCommand(uint32_t id);

// The columns of the table's rows (GfxCommands.inc says what each means).
namespace gfxunits
{
enum class Written
{
    Forwarding,
    Threaded,
    Either,
};
enum class Writer
{
    Rides,
    Publishes,
    Waits,
};
enum class Reader
{
    Holds,
    Frees,
};
enum class Lists
{
    Replays,
    Spoils,
};
enum class Decoder
{
    Calls,
    Draws,
    Own,
};
} // namespace gfxunits
