// orbelin: the radio player from the command line, standing in for the touch
// screen until the screens exist.
//   orbelin play [STATION-ID|NAME|ADDRESS] [--record] [--sink SINK] [--seconds N]
//   orbelin search TEXT
//   orbelin ui --serve|--headless ...        (Ui.h)
//   orbelin --open [URL] | --shortcut TYPE   (Links.h)
//   orbelin -h | --help                       the usage on standard output

#include <csignal>
#include <iostream>
#include <string>

#include "app/orbelin/Links.h"
#include "app/orbelin/Play.h"
#include "app/orbelin/Ui.h"
#include "platform/process/CommandLineRun.h"

namespace {

void printUsage(std::ostream& out = std::cerr) {
    out << "usage:\n"
           "  orbelin play [STATION-ID|NAME|ADDRESS] [--record] [--sink null|wav:FILE|pulse|alsa|auto] "
           "[--seconds N]\n"
           "  orbelin search TEXT\n"
           "  orbelin ui --serve|--headless ... (see orbelin ui with no option)\n"
           "  orbelin --open [URL] | --shortcut TYPE\n"
           "  orbelin -h | --help\n";
}

}  // namespace

int main(int argc, char** argv) {
    // A peer that goes away (a stream server, a browser) must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2) {
        printUsage();
        return 2;
    }
    const std::string command = argv[1];
    if (platform::isHelpOption(command)) {
        printUsage(std::cout);
        return 0;
    }
    orbelin::Args args(argv + 2, argv + argc);
    try {
        if (command == "play") return orbelin::runPlay(args);
        if (command == "search") return orbelin::runSearch(args);
        if (command == "ui") return orbelin::runUi(argc - 2, argv + 2);
        if (command == "--open" || command == "--shortcut") return orbelin::runLinks(argc - 1, argv + 1);
    } catch (const std::exception& e) {
        std::cerr << "orbelin: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "orbelin: unknown command '" << command << "'\n";
    printUsage();
    return 2;
}
