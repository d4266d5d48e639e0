// Vjesalo: the hangman menu, its dialogs and the rounds.
#pragma once

#include <string_view>

#include "games/hangman/guess.h"
#include "games/manifest.h"

namespace hangman {

inline constexpr std::string_view kFolder = "vjesalo";
inline constexpr games::DataFiles kRulesFile = {
    .kind = games::FileKind::kRules, .folder = kFolder, .prefix = "Pravila.txt"};
// Only the first 100 lines are words, each cut to 20 characters.
inline constexpr games::DataFiles kWordFile = {.kind = games::FileKind::kWordList,
                                               .folder = kFolder,
                                               .prefix = "rijeci.txt",
                                               .max_lines = static_cast<int>(kMaxWords),
                                               .max_length = static_cast<int>(kMaxWordLength)};
inline constexpr games::DataFiles kFiles[] = {kRulesFile, kWordFile};
inline constexpr games::Manifest kManifest = {"Vjesalo", kFolder, kFiles};

}  // namespace hangman

// The hangman's own menu: rules, rounds and exit, until the exit is confirmed. Returns with the
// screen cleared and text colour 15.
void MENU();
