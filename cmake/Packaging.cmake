# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack -G DEB in a release build gives vortan_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME vortan)
set(CPACK_PACKAGE_VENDOR "The Vortan developers")
set(CPACK_PACKAGE_CONTACT "The Vortan developers <vortan@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scramble and unscramble files (this is not encryption)")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description under the summary line; CPack indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vortan scrambles a file so that it cannot be read at a glance, then
unscrambles it. It is a desktop program (Qt 6) whose interface and help are
in French, and a command-line tool, vortan-cli, that runs the same jobs for
scripts and pipes. Four kinds of scrambling are offered, two of them with a
key.

This scrambling is not encryption: it does not protect a file against
someone who really tries to read it.")
# The linked libraries come from dpkg-shlibdeps; these are loaded at run time: FluidSynth (opened
# when the tune loads), the SQLite driver of the help viewer, a General MIDI soundfont for the
# tune, the fonts (DejaVu Sans is the sans-serif font Qt gives the menus and boxes, without which a
# minimal system shows them in a monospace one; Liberation stands in for the Times New Roman and
# Arial the windows name) and Qt's French texts for the boxes' buttons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "${VORTAN_FLUIDSYNTH_PACKAGE}, libqt6sql6-sqlite, timgm6mb-soundfont | sf2-soundfont-gm, fonts-dejavu-core, fonts-liberation2, qt6-translations-l10n")

# A stripped install (cpack, cmake --install --strip) also drops the .comment and .note sections,
# as dh_strip does: they hold the compiler's version, nothing the programs need. Install rules run
# in the order they are written, so this comes after the programs are installed and stripped.
install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
    foreach(program vortan vortan-cli)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
")

include(CPack)
