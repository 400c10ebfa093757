#pragma once

#include <string>
#include <vector>

#include "store/Category.h"
#include "store/SettingsRegistry.h"

namespace halyard {

// The operator's parameter categories: "Software\Halyard\Parameters", one
// string value per category (value name = display name, data = path), in the
// order they were first written. Store failures surface as SettingsError.
class CategoryStore {
  public:
    explicit CategoryStore(SettingsRegistry& registry) : registry_(registry) {}

    // The stored list; when none has ever been stored, the defaults are stored
    // and returned. A list the operator emptied stays empty.
    std::vector<Category> load();
    // Writes one category; an existing name (letter case ignored) keeps its
    // place and takes the new path.
    void add(const std::string& name, const std::string& path);
    void remove(const std::string& name);
    // Replaces the whole list with the defaults and returns them.
    std::vector<Category> reset();

    // The path as it is stored: every trailing "." removed.
    static std::string trimTrailingDots(std::string path);

  private:
    SettingsRegistry& registry_;
};

}  // namespace halyard
