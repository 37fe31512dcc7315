// The input loop. So far only the terminal-size query, which the text reports use before curses
// has started and can tell the screen size.
#include "interact/keys.h"

#include <sys/ioctl.h>
#include <unistd.h>

int kst_tty_size(int fd, int* rows, int* cols) {
    winsize size{};
    if (!isatty(fd) || ioctl(fd, TIOCGWINSZ, &size) != 0) return -1;
    *rows = size.ws_row;
    *cols = size.ws_col;
    return 0;
}
