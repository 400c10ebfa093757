#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/SettingsRegistry.h"

namespace halyard {

// What the window remembers between starts (its place and size, the
// splitter, the last export folder): named string values under
// "Software\Halyard\Window". A preference that cannot be read or written is
// not worth a message: reads give nothing and writes are dropped.
class UiPreferences {
  public:
    explicit UiPreferences(SettingsRegistry& registry) : registry_(registry) {}

    std::optional<std::string> value(const std::string& name) const;
    void setValue(const std::string& name, const std::string& data);
    // Several at once, in one write of the store.
    void setValues(const std::vector<std::pair<std::string, std::string>>& values);

  private:
    SettingsRegistry& registry_;
};

}  // namespace halyard
