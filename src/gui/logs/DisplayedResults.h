#pragma once

#include <string>
#include <vector>

namespace halyard {

class ResultsModel;

// The texts a list shows: its column titles and every cell, rows in display
// order (after any sort), as the export and the report write them. The cells
// are the rows' bytes as stored, not the display strings, so a device's text
// that is not UTF-8 is written as it came.
struct DisplayedResults {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

DisplayedResults TakeDisplayedResults(const ResultsModel& model);

}  // namespace halyard
