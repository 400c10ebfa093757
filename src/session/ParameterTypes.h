#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace halyard {

// Full parameter name (compared exactly) -> xsi:type of the value last
// reported for it. Lives for the whole program run; nothing removes entries.
class ParameterTypes {
public:
    void set(const std::string& name, const std::string& type) {
        std::lock_guard lock(mutex_);
        types_[name] = type;
    }
    std::optional<std::string> find(const std::string& name) const {
        std::lock_guard lock(mutex_);
        auto it = types_.find(name);
        if (it == types_.end()) return std::nullopt;
        return it->second;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return types_.size();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> types_;
};

}  // namespace halyard
