// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Times a desktop program's start-up as the user sees it: from its start to its window drawn on
// the screen. Prints the milliseconds on standard output, then ends the program.
//
//   vortan-startup-timer TITLE PROGRAM [ARGUMENT...]
//
// TITLE is part of the window's title. The window counts as drawn once a tenth of its client
// area is no longer black (the bare screen under a window that has not painted yet).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The bytes of a window's property of type `type`; empty when it has none.
std::string Property(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 65536, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data != nullptr)
        bytes.assign(reinterpret_cast<const char*>(data),
                     count * (format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8)));
    if (data != nullptr)
        XFree(data);
    return bytes;
}

std::vector<Window> ClientList(Display* display)
{
    const std::string bytes = Property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
    std::vector<Window> clients(bytes.size() / sizeof(Window));
    std::memcpy(clients.data(), bytes.data(), clients.size() * sizeof(Window));
    return clients;
}

std::string TitleOf(Display* display, Window window)
{
    return Property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
}

// Whether at least a tenth of the window's client area, as the screen shows it, is not black.
bool Drawn(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    long lit = 0;
    for (int row = 0; row < attributes.height; row += 4)
        for (int column = 0; column < attributes.width; column += 4)
            lit += (XGetPixel(image, column, row) & 0xFFFFFF) != 0 ? 1 : 0;
    XDestroyImage(image);
    const long looked = ((attributes.height + 3) / 4) * ((attributes.width + 3) / 4);
    return lit * 10 >= looked;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vortan-startup-timer TITLE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "vortan-startup-timer: no X display\n");
        return 1;
    }
    const std::string title = argv[1];
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    if (posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror("vortan-startup-timer: posix_spawnp");
        return 1;
    }
    int status = 0;
    long elapsed = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        for (const Window window : ClientList(display)) {
            if (TitleOf(display, window).find(title) != std::string::npos && Drawn(display, window)) {
                elapsed = static_cast<long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                        .count());
                break;
            }
        }
        if (elapsed >= 0 || waitpid(child, &status, WNOHANG) == child)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    if (elapsed < 0) {
        std::fprintf(stderr, "vortan-startup-timer: no window titled '%s' was drawn\n", title.c_str());
        return 1;
    }
    std::printf("%.1f\n", static_cast<double>(elapsed) / 1000.0);
    return 0;
}
