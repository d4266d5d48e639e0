# The sources of every library the lumano program is built of, listed once: the Linux build (each
# folder's CMakeLists.txt) and the web edition (web/CMakeLists.txt) both take them from here.
# LUMANO_<NAME>_SOURCES holds full paths. Tools, tests and the window process list their own.

macro(lumano_sources name folder)
  set(LUMANO_${name}_SOURCES ${ARGN})
  list(TRANSFORM LUMANO_${name}_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/${folder}/)
endmacro()

# The console everywhere: the emulated window, the presenter, the key decoder, the backend core.
lumano_sources(CONSOLE console
  backend_core.cpp
  background.cpp
  console.cpp
  cp437.cpp
  failure.cpp
  keys.cpp
  keystream.cpp
  picture.cpp
  presenter.cpp
  textfile.cpp
  window.cpp)
# ... and the real terminal's backend, its signals and waits (Linux only; the page has its own).
lumano_sources(TERMINAL console signals.cpp terminal.cpp waits.cpp)

# The graphics the games draw on, and (Linux only) the game's side of the window process.
lumano_sources(GRAPHICS graphics graph.cpp surface.cpp)
lumano_sources(WINDOW_CLIENT graphics window.cpp)

# What two games share: the grid (Labirint and Sokoban) and the cheat prompt (Labirint's, which
# Sokoban calls too).
lumano_sources(GRID games/grid grid.cpp level_check.cpp)
lumano_sources(CHEAT games/labyrinth cheat.cpp)
set(LUMANO_GAME_LIBRARIES GRID CHEAT)
set(LUMANO_GAMES)

# A game of the launcher's menu: its folder below games/, the routine that plays it and its .cpp
# files. The folder names the rest: the namespace of its header games/<folder>/<folder>.h, which
# gives the title and the data files (<folder>::kManifest), its library lumano_<folder> (made by
# the folder's CMakeLists.txt from LUMANO_<FOLDER>_SOURCES) and its tests' folder
# tests/games/<folder>.
macro(lumano_game folder routine)
  string(TOUPPER ${folder} LUMANO_GAME_NAME)
  lumano_sources(${LUMANO_GAME_NAME} games/${folder} ${ARGN})
  list(APPEND LUMANO_GAME_LIBRARIES ${LUMANO_GAME_NAME})
  list(APPEND LUMANO_GAMES ${folder})
  set(LUMANO_${LUMANO_GAME_NAME}_ROUTINE ${routine})
endmacro()

# The game list, in the order of the menu (its keys 1, 2, ... and the exit's after the last).
# Everything else that names the games takes them from here: the build, the launcher's table
# (game_list.h, written by lumano_write_game_list), lumano-check, the web edition and the tests.
lumano_game(sokoban SOKOBAN sokoban.cpp board.cpp level_check.cpp)
lumano_game(tictactoe KRIZIC_KRUZIC tictactoe.cpp board.cpp)
lumano_game(hangman MENU hangman.cpp guess.cpp)
lumano_game(labyrinth LABIRINT labyrinth.cpp maze.cpp level_check.cpp)

# The libraries above as the Linux build's targets, lumano_<name> in lower case.
string(TOLOWER "${LUMANO_GAME_LIBRARIES}" LUMANO_GAME_TARGETS)
list(TRANSFORM LUMANO_GAME_TARGETS PREPEND lumano_)

# Writes <folder>/game_list.h, the launcher's table of the games above (games::kGames, which
# games/games.h includes): each game's header and one entry, {<folder>::kManifest, <ROUTINE>}.
# The file is written again only when the list changes.
function(lumano_write_game_list folder)
  set(includes "")
  set(entries "")
  foreach(game IN LISTS LUMANO_GAMES)
    string(TOUPPER ${game} name)
    string(APPEND includes "#include \"games/${game}/${game}.h\"\n")
    string(APPEND entries "    {${game}::kManifest, ${LUMANO_${name}_ROUTINE}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${folder}/game_list.h @ONLY CONTENT
"// The game list of sources.cmake (lumano_game), in the menu's order; written by the build.
#pragma once

#include \"games/manifest.h\"
${includes}
namespace games {

inline constexpr Game kGames[] = {
${entries}};

}  // namespace games
")
endfunction()

lumano_sources(LAUNCHER launcher launcher.cpp)
