/*
 * Keeps the parameter categories as name/path values under one registry key. Load reads them back,
 * Add and Remove change one value each, and Reset replaces the whole key with the default list. An
 * empty key counts as not set up, so Load falls back to Reset, which writes the defaults and
 * returns them.
 */
#include "app/CategoryStore.h"

namespace halyard {

namespace {
constexpr const char* kParametersKey = "Software\\Halyard\\Parameters";
}  // namespace

std::vector<Category> CategoryStore::Load() {
    const auto stored = registry_.values(kParametersKey);
    // An empty key is seeded with the defaults, and those are returned. This covers a fresh key
    // and one where Remove has deleted every entry.
    if (stored.empty()) return Reset();
    std::vector<Category> categories;
    categories.reserve(stored.size());
    // Each stored value name becomes the category's display name and its data becomes the path, in
    // the order values() yields them.
    for (const auto& [name, path] : stored) categories.push_back({name, path});
    return categories;
}

void CategoryStore::Add(const std::string& name, const std::string& path) {
    registry_.write([&](RegistryWriter& writer) { writer.setValue(kParametersKey, name, path); });
}

void CategoryStore::Remove(const std::string& name) {
    registry_.write([&](RegistryWriter& writer) { writer.deleteValue(kParametersKey, name); });
}

std::vector<Category> CategoryStore::Reset() {
    const auto& defaults = DefaultCategories();
    registry_.write([&](RegistryWriter& writer) {
        // Deleting the tree first drops any names the user added, so after Reset exactly the
        // defaults remain. Both steps run inside one write call.
        writer.deleteKeyTree(kParametersKey);
        for (const auto& category : defaults) {
            writer.setValue(kParametersKey, category.name, category.path);
        }
    });
    return defaults;
}

std::string CategoryStore::TrimTrailingDots(std::string path) {
    while (!path.empty() && path.back() == '.') path.pop_back();
    return path;
}

}  // namespace halyard
