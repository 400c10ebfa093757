#include "store/CategoryStore.h"

namespace halyard {

namespace {
constexpr const char* kParametersKey = "Software\\Halyard\\Parameters";
// A key lives here only while it holds values, so an emptied list would read
// as "never stored" and come back as the defaults; this value says a list
// has been stored, even when the operator has since deleted every category.
constexpr const char* kHalyardKey = "Software\\Halyard";
constexpr const char* kListStored = "ParametersStored";

void MarkListStored(RegistryWriter& writer) { writer.setValue(kHalyardKey, kListStored, "1"); }
}  // namespace

std::vector<Category> CategoryStore::load() {
    const auto stored = registry_.values(kParametersKey);
    if (stored.empty() && !registry_.value(kHalyardKey, kListStored)) return reset();
    std::vector<Category> categories;
    categories.reserve(stored.size());
    for (const auto& [name, path] : stored) categories.push_back({name, path});
    return categories;
}

void CategoryStore::add(const std::string& name, const std::string& path) {
    registry_.write([&](RegistryWriter& writer) {
        writer.setValue(kParametersKey, name, path);
        MarkListStored(writer);
    });
}

void CategoryStore::remove(const std::string& name) {
    registry_.write([&](RegistryWriter& writer) {
        writer.deleteValue(kParametersKey, name);
        MarkListStored(writer);
    });
}

std::vector<Category> CategoryStore::reset() {
    const auto& defaults = DefaultCategories();
    registry_.write([&](RegistryWriter& writer) {
        writer.deleteKeyTree(kParametersKey);
        for (const auto& category : defaults) {
            writer.setValue(kParametersKey, category.name, category.path);
        }
        MarkListStored(writer);
    });
    return defaults;
}

std::string CategoryStore::trimTrailingDots(std::string path) {
    while (!path.empty() && path.back() == '.') path.pop_back();
    return path;
}

}  // namespace halyard
