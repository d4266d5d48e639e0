// Sokoban: push every box onto a goal; 25 levels.
#pragma once

void SOKOBAN();
