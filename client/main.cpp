/*
 * Parses the command line and runs the app; exit code 2 means bad options, 1 a failed start.
 */
#include "client/app.hpp"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = vandor::parse_args(args);
    if (!options) {
        std::fputs(vandor::usage().c_str(), stderr);
        return 2;
    }
    vandor::App app(*options);
    if (!app.init()) return 1;
    return app.run();
}
