"""The drivers of the real program, shared by the tests, the benches and the picture scripts: the
program in tmux (tmux), the launcher's menu as the game list makes it (menu), whole game passes
(rounds), virtual X desktops and their display numbers (xdesktop), window desktops (window_desk),
a slow link to a display (slow_link), tmux's coloured dumps (colours), the least bytes a frame
needs (byte_model) and the web edition in Chromium (page). The checkout's root is on the path:
ctest puts it there, a script run by hand puts it there itself."""
