// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// vortan-tunegen: writes the program's background tune as a standard MIDI file.
//   vortan-tunegen OUT.mid            the tune
//   vortan-tunegen --short OUT.mid    a one-and-a-half-second tune for the tests

#include "MidiWriter.h"
#include "Tune.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    const bool brief = argc == 3 && std::strcmp(argv[1], "--short") == 0;
    if (argc != 2 && !brief) {
        std::fprintf(stderr, "Usage : vortan-tunegen [--short] FICHIER.mid\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    try {
        const auto bytes = brief ? vortan::tunegen::ShortTune() : vortan::tunegen::VortanTune();
        if (!vortan::tunegen::WriteFile(path, bytes)) {
            std::fprintf(stderr, "vortan-tunegen : impossible d'écrire « %s »\n", path);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vortan-tunegen : %s\n", error.what());
        return 1;
    }
    return 0;
}
