// Krizic kruzic: the rules, the choice of signs and a two-player match.
#pragma once

#include <string_view>

#include "games/manifest.h"

namespace tictactoe {

inline constexpr std::string_view kFolder = "Krizickruzic";
inline constexpr games::DataFiles kRulesFile = {
    .kind = games::FileKind::kRules, .folder = kFolder, .prefix = "pravila.txt"};
inline constexpr games::DataFiles kFiles[] = {kRulesFile};
inline constexpr games::Manifest kManifest = {"Krizic kruzic", kFolder, kFiles};

}  // namespace tictactoe

void PRAVILA();
void ODABIR_IGRACA(char& A, char& B);
void POZICIJA_ZNAKA_U_POLJU(char& A, char& B);

// The signs of player 1 and player 2, program-wide as the launcher's menu choice is.
extern char A;
extern char B;
// A match from the launcher's menu: the rules, the choice of signs, the match.
void KRIZIC_KRUZIC();
