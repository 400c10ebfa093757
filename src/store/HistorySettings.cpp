/*
 * Reads and writes the history's size and age limits as text values under one registry key,
 * keeping HistoryLimits' defaults for a value that is missing or unusable.
 */
#include "store/HistorySettings.h"

#include <charconv>
#include <optional>
#include <string>

namespace halyard {

namespace {

constexpr const char* kKey = "Software\\Halyard";
constexpr const char* kMaxMiB = "HistoryMaxMiB";
constexpr const char* kMaxDays = "HistoryMaxDays";

std::optional<std::int64_t> Number(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::int64_t number = 0;
    const char* end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, number);
    // from_chars takes no leading space or plus sign, so " 5", "+5", "5 MiB" and "-5" all count as
    // unset.
    if (error != std::errc() || at != end || number < 0) return std::nullopt;
    return number;
}

}  // namespace

HistoryLimits ReadHistoryLimits(const SettingsRegistry& registry) {
    HistoryLimits limits;
    // Past a million MiB the figure is a mistake, not a wish.
    if (const auto mib = Number(registry.value(kKey, kMaxMiB)); mib && *mib > 0 && *mib < 1 << 20) {
        limits.maxBytes = static_cast<std::uint64_t>(*mib) * 1024 * 1024;
    }
    // Any non-negative day count is taken, 0 included.
    if (const auto days = Number(registry.value(kKey, kMaxDays))) limits.maxAgeDays = *days;
    return limits;
}

void WriteHistoryLimits(SettingsRegistry& registry, const HistoryLimits& limits) {
    registry.write([&limits](RegistryWriter& writer) {
        // Stored in whole MiB, rounding down: a limit under 1 MiB is written as 0, which
        // ReadHistoryLimits then ignores.
        writer.setValue(kKey, kMaxMiB, std::to_string(limits.maxBytes / (1024 * 1024)));
        writer.setValue(kKey, kMaxDays, std::to_string(limits.maxAgeDays));
    });
}

}  // namespace halyard
