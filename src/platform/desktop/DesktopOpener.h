// src/platform/desktop/DesktopOpener.h: opens an address with the desktop's opener (xdg-open).
//
// The address goes to the opener as its one argument, started directly (never through a shell),
// so nothing in it can turn into a command. Finished openers are collected by reap.
#pragma once

#include <string>
#include <vector>

class DesktopOpener {
public:
    // False when the address is not one to open (empty, an option, control characters) or the
    // opener could not be started.
    static bool open(const std::string& url);
    // Collects openers that have finished; call now and then. Returns the addresses whose opener
    // ended in failure (no program to open them with, say).
    static std::vector<std::string> reap();
    // The program started; "xdg-open" unless changed (tests).
    static inline std::string program = "xdg-open";
};
