// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <future>

namespace {

constexpr const char* UsageText = R"(Utilisation : vortan [FICHIER]
              vortan --help | --version

Brouille et débrouille des fichiers, dans une fenêtre. Ce brouillage n'est PAS
du chiffrement : il ne protège pas un fichier contre qui veut vraiment le lire.

  FICHIER      choisi d'avance dans le volet Source, qui s'ouvre dans son
               dossier (un dossier y est simplement ouvert)
  -h, --help   affiche cette aide
  --version    affiche la version

Les options de Qt (-platform, -style...) sont acceptées.
L'aide et l'air de musique sont cherchés dans le dossier de départ, puis dans
le dossier des données installées. Voir vortan(1) ; en ligne de commande,
vortan-cli(1).
)";

int UsageFailure(const QString& text)
{
    std::fprintf(stderr, "vortan : %s\nEssayez « vortan --help » pour en savoir plus.\n", qUtf8Printable(text));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before the application object exists: no window, no display needed.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            return std::fputs(UsageText, stdout) >= 0 ? 0 : 1;
        if (std::strcmp(argv[i], "--version") == 0)
            return std::puts("vortan " VORTAN_VERSION) >= 0 ? 0 : 1;
    }

    if (const char* option = vortan::UnknownOption(argc, argv))
        return UsageFailure(QStringLiteral("option inconnue « %1 ».").arg(QFile::decodeName(option)));

    // Where the program was started: the panes open there, and the help file and the tune are
    // looked for there first. Its name only: the folder itself is read on a thread.
    const QString startFolder = QDir::currentPath();
    // The system's font configuration, loaded while the application object is made: the first
    // paint would otherwise load it on this thread while the user waits. FcInit is what Qt's font
    // database calls first, and returns at once once the configuration is loaded; a failure is
    // Qt's to meet and report, as without this.
    std::future<void> fontConfig = std::async(std::launch::async, [] { FcInit(); });
    const QByteArray platform = vortan::PreferredPlatform(argc, argv);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    vortan::VortanApplication application(argc, argv); // takes Qt's own options out of argv
    if (!platform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM"); // the program's choice, not one for whatever it starts
    QStringList files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QFile::decodeName(argv[i]);
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            return UsageFailure(QStringLiteral("option inconnue « %1 ».").arg(argument));
        } else {
            files.append(argument);
        }
    }
    fontConfig.wait(); // before anything measures text, or Qt would load it a second time meanwhile
    if (files.size() > 1)
        return UsageFailure(QStringLiteral("un seul FICHIER à la fois."));
    return vortan::RunVortan(application, files.isEmpty() ? QString() : QFileInfo(files.front()).absoluteFilePath(),
                             startFolder);
}
