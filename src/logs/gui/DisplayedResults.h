#pragma once

#include <string>
#include <vector>

class QAbstractItemModel;

namespace halyard {

// The texts a list shows: its column titles and every cell, rows in display
// order (after any sort), as the export and the report write them.
struct DisplayedResults {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

DisplayedResults TakeDisplayedResults(const QAbstractItemModel& model);

}  // namespace halyard
