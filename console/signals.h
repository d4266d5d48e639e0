// The terminal's modes and the signals: the player's modes saved and given back on every way
// out, stops and continues, resizes, each waking the wait that sleeps.
#pragma once

#include <string>

namespace con {

// Saves the terminal's modes as they are and sets the game's: keys one by one without echo,
// Enter as 13, Ctrl-S and Ctrl-Q as keys, line feeds that only move down. False when standard
// input has no terminal modes.
bool TakeTerminalModes();
// The game's modes again (after a stop), and the saved ones back.
void GameModes();
void SavedModes();

// The bytes that put the terminal back as it was (the normal screen, plain colours, the cursor
// shown), sent by a signal that ends or stops the program.
// Set before the signals are installed and whenever they change.
void SetRestoreBytes(const std::string& leave);

// Installs the handlers: terminating signals restore and end the program with 128 + the
// signal's number, crash signals restore and take their course, Ctrl-Z restores and stops, a
// continue and a resize are noted and wake the wait.
void InstallSignals();

// A descriptor that becomes readable when a signal has been noted, and the notes, each taken
// once.
int SignalWakeFd();
void DrainSignalWake();
bool TakeResized();
bool TakeContinued();

}  // namespace con
