// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Cli.h"

int main(int argc, char** argv)
{
    return vortan::cli::Main(argc, argv);
}
