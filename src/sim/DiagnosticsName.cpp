/*
 * Decides whether a full parameter name is a given parameter of one of several objects, by testing
 * name suffixes only.
 */
#include "sim/DiagnosticsName.h"

namespace halyard {

bool IsParameterOfObject(std::string_view name, std::string_view parameter,
                         std::initializer_list<std::string_view> objects) {
    // The name must be longer than the parameter, so the object part left is never empty.
    if (name.size() <= parameter.size() || !name.ends_with(parameter)) return false;
    const std::string_view object = name.substr(0, name.size() - parameter.size());
    for (std::string_view end : objects) {
        if (object.ends_with(end)) return true;
    }
    return false;
}

}  // namespace halyard
