#pragma once

#include <string>
#include <vector>

namespace halyard {

// One entry of the operator's "Get/Set Parameters" list.
struct Category {
    std::string name;  // display name in the operations tree
    std::string path;  // parameter path, without a final "."
};

// The twelve categories a new user starts with, in order.
const std::vector<Category>& DefaultCategories();
// Whether this is one of the defaults as it was first stored: the same name
// and path. A name the operator gave another path is the operator's own.
bool IsDefaultCategory(const Category& category);

}  // namespace halyard
