// Vjesalo: the hangman menu, its dialogs and the rounds.
#pragma once

// The hangman's own menu: rules, rounds and exit, until the exit is confirmed. Returns with the
// screen cleared and text colour 15.
void MENU();
