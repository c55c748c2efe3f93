// firstpaint PROGRAM [ARGS...]: starts PROGRAM on $DISPLAY and prints the milliseconds from exec to
// its first top-level window being fully painted: the last DAMAGE on that window before 250 ms of
// quiet (the server's own background clear at map time counts too, so a window that never paints
// reads as its map time), then the milliseconds to its map and the number of DAMAGE events:
//   "<painted ms> <mapped ms> <damages>"
// Then ends PROGRAM (SIGTERM). What PROGRAM writes goes to standard error, so that the line above
// stands alone on standard output. Needs no window manager: the first top-level window is the
// first child of the root window mapped. startup_ratio.sh runs it. Exit code 1 when PROGRAM ended
// before its window was painted or mapped no window within 20 s, 2 when it cannot be run.
#define _GNU_SOURCE
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double NowMilliseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: firstpaint PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "firstpaint: cannot open the display\n");
        return 2;
    }
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        fprintf(stderr, "firstpaint: the X server has no DAMAGE extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = NowMilliseconds();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("firstpaint: fork");
        return 2;
    }
    if (pid == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    Window window = 0;
    double mapped = 0, last = 0;
    int damages = 0;
    const int connection = ConnectionNumber(display);
    for (;;) {
        const double now = NowMilliseconds();
        if (now - start > 20000) break;
        if (last && now - last > 250) break;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !window && event.xmap.event == root) {
                window = event.xmap.window;
                mapped = last = NowMilliseconds();
                XDamageCreate(display, window, XDamageReportRawRectangles);
            } else if (event.type == damage_event + XDamageNotify && window) {
                last = NowMilliseconds();
                ++damages;
            }
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(connection, &readable);
        struct timeval wait = {0, 1000};
        select(connection + 1, &readable, NULL, NULL, &wait);
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "firstpaint: %s ended early\n", argv[1]);
            return 1;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    if (!window) {
        fprintf(stderr, "firstpaint: %s mapped no window\n", argv[1]);
        return 1;
    }
    printf("%.1f %.1f %d\n", last - start, mapped - start, damages);
    return 0;
}
