#pragma once

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/threaded/GfxCommands.h"
#include "runtime/gfxdevice/threaded/ThreadedCommandUnits.h"

class ThreadedDisplayList;

// The rows of GfxCommands.inc as types, for the client that writes the
// commands and the worker that reads them: both go through a command's form,
// so that neither can reserve a unit the other does not.
namespace gfxunits
{
// A command's columns, its Units (a UnitList) and, when the worker calls the
// device operation of its name, that operation (kOperation).
template <GfxCommand Id> struct CommandForm;

#define GFX_COMMAND_OPERATION_Calls(name) static constexpr auto kOperation = &GfxDevice::name;
#define GFX_COMMAND_OPERATION_Draws(name) static constexpr auto kOperation = &GfxDevice::name;
#define GFX_COMMAND_OPERATION_Own(name)
#define GFX_COMMAND(name, number, written, writer, reader, lists, decoder, ...)                              \
    template <> struct CommandForm<kGfxCmd_##name>                                                           \
    {                                                                                                        \
        using Units = UnitList<__VA_ARGS__>;                                                                 \
        static constexpr Written kWritten = Written::written;                                                \
        static constexpr Writer kWriter = Writer::writer;                                                    \
        static constexpr Reader kReader = Reader::reader;                                                    \
        static constexpr Lists kLists = Lists::lists;                                                        \
        static constexpr Decoder kDecoder = Decoder::decoder;                                                \
        GFX_COMMAND_OPERATION_##decoder(name)                                                                \
    };
#include "runtime/gfxdevice/threaded/GfxCommands.inc"
#undef GFX_COMMAND
#undef GFX_COMMAND_OPERATION_Calls
#undef GFX_COMMAND_OPERATION_Draws
#undef GFX_COMMAND_OPERATION_Own
} // namespace gfxunits
