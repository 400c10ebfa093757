/*
 * Formats the current time in UTC, to the second, as an xsd:dateTime ending in "Z".
 */
#include "sim/TimeText.h"

#include <ctime>

namespace halyard {

std::string UtcNowText() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace halyard
