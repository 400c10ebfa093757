#include "store/UiPreferences.h"

namespace halyard {

namespace {
constexpr const char* kWindowKey = "Software\\Halyard\\Window";
}  // namespace

std::optional<std::string> UiPreferences::value(const std::string& name) const {
    try {
        return registry_.value(kWindowKey, name);
    } catch (const SettingsError&) {
        return std::nullopt;
    }
}

void UiPreferences::setValue(const std::string& name, const std::string& data) {
    setValues({{name, data}});
}

void UiPreferences::setValues(const std::vector<std::pair<std::string, std::string>>& values) {
    try {
        registry_.write([&](RegistryWriter& writer) {
            for (const auto& [name, data] : values) writer.setValue(kWindowKey, name, data);
        });
    } catch (const SettingsError&) {
        // The window works as well without it; the store's own faults show
        // where they matter, when devices are saved.
    }
}

}  // namespace halyard
