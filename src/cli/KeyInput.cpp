// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyInput.h"

#include "Io.h"
#include "Signals.h"
#include "Terminal.h"
#include "platform/posix/FileSystem.h"
#include "scramble/KeyText.h"
#include "scramble/ScrambleKind.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace vortan::cli {

namespace {

// More than this cannot hold a valid key: 2500 characters of at most 4 bytes and a line break.
constexpr std::size_t KeyFileLimit = 4 * MaxKeyLength + 2;

KeyResult Refuse(std::string message)
{
    KeyResult result;
    result.status = KeyResult::Status::Refused;
    result.message = std::move(message);
    return result;
}

KeyResult Stopped()
{
    KeyResult result;
    result.status = KeyResult::Status::Stopped;
    return result;
}

std::string Hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// `character` is what FirstUnconvertibleCharacter gives: a whole character, or the byte where the
// UTF-8 breaks.
std::string DescribeUnconvertible(std::string_view character)
{
    std::size_t end = 0;
    const std::optional<char32_t> decoded = DecodeUtf8(character, end);
    if (!decoded) {
        const unsigned byte = character.empty() ? 0u : static_cast<unsigned char>(character[0]);
        return "La clef n'est pas un texte UTF-8 valide (octet 0x" + Hex(byte, 2) + ").";
    }
    const char32_t codePoint = *decoded;
    const std::string code = "U+" + Hex(static_cast<unsigned>(codePoint), 4);
    if (codePoint == 0xFEFF) {
        return "La clef contient une marque d'ordre des octets (" + code +
               ") : enregistrez le fichier de clef en UTF-8 sans BOM.";
    }
    // Control characters would not show; their code says enough.
    const std::string shown = codePoint < 0xA0 ? code : "« " + std::string(character) + " » (" + code + ")";
    return "La clef contient le caractère " + shown +
           ", que le codage des clefs (Windows-1252) ne peut pas représenter.";
}

std::string TooLong(std::string count)
{
    return "La clef est trop longue : " + count + " caractères, " + std::to_string(MaxKeyLength) + " au maximum.";
}

KeyResult KeyFileFailure(const std::string& path, int error)
{
    const std::string what = path == "-" ? "la clef sur l'entrée standard" : "le fichier de clef « " + path + " »";
    return Refuse("Impossible de lire " + what + " : " + posix::ErrorPhrase(error) + ".");
}

// Why a prompt's answer gives no key, or nothing when a line was typed. Ctrl-D is how the user
// gives up at a prompt: the job stops there, and what was typed before it is not taken as a key.
std::optional<KeyResult> NoKeyFrom(const Terminal::Answer& answer)
{
    switch (answer.status) {
    case Terminal::Answer::Status::Line:
        return std::nullopt;
    case Terminal::Answer::Status::End:
        return Refuse("Saisie de la clef interrompue : aucune clef n'a été donnée.");
    case Terminal::Answer::Status::Stopped:
        return Stopped();
    case Terminal::Answer::Status::Failed:
        break;
    }
    return Refuse("Impossible de lire la clef sur le terminal.");
}

} // namespace

std::string_view WithoutFinalLineBreak(std::string_view text)
{
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        text.remove_suffix(2);
    } else if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    return text;
}

KeyResult KeyFromUtf8(std::string_view text)
{
    // A key field cannot hold one, and a key of NULs would leave the bytes unchanged.
    if (text.find('\0') != std::string_view::npos) {
        return Refuse("La clef contient un caractère nul (U+0000) : une clef ne peut pas en contenir.");
    }
    std::optional<std::string> bytes = KeyBytesFromUtf8(text);
    if (!bytes) {
        return Refuse(DescribeUnconvertible(FirstUnconvertibleCharacter(text)));
    }
    if (bytes->size() > MaxKeyLength) {
        return Refuse(TooLong(std::to_string(bytes->size())));
    }
    KeyResult result;
    result.bytes = std::move(*bytes);
    return result;
}

KeyResult ReadKeyFile(const std::string& path)
{
    int fd = 0;
    if (path != "-") {
        // A FIFO (a shell's process substitution) may block the open until its writer comes.
        while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) < 0) {
            if (errno != EINTR) {
                return KeyFileFailure(path, errno);
            }
            if (StopSignal() != 0) {
                return Stopped();
            }
        }
    }
    const ReadResult read = ReadUpTo(fd, KeyFileLimit);
    if (fd != 0) {
        ::close(fd);
    }
    switch (read.status) {
    case ReadResult::Status::Stopped:
        return Stopped();
    case ReadResult::Status::Failed:
        return KeyFileFailure(path, read.error);
    case ReadResult::Status::Done:
        break;
    }
    if (read.truncated) {
        return Refuse(TooLong("plus de " + std::to_string(MaxKeyLength)));
    }
    return KeyFromUtf8(WithoutFinalLineBreak(read.bytes));
}

KeyResult AskKey(bool confirm)
{
    std::optional<Terminal> terminal = Terminal::Open();
    if (!terminal) {
        KeyResult result;
        result.status = KeyResult::Status::NoTerminal;
        return result;
    }
    const auto ask = [&terminal](const char* prompt) { return terminal->ask(prompt, true); };
    const Terminal::Answer first = ask("Clef : ");
    if (std::optional<KeyResult> noKey = NoKeyFrom(first)) {
        return std::move(*noKey);
    }
    if (confirm) {
        const Terminal::Answer second = ask("Confirmez la clef : ");
        if (std::optional<KeyResult> noKey = NoKeyFrom(second)) {
            return std::move(*noKey);
        }
        if (second.text != first.text) {
            return Refuse("Les deux clefs ne sont pas identiques !");
        }
    }
    return KeyFromUtf8(first.text);
}

} // namespace vortan::cli
