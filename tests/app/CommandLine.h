#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"

namespace app::test {

/// Runs `dunestrike ARGS...` in this process, keeping what it printed.
struct CommandLine {
    std::ostringstream out;
    std::ostringstream err;

    int run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        args.insert(args.begin(), "dunestrike");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, nullptr);
    }
};

}  // namespace app::test
