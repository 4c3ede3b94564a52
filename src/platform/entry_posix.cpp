// The process entry on POSIX desktops: the command line is ignored.
#include "main.h"

int main(int, char**) { return game_main(); }
