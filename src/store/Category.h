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

}  // namespace halyard
