// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/music/FluidSynth.h"

#include <dlfcn.h>

namespace vortan::platform {

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library's own handler type, without its header: the library comes with FluidSynth.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

FluidSynth Load()
{
    FluidSynth fluid;
    // Global: its functions are then found by name, as if the program were linked with it.
    if (dlopen(VORTAN_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_GLOBAL) == nullptr)
        return fluid;
    bool found = true;
#define VORTAN_FIND(name)                                                                                              \
    fluid.name = reinterpret_cast<decltype(fluid.name)>(dlsym(RTLD_DEFAULT, #name));                                   \
    found = found && fluid.name != nullptr;
    VORTAN_FLUID_FUNCTIONS(VORTAN_FIND)
#undef VORTAN_FIND
    if (!found)
        return fluid;
    fluid.loaded = true;
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid.fluid_set_log_function(level, nullptr, nullptr);
    if (auto* setHandler =
            reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")))
        setHandler(&IgnoreAlsaError);
    return fluid;
}

} // namespace

const FluidSynth& Fluid()
{
    static const FluidSynth fluid = Load();
    return fluid;
}

} // namespace vortan::platform
