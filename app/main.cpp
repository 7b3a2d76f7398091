#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/Commands.h"
#include "app/WindowCommands.h"

namespace {

std::atomic<int> g_signal{0};

extern "C" void onTerminationSignal(int signal) { g_signal.store(signal); }

bool stopRequested() { return g_signal.load() != 0; }

}  // namespace

int main(int argc, char** argv) {
    // Interrupts only raise a flag: every command reaches its normal end, where the store is flushed.
    std::signal(SIGINT, onTerminationSignal);
    std::signal(SIGTERM, onTerminationSignal);
    try {
#ifdef DUNESTRIKE_WINDOW_BINARY
        const int status = app::runCommandLine(argc, argv, std::cout, std::cerr, &stopRequested);
#else
        // Play, screenshot and track go to the window binary: this one links no graphics or sound.
        const int status = app::runCommandLine(argc, argv, std::cout, std::cerr, &stopRequested,
                                               app::windowCommandsHandedOff());
#endif
        if (const int signal = g_signal.load(); signal != 0) return 128 + signal;
        return status;
    } catch (const std::exception& e) {
        // Last resort: our code throws nothing, but a library may.
        std::fprintf(stderr, "dunestrike: internal error: %s\n", e.what());
        return 70;
    }
}
