#pragma once

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace halyard {

class ResultsModel;

// Export Results: asks for a file, asks before replacing one that exists, and
// writes the list's header and rows in display order, comma- or tab-separated
// by the file's extension (by the chosen filter when it has none). A file
// that cannot be written is reported; the one that was there stays whole.
class ResultsExporter {
  public:
    enum class Outcome { Cancelled, Kept, Written, Failed };

    // The save dialog opens on `suggested`; `written` gets the file written.
    static Outcome run(QWidget* owner, const ResultsModel& results, const QString& suggested,
                       QString* written = nullptr);
    // The same for texts of another list (a comparison, a stored read).
    static Outcome run(QWidget* owner, const std::vector<std::string>& headers,
                       const std::vector<std::vector<std::string>>& rows, const QString& suggested,
                       QString* written = nullptr);
};

}  // namespace halyard
