// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every text a file job can show, exactly as the user sees it.
namespace vortan::messages {

// French user-facing texts as plain C string pointers, one constant per outcome or question of a
// file job. As inline constexpr they are fixed at compile time and can be included from several
// sources without clashing definitions. The key texts have the same type as the result of
// KeyCheckFailure, which uses nullptr for a key that passes, so none of them may become null.
inline constexpr const char* KeyTooShort = "Vous avez oublié le mot de passe (3 caractères MINIMUM) !";
inline constexpr const char* KeyMissingCS = "Vous avez oublié le mot de passe ! "; // the blank is the program's own
// Differs from KeyMissingCS only by the missing final blank; merging the two would change what one
// of them shows.
inline constexpr const char* KeyMissingOM = "Vous avez oublié le mot de passe !";
inline constexpr const char* NoSource = "Vous avez oublié de préciser le fichier source !";
inline constexpr const char* SourceMissing = "Le fichier source n'existe pas !";
inline constexpr const char* NoDestination = "Vous avez oublié de préciser le fichier de destination !";
inline constexpr const char* SameFile = "Le fichier source et le fichier de destination sont identiques !";
inline constexpr const char* DestinationIsKeyFile = "Le fichier de destination est le fichier de la clef !";
inline constexpr const char* ReplaceDestination = "Le fichier de DESTINATION existe déjà. Voulez-vous le remplacer ?";
// Asks for more than ReplaceDestination: here the file is also write-protected, so a yes to that
// question does not answer this one.
inline constexpr const char* DestinationProtected =
    "Le fichier de destination est protégé en écriture ! Voulez-vous tout de même l'effacer ?";
inline constexpr const char* DestinationNotDeleted = "Le fichier de destination n'a pu être effacé !";
inline constexpr const char* ReadError = "Erreur survenue lors de la lecture !";
inline constexpr const char* ReadErrorKeyed = "Erreur survenue lors de la lecture ! "; // keyed scrambling's own
inline constexpr const char* WrongFormat = "Le fichier source n'est pas au bon format !";
inline constexpr const char* WriteError = "Erreur survenue lors de l'écriture !";
inline constexpr const char* Scrambled = "Le fichier a été crypté avec succès !";
inline constexpr const char* Unscrambled = "Le fichier a été décrypté avec succès !";
inline constexpr const char* OutOfMemory = "Mémoire insuffisante : le travail n'a pas été fait !";
inline constexpr const char* UnexpectedFailure = "Erreur inattendue : le travail a été abandonné !";

} // namespace vortan::messages
