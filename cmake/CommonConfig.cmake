# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What every target of the tree is compiled with: warnings (errors with VORTAN_WERROR), the
# sanitizers with VORTAN_SANITIZE, Debian's hardening flags, and Qt's defines that turn silent
# conversions into errors. Each target takes it with vortan_target_config().
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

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

# Hardening, as dpkg-buildflags gives it to Debian's packages, so the package built here is no
# weaker than one built by debhelper. Each flag only where the compiler knows it (-fcf-protection
# is x86 only).
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)
set_target_properties(vortan_common_config PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "VORTAN_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
        target_compile_options(vortan_common_config INTERFACE ${flag})
    endif()
endforeach()
check_linker_flag(CXX "LINKER:-z,relro,-z,now" VORTAN_HAS_RELRO_NOW)
if(VORTAN_HAS_RELRO_NOW)
    target_link_options(vortan_common_config INTERFACE "LINKER:-z,relro,-z,now")
endif()
# _FORTIFY_SOURCE needs optimisation (glibc warns without it), and it hides the string and memory
# calls from the address sanitizer's own checks.
if(NOT VORTAN_SANITIZE)
    target_compile_definitions(vortan_common_config INTERFACE
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()

# A QString from char* only through a named conversion. Tests spell their expected texts as plain
# literals: their targets set VORTAN_ASCII_LITERALS to go without this rule.
target_compile_definitions(vortan_common_config INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:VORTAN_ASCII_LITERALS>>>:QT_NO_CAST_FROM_ASCII>)
target_compile_definitions(vortan_common_config INTERFACE
    QT_NO_CAST_TO_ASCII                    # no QString to const char* behind the reader's back
    QT_NO_CAST_FROM_BYTEARRAY              # nor QByteArray to const char*
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT # a signal's argument never narrows into a slot's
    QT_NO_URL_CAST_FROM_STRING             # a string becomes a URL only when asked
    QT_NO_FOREACH                          # range-for, which does not copy the container
    QT_DISABLE_DEPRECATED_BEFORE=0x060000  # nothing Qt 6 has already retired
)

# vortan_target_config(TARGET): the shared flags above, for one target of the tree.
function(vortan_target_config target)
    target_link_libraries(${target} PRIVATE vortan_common_config)
endfunction()
