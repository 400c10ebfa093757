#include "cwmp/StagedRows.h"

#include <algorithm>
#include <functional>

namespace halyard {

std::size_t StagedRows::add(std::string_view name, std::size_t hash, bool appended) {
    const std::string_view kept = keep(name);
    rows_.push_back(Row{kept.data(), nullptr, nullptr, static_cast<std::uint32_t>(kept.size()), 0,
                        0, appended, false, false, false, hash});
    return rows_.size() - 1;
}

std::size_t StagedRows::appendRow(std::string_view name, std::string_view value) {
    const std::size_t row = add(name, HashIgnoreAsciiCase(name), true);
    if (!value.empty()) setValue(row, value);
    return row;
}

void StagedRows::setValue(std::size_t row, std::string_view value) {
    const std::string_view kept = keep(value);
    rows_[row].value = kept.data();
    rows_[row].valueSize = static_cast<std::uint32_t>(kept.size());
    rows_[row].hasValue = true;
    lastValueRow_ = row;
}

void StagedRows::set(std::string_view, std::string_view type) {
    if (!lastValueRow_) return;
    const std::string_view kept = keep(type);
    Row& row = rows_[*lastValueRow_];
    row.type = kept.data();
    row.typeSize = static_cast<std::uint32_t>(kept.size());
    row.hasType = true;
}

std::string_view StagedRows::keep(std::string_view text) {
    if (text.empty()) return {};
    // Compared as addresses of one buffer, the only way a view can lie in it.
    const std::less<const char*> before;
    if (!before(text.data(), copy_.data()) &&
        !before(copy_.data() + copy_.size(), text.data() + text.size())) {
        const auto at = copyOffset_ + static_cast<std::size_t>(text.data() - copy_.data());
        const std::string_view original = body_.substr(std::min(at, body_.size()), text.size());
        // A text read where it lies in the body is that text.
        if ((original.data() == text.data() && original.size() == text.size()) ||
            original == text) {
            return original;
        }
    }
    return copies_.store(text);
}

}  // namespace halyard
