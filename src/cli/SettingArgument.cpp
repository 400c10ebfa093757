/*
 * Parses the words given to the set command into ParameterSettings of name, type and value. The
 * input is either exactly two words, NAME VALUE, taken as they stand with the default type, or any
 * number of NAME=VALUE[:TYPE] words. In the second form, a trailing ":TYPE" that names one of the
 * nine listed types sets the type, with an "xsd:" prefix. An error comes back as a message, and an
 * empty string means success.
 */
#include "cli/SettingArgument.h"

#include <array>
#include <set>

namespace halyard::cli {

namespace {

constexpr std::array<std::string_view, 9> kTypes = {"string",   "int",          "unsignedInt",
                                                    "long",     "unsignedLong", "boolean",
                                                    "dateTime", "base64",       "hexBinary"};

bool IsTypeName(std::string_view word) {
    for (std::string_view type : kTypes) {
        if (word == type) return true;
    }
    return false;
}

// Splits "VALUE:TYPE" when its end names a type; the value alone otherwise.
ParameterSetting SplitValue(std::string name, std::string_view rest,
                            const std::string& defaultType) {
    // The last colon is used. "Time=12:30" keeps "12:30" with the default type, because "30" names
    // no type, while "On=true:boolean" gives "true" typed "xsd:boolean".
    const std::size_t colon = rest.rfind(':');
    if (colon != std::string_view::npos && IsTypeName(rest.substr(colon + 1))) {
        std::string_view value = rest.substr(0, colon);
        // "VALUE:xsd:TYPE": the "xsd" belongs to the type.
        if (value.ends_with(":xsd")) value.remove_suffix(4);
        return {std::move(name), "xsd:" + std::string(rest.substr(colon + 1)), std::string(value)};
    }
    return {std::move(name), defaultType, std::string(rest)};
}

}  // namespace

std::string ParseSetArguments(const std::vector<std::string>& words, const std::string& defaultType,
                              std::vector<ParameterSetting>& settings) {
    settings.clear();
    if (words.empty()) return "set needs NAME VALUE, or one or more NAME=VALUE[:TYPE].";
    // The first word alone decides the form. In the two-word form the value is not split, so "Note
    // a:int" keeps "a:int" as the value.
    if (words.front().find('=') == std::string::npos) {
        if (words.size() != 2) {
            return "set takes NAME VALUE, or one or more NAME=VALUE[:TYPE] (\"" + words.front() +
                   "\" has no \"=\").";
        }
        settings.push_back({words[0], defaultType, words[1]});
        return {};
    }
    std::set<std::string> names;
    for (const std::string& word : words) {
        // The first '=' ends the name, so "A=x=y" sets A to "x=y"; a word starting with '=' has no
        // name and is refused.
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0) {
            return "\"" + word + "\" is not NAME=VALUE[:TYPE].";
        }
        std::string name = word.substr(0, equals);
        // On an error the message is returned at once, and settings keeps the words accepted
        // before it.
        if (!names.insert(name).second) return name + " is given more than once.";
        settings.push_back(
            SplitValue(std::move(name), std::string_view(word).substr(equals + 1), defaultType));
    }
    return {};
}

}  // namespace halyard::cli
