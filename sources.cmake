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

# The games' libraries (the grid and the cheat prompt are shared by two of them).
lumano_sources(GRID games/grid grid.cpp level_check.cpp)
lumano_sources(CHEAT games/labyrinth cheat.cpp)
lumano_sources(LABYRINTH games/labyrinth labyrinth.cpp maze.cpp level_check.cpp)
lumano_sources(SOKOBAN games/sokoban sokoban.cpp board.cpp level_check.cpp)
lumano_sources(TICTACTOE games/tictactoe tictactoe.cpp board.cpp)
lumano_sources(HANGMAN games/hangman hangman.cpp guess.cpp)
# What the launcher plays (games/games.h): the libraries above by name, and as the Linux build's
# targets, lumano_<name> in lower case.
set(LUMANO_GAME_LIBRARIES GRID CHEAT LABYRINTH SOKOBAN TICTACTOE HANGMAN)
string(TOLOWER "${LUMANO_GAME_LIBRARIES}" LUMANO_GAME_TARGETS)
list(TRANSFORM LUMANO_GAME_TARGETS PREPEND lumano_)

lumano_sources(LAUNCHER launcher launcher.cpp)
