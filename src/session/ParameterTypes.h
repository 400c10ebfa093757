#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace halyard {

// Full parameter name (compared exactly) -> xsi:type of the value last
// reported for it. Lives for the whole program run; nothing removes entries.
class ParameterTypes {
public:
    void set(std::string_view name, std::string_view type) {
        std::lock_guard lock(mutex_);
        // Looked up by view first: a name seen before costs no allocation.
        if (auto it = types_.find(name); it != types_.end()) {
            it->second.assign(type);
        } else {
            types_.emplace(std::string(name), std::string(type));
        }
    }
    std::optional<std::string> find(std::string_view name) const {
        std::lock_guard lock(mutex_);
        auto it = types_.find(name);
        if (it == types_.end()) return std::nullopt;
        return it->second;
    }
    // Makes room for `more` new names at once, so a large reply does not
    // rehash the map again and again while it fills.
    void reserve(std::size_t more) {
        std::lock_guard lock(mutex_);
        types_.reserve(types_.size() + more);
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return types_.size();
    }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> types_;
};

}  // namespace halyard
