#pragma once

#include <string>
#include <utility>
#include <vector>

#include "session/OperationRequest.h"

namespace halyard {

// A "Get/Set Parameters" category: the name shown in the tree and the path it
// reads (stored without the trailing dot).
struct Category {
    std::string name;
    std::string path;
};

// A ready-made statistics view: a fixed branch and the name pieces it keeps.
struct StatisticsView {
    std::string name;
    std::string path;
    std::string filter;
};

// The twelve categories a fresh installation starts with, in tree order.
const std::vector<Category>& DefaultCategories();
// The five statistics views, in tree order.
const std::vector<StatisticsView>& StatisticsViews();
// The view with exactly this name, or nullptr.
const StatisticsView* FindStatisticsView(const std::string& name);

// Reading one category: its path with one dot added, whatever it ends with.
OperationRequest ParameterReadRequest(const std::string& categoryPath);
OperationRequest StatisticsRequest(const StatisticsView& view);
OperationRequest FactoryResetRequest();
OperationRequest RebootRequest();

}  // namespace halyard
