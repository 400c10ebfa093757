/*
 * Formats epoch seconds with gmtime_r or localtime_r, then writes them with strftime into a fixed
 * 32-byte buffer; UTC gets the ISO 8601 form ending in Z.
 */
#include "cli/TimeText.h"

#include <ctime>

namespace halyard::cli {

std::string TimeText(std::int64_t seconds, bool utc) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (utc) {
        gmtime_r(&time, &parts);
    } else {
        localtime_r(&time, &parts);
    }
    char text[32];
    std::strftime(text, sizeof text, utc ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace halyard::cli
