/*
 * Answers the help and version options before any window exists. Has looks for an exact word after
 * the program name, and AnswerInformationOptions writes the matching text and turns the stream's
 * state into an exit code.
 */
#include "gui/main/WindowCommandLine.h"

#include <algorithm>

#include "HalyardProject.h"

namespace halyard {

namespace {

constexpr const char* kHelp =
    "halyard: the Halyard desktop program. It manages home gateways (CPE) over TR-069/CWMP:\n"
    "it sends a device a connection request, serves the device's CWMP session as a small\n"
    "ACS, and shows, exports and prints what the device answered.\n"
    "Usage: halyard [OPTIONS] [service]\n"
    "\n"
    "Options:\n"
    "  -h,--help                   Print this help message and exit\n"
    "  --version                   Print the version and exit\n"
    "  service                     Ask a Halyard already running to quit and open a new\n"
    "                              window (without it, a second start brings the running\n"
    "                              window to the front)\n"
    "\n"
    "Qt's own options are accepted as well, for example -platform offscreen.\n"
    "Without a display (DISPLAY or WAYLAND_DISPLAY) the program says so and ends with exit\n"
    "code 1; halyard-cli offers the same operations in a terminal.\n";

bool Has(const std::vector<std::string>& args, const char* option) {
    // Starting at index 1 skips the program name; for an empty list, begin() plus 0 keeps the
    // searched range empty.
    return std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), option) != args.end();
}

}  // namespace

std::optional<int> AnswerInformationOptions(const std::vector<std::string>& args,
                                            std::ostream& out) {
    // Help wins when both help and version are given.
    if (Has(args, "--help") || Has(args, "-h")) {
        out << kHelp;
    } else if (Has(args, "--version")) {
        out << "halyard " << kHalyardVersion << '\n';
    } else {
        return std::nullopt;
    }
    out.flush();
    // The result is 0 when the text reached the stream, and 1 when writing or flushing failed.
    return out ? 0 : 1;
}

}  // namespace halyard
