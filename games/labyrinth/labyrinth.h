// Labirint: walk the maze, collect every diamond, survive the monsters; ten levels.
#pragma once

void LABIRINT();
