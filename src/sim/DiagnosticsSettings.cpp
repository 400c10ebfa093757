/*
 * Reads diagnostic settings from the model. A suffix test tells which object a parameter name
 * belongs to, and a strict number reader falls back whenever the stored text is missing or not a
 * plain whole number.
 */
#include "sim/DiagnosticsSettings.h"

#include <charconv>

namespace halyard {

bool IsParameterOfObject(std::string_view name, std::string_view parameter,
                         std::initializer_list<std::string_view> objects) {
    if (name.size() <= parameter.size() || !name.ends_with(parameter)) return false;
    const std::string_view object = name.substr(0, name.size() - parameter.size());
    for (std::string_view end : objects) {
        if (object.ends_with(end)) return true;
    }
    return false;
}

unsigned ReadUnsigned(const DataModel& model, const std::string& base, const char* name,
                      unsigned fallback) {
    const std::string* text = model.value(base + name);
    unsigned value = 0;
    if (!text) return fallback;
    // from_chars must consume the whole text. "12x" stops at 'x' and falls back, and an empty,
    // signed or out-of-range text sets ec and falls back too.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    return ec == std::errc() && end == text->data() + text->size() ? value : fallback;
}

}  // namespace halyard
