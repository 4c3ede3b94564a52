// main.h: the game's main routine, which each platform's process entry calls.
#pragma once

// Start-up, then the frame loop; returns the exit status.
int game_main();
