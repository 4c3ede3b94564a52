// The process entry on POSIX desktops: the command line is ignored.
#include <fcntl.h>
#include <unistd.h>

#include "main.h"

int main(int, char**) {
    // A standard stream started closed would be the first file the runtime
    // opens (the display's socket, a game's file), and error messages meant
    // for standard error would be written into it.
    for (;;) {
        int fd = open("/dev/null", O_RDWR);
        if (fd < 0)
            break;
        if (fd > 2) {
            close(fd);
            break;
        }
    }
    return game_main();
}
