// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include <array>
#include <string_view>
#include <utility>

namespace vortan::cli {

namespace {

// Turns the words of a command line into either a filled Options or a UsageError holding one
// French sentence, and keeps the help text. ParseArguments looks for help or version first, takes
// the command from the first word, then walks the rest, sorting options from operands; OptionValue
// moves the walk's index when a value stands in a word of its own. Checks that depend on several
// words wait until the walk is over, since options may come after the operands. The first mistake
// met ends the parse, so a message names one problem at a time.
constexpr std::array<std::pair<const char*, ScrambleKind>, 4> KindNames = {{
    {"simple-cs", ScrambleKind::SimpleCS},
    {"simple-om", ScrambleKind::SimpleOM},
    {"keyed-cs", ScrambleKind::KeyedCS},
    {"keyed-om", ScrambleKind::KeyedOM},
}};

// Shown in the messages about --kind. It repeats the names of KindNames by hand, so a kind added
// there must be added here and in HelpText too.
constexpr const char* KindList = "simple-cs, simple-om, keyed-cs ou keyed-om";

// Exact, case-sensitive match: "Keyed-CS" or an empty name gives nothing, which the caller turns
// into a message.
std::optional<ScrambleKind> KindFromName(std::string_view name)
{
    for (const auto& [text, kind] : KindNames) {
        if (name == text) {
            return kind;
        }
    }
    return std::nullopt;
}

UsageError Usage(std::string text)
{
    return UsageError{std::move(text)};
}

// "--name VALUE" or "--name=VALUE": the value, moving `i` past it, or nothing when `argument` is
// not this option. `missing` is set when the value is absent.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::size_t& i, std::string_view name,
                                       bool& missing)
{
    const std::string& argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size()) {
            // An empty string rather than nothing: nothing would mean "not this option", and the
            // caller would go on to report the word as unknown instead of lacking its value.
            missing = true;
            return std::string();
        }
        // The next word is the value whatever it looks like, so "--key-file --force" names a file
        // called "--force". `i` is left on the value and the caller's loop steps past it: with
        // "--kind" at 1, the value is read at 2 and the walk resumes at 3.
        return arguments[++i];
    }
    // The size test keeps the index of the '=' in range, and the '=' itself keeps a longer word
    // such as "--kinds=x" from passing for "--kind".
    if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 && argument[name.size()] == '=') {
        // Only the '=' right after the name separates: "--key-file=a=b" gives "a=b". "--kind="
        // gives an empty value, which the caller refuses like a missing one.
        return argument.substr(name.size() + 1);
    }
    return std::nullopt;
}

} // namespace

ParseResult ParseArguments(const std::vector<std::string>& arguments)
{
    // Help and version win over anything else before "--", mistakes included.
    for (const std::string& argument : arguments) {
        // Words after "--" are file names, so a file called "--help" can still be given.
        if (argument == "--") {
            break;
        }
        if (argument == "-h" || argument == "--help") {
            // A default Options already has Command::Help. The scan looks at option values as
            // well, so "--key-file -h" shows the help.
            return Options{};
        }
        if (argument == "--version") {
            Options options;
            options.command = Command::Version;
            return options;
        }
    }
    if (arguments.empty()) {
        return Usage("commande manquante : scramble ou unscramble.");
    }

    Options options;
    const std::string& command = arguments[0];
    // Accepted as the first word only, and whatever follows it is ignored; further on, "help" is
    // an ordinary operand.
    if (command == "help") {
        return options;
    }
    if (command == "scramble") {
        options.command = Command::Scramble;
    } else if (command == "unscramble") {
        // A leading option, as in "--kind simple-cs scramble", means that the command was left out
        // or misplaced, so the message differs from the one for an unknown word. An empty first
        // word counts as unknown.
        options.command = Command::Unscramble;
    } else if (!command.empty() && command[0] == '-') {
        return Usage("commande manquante avant « " + command + " » : scramble ou unscramble.");
    } else {
        return Usage("commande inconnue « " + command + " » : scramble ou unscramble.");
    }

    // Kept apart from options.kind, whose default is a real kind and could not show that --kind
    // was never given.
    std::optional<ScrambleKind> kind;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" stands for a standard stream and is an operand, not an option. An empty word
        // is one too, so it counts towards the two expected.
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--force") {
            options.force = true;
            continue;
        }
        if (argument == "--quiet") {
            options.quiet = true;
            continue;
        }
        bool missing = false;
        if (const std::optional<std::string> name = OptionValue(arguments, i, "--kind", missing)) {
            if (missing || name->empty()) {
                return Usage(std::string("l'option --kind demande un TYPE : ") + KindList + ".");
            }
            // When --kind is repeated the last one wins, but an unknown name is refused at once,
            // even if a good one follows. A repeated --key-file also keeps the last.
            kind = KindFromName(*name);
            if (!kind) {
                return Usage("TYPE inconnu « " + *name + " » : " + KindList + ".");
            }
            continue;
        }
        if (const std::optional<std::string> path = OptionValue(arguments, i, "--key-file", missing)) {
            if (missing || path->empty()) {
                return Usage("l'option --key-file demande un FICHIER (« - » pour l'entrée standard).");
            }
            options.keyFile = *path;
            continue;
        }
        return Usage("option inconnue « " + argument + " ».");
    }

    // Tested before the operands: with both missing, the message is about --kind.
    if (!kind) {
        return Usage(std::string("l'option --kind TYPE est obligatoire : ") + KindList + ".");
    }
    options.kind = *kind;
    if (operands.size() < 2) {
        return Usage(operands.empty() ? "SOURCE et DESTINATION manquent." : "DESTINATION manque.");
    }
    if (operands.size() > 2) {
        return Usage("opérande en trop « " + operands[2] + " » : seulement SOURCE et DESTINATION.");
    }
    options.source = operands[0];
    options.destination = operands[1];
    if (options.keyFile && !IsKeyedKind(options.kind)) {
        // Refused rather than ignored: whoever gives a key believes the file will depend on it.
        return Usage("--key-file ne sert qu'aux types à clef (keyed-cs, keyed-om) : simple-cs et simple-om "
                     "n'utilisent pas de clef.");
    }
    // An absent keyFile never equals "-", so this needs no separate test for it.
    if (options.keyFile == "-" && options.source == "-") {
        return Usage("--key-file - et la SOURCE - liraient toutes deux l'entrée standard : une seule le peut.");
    }
    return options;
}

const char* HelpText()
{
    // The text starts right after the opening parenthesis, so no blank line comes first, and it
    // ends with its own line break. A closing parenthesis followed by a double quote inside the
    // text would end the literal early.
    return R"(Utilisation :
  vortan-cli scramble   --kind TYPE [--key-file FICHIER] [--force] [--quiet] SOURCE DESTINATION
  vortan-cli unscramble --kind TYPE [--key-file FICHIER] [--force] [--quiet] SOURCE DESTINATION
  vortan-cli --help | help | --version

Brouille (scramble) ou débrouille (unscramble) un seul fichier : SOURCE est lu,
DESTINATION est créé.

ATTENTION : ce brouillage n'est PAS de la cryptographie. Il rend un fichier
illisible au premier coup d'œil, mais ne le protège pas contre quelqu'un qui
cherche vraiment à le lire, même avec une clef.

Types (--kind) :
  simple-cs   sans clef ; le fichier brouillé a un octet de plus, au début
  simple-om   sans clef ; le fichier brouillé a la taille de l'original
  keyed-cs    avec clef ; le fichier brouillé a un octet de plus, au début
  keyed-om    avec clef ; le fichier brouillé a la taille de l'original
Un fichier se débrouille avec le type et la clef qui l'ont brouillé.

Options (avant ou après SOURCE et DESTINATION) :
  --kind TYPE, --kind=TYPE
        le type de brouillage (obligatoire)
  --key-file FICHIER, --key-file=FICHIER
        lit la clef dans FICHIER, texte UTF-8 dont un seul saut de ligne final
        est retiré ; « - » la lit sur l'entrée standard (la SOURCE ne peut
        alors pas être « - »). Réservée à keyed-cs et keyed-om : elle est
        refusée avec simple-cs et simple-om, qui n'ont pas de clef.
  --force
        remplace une DESTINATION existante sans rien demander, même si elle
        est protégée en écriture
  --quiet
        n'affiche ni le message de réussite ni la progression (les erreurs,
        si)
  -h, --help
        affiche cette aide
  --version
        affiche la version
  --
        termine les options : ce qui suit est SOURCE et DESTINATION, même
        si le nom commence par « - »

La clef :
  Sans --key-file, la clef est demandée sur le terminal sans s'afficher
  (« Clef : »), deux fois pour brouiller. Elle n'est jamais lue sur la ligne
  de commande, où d'autres pourraient la voir. Il faut au moins 3 caractères
  pour brouiller, au moins 1 pour débrouiller, et au plus 2500 ; chaque
  caractère doit exister en Windows-1252 (lettres accentuées, €, œ…), pour
  qu'une clef donne le même résultat sur tout système. Pour une très longue
  clef, préférez --key-file : un terminal limite la longueur d'une ligne.

Fichiers :
  « - » comme SOURCE lit l'entrée standard ; comme DESTINATION, écrit sur la
  sortie standard, qui ne doit pas être un terminal.
  Si DESTINATION existe, la question de la remplacer est posée sur le
  terminal (o/N) ; sans terminal, elle n'est pas remplacée, sauf avec --force.
  Ctrl-C (ou SIGTERM, SIGHUP) arrête le travail et supprime la DESTINATION
  incomplète.
  La progression s'affiche sur la sortie d'erreur quand c'est un terminal.

Codes de sortie :
  0    réussite
  1    échec : fichier introuvable ou identique à la destination, mauvais
       format, clef refusée, erreur de lecture ou d'écriture, remplacement
       refusé
  2    erreur d'utilisation : commande ou option inconnue, opérande
       manquant, TYPE inconnu, sortie standard sur un terminal, aucun moyen
       d'obtenir la clef
  129, 130, 143
       arrêté par SIGHUP, SIGINT (Ctrl-C) ou SIGTERM

Exemples :
  vortan-cli scramble --kind simple-om photo.jpg photo.vtn
  vortan-cli unscramble --kind simple-om photo.vtn photo.jpg
  vortan-cli scramble --kind keyed-cs notes.txt notes.vtn      (clef demandée)
  vortan-cli unscramble --kind=keyed-cs --key-file clef.txt notes.vtn notes.txt
  tar -c dossier | vortan-cli scramble --kind keyed-om --key-file clef.txt - - > dossier.vtn
  vortan-cli unscramble --kind keyed-om --key-file clef.txt dossier.vtn - | tar -x
)";
}

} // namespace vortan::cli
