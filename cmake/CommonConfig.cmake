# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What every target of the tree is compiled with: warnings (errors with VORTAN_WERROR), the
# sanitizers with VORTAN_SANITIZE, and Qt's defines that turn silent conversions into errors.
add_library(vortan_common_config INTERFACE)

target_compile_options(vortan_common_config INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    $<$<BOOL:${VORTAN_WERROR}>:-Werror>
)
if(VORTAN_SANITIZE)
    target_compile_options(vortan_common_config INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(vortan_common_config INTERFACE -fsanitize=address,undefined)
endif()

target_compile_definitions(vortan_common_config INTERFACE
    QT_NO_CAST_FROM_ASCII                  # a QString from char* only through a named conversion
    QT_NO_CAST_TO_ASCII                    # no QString to const char* behind the reader's back
    QT_NO_CAST_FROM_BYTEARRAY              # nor QByteArray to const char*
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT # a signal's argument never narrows into a slot's
    QT_NO_URL_CAST_FROM_STRING             # a string becomes a URL only when asked
    QT_NO_FOREACH                          # range-for, which does not copy the container
    QT_DISABLE_DEPRECATED_BEFORE=0x060000  # nothing Qt 6 has already retired
)
