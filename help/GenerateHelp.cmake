# SPDX-FileCopyrightText: 2026 The Vortan developers
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DQHELPGENERATOR=… -DPROJECT_FILE=….qhp -DOUTPUT=…/vortan.HLP -P GenerateHelp.cmake
#
# Runs qhelpgenerator and puts its result at OUTPUT only when it succeeded without a warning:
# qhelpgenerator skips a file it cannot find with a mere warning and still reports success. The
# result is written beside OUTPUT first, so a failed run never leaves a help file that looks new.

cmake_minimum_required(VERSION 3.22)

foreach(variable IN ITEMS QHELPGENERATOR PROJECT_FILE OUTPUT)
    if(NOT ${variable})
        message(FATAL_ERROR "GenerateHelp.cmake: ${variable} is not set")
    endif()
endforeach()

# qhelpgenerator keeps one keyword per identifier and drops the others without a word: a context
# number given twice would quietly open one of the two topics.
file(READ "${PROJECT_FILE}" project)
string(REGEX MATCHALL "<keyword[^>]*>" keywords "${project}")
set(identifiers "")
foreach(keyword IN LISTS keywords)
    if(keyword MATCHES "[ \t\n]id=\"([^\"]*)\"")
        if(CMAKE_MATCH_1 IN_LIST identifiers)
            message(FATAL_ERROR "${PROJECT_FILE}: the keyword id \"${CMAKE_MATCH_1}\" is given twice")
        endif()
        list(APPEND identifiers "${CMAKE_MATCH_1}")
    endif()
endforeach()

set(partial "${OUTPUT}.partial")
file(REMOVE "${partial}")
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(
    COMMAND "${QHELPGENERATOR}" "${PROJECT_FILE}" -o "${partial}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

if(NOT result STREQUAL "0" OR output MATCHES "(Warning|Error|Skipping|Could not|Cannot)")
    file(REMOVE "${partial}")
    message(FATAL_ERROR "qhelpgenerator could not build ${OUTPUT} (exit status: ${result}):\n${output}")
endif()
if(NOT EXISTS "${partial}")
    message(FATAL_ERROR "qhelpgenerator reported success but wrote no ${partial}:\n${output}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
