#include "store/CounterNames.h"

#include <array>

namespace halyard {

namespace {

// Endings of the last part of a name, as TR-098 and TR-181 spell them.
constexpr std::array<std::string_view, 14> kCounterEndings = {
    "Bytes",           "Packets",          "Sent",
    "Received",        "UpTime",           "Uptime",
    "Errors",          "LastChange",       "CurrentLocalTime",
    "Timestamp",       "TotalStart",       "ShowtimeStart",
    "CurrentDayStart", "QuarterHourStart",
};

// Objects that hold nothing but counters.
constexpr std::array<std::string_view, 1> kCounterObjects = {".Stats."};

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

bool IsCounterName(std::string_view name) {
    for (std::string_view object : kCounterObjects) {
        if (name.find(object) != std::string_view::npos) return true;
    }
    const auto dot = name.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? name : name.substr(dot + 1);
    for (std::string_view end : kCounterEndings) {
        if (EndsWith(last, end)) return true;
    }
    return false;
}

}  // namespace halyard
