// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fluidsynth.h>

namespace vortan::platform {

// The FluidSynth functions the player calls. The library, and the sound libraries under it, load
// when the first tune does, on its loading thread, instead of with the program: they would make
// every start slower, and the window need not wait for them.
struct FluidSynth
{
    bool loaded = false; // every function below found
#define VORTAN_FLUID_FUNCTION(name) decltype(&::name) name = nullptr;
#define VORTAN_FLUID_FUNCTIONS(F)                                                                                      \
    F(new_fluid_settings)                                                                                              \
    F(delete_fluid_settings)                                                                                           \
    F(fluid_settings_setstr)                                                                                           \
    F(fluid_settings_setint)                                                                                           \
    F(fluid_settings_setnum)                                                                                           \
    F(fluid_settings_getnum)                                                                                           \
    F(new_fluid_synth)                                                                                                 \
    F(delete_fluid_synth)                                                                                              \
    F(fluid_synth_sfload)                                                                                              \
    F(fluid_synth_process)                                                                                             \
    F(fluid_synth_write_float)                                                                                         \
    F(fluid_synth_handle_midi_event)                                                                                   \
    F(fluid_synth_all_notes_off)                                                                                       \
    F(new_fluid_player)                                                                                                \
    F(delete_fluid_player)                                                                                             \
    F(fluid_player_add_mem)                                                                                            \
    F(fluid_player_set_loop)                                                                                           \
    F(fluid_player_set_playback_callback)                                                                              \
    F(fluid_player_set_tick_callback)                                                                                  \
    F(fluid_player_seek)                                                                                               \
    F(fluid_player_play)                                                                                               \
    F(fluid_player_stop)                                                                                               \
    F(fluid_midi_event_get_type)                                                                                       \
    F(new_fluid_audio_driver2)                                                                                         \
    F(delete_fluid_audio_driver)                                                                                       \
    F(new_fluid_file_renderer)                                                                                         \
    F(delete_fluid_file_renderer)                                                                                      \
    F(fluid_file_renderer_process_block)                                                                               \
    F(fluid_set_log_function)
    VORTAN_FLUID_FUNCTIONS(VORTAN_FLUID_FUNCTION)
#undef VORTAN_FLUID_FUNCTION
};

// Loads the library the first time, from any thread, and silences its messages and those of the
// ALSA library under it (the program prints nothing); later calls give the same functions. Each is
// looked up as the linker would, so a test program may stand in for one.
const FluidSynth& Fluid();

} // namespace vortan::platform
