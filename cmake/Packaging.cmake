# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack -G DEB in a release build gives vortan_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME vortan)
set(CPACK_PACKAGE_VENDOR "The Vortan developers")
set(CPACK_PACKAGE_CONTACT "The Vortan developers <vortan@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "brouiller et débrouiller des fichiers (ce n'est pas du chiffrement)")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description under the summary line; CPack indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vortan brouille un fichier pour qu'il ne se lise pas au premier coup d'œil,
puis le débrouille : un programme de bureau en français (Qt 6), avec son aide
et son air de musique, et l'outil en ligne de commande vortan-cli.

Ce brouillage n'est pas du chiffrement : il ne protège pas un fichier contre
quelqu'un qui cherche vraiment à le lire.")
# The linked libraries come from dpkg-shlibdeps; these are loaded at run time: FluidSynth (opened
# when the tune loads), the SQLite driver of the help viewer, a General MIDI soundfont for the
# tune, the fonts the windows name (Liberation stands in for Times New Roman and Arial) and Qt's
# French texts for the boxes' buttons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "${VORTAN_FLUIDSYNTH_PACKAGE}, libqt6sql6-sqlite, timgm6mb-soundfont | sf2-soundfont-gm, fonts-liberation2, qt6-translations-l10n")

include(CPack)
