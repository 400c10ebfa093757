#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gui/common/ModalHook.h"
#include "store/ReadHistory.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace halyard {

class DifferencesModel;

// "Compare with...": the newest kept read of a path beside an earlier read
// of the same device (the previous read of that path at first, any earlier
// one from the list), as added, removed and changed rows, each kind tinted
// and filtered on its own; counters left out on request. Either read can be
// shown as it was, and the differences exported.
class CompareDialog : public QDialog {
    Q_OBJECT
  public:
    using Modal = ModalHook<CompareDialog>;

    CompareDialog(const std::filesystem::path& historyFile, ReadOwner owner,
                  const std::string& path, QWidget* parent = nullptr);

    // The newest read of the path, and the one chosen to compare it with.
    std::optional<KeptReadInfo> newerRead() const { return newer_; }
    std::optional<KeptReadInfo> olderRead() const;
    DifferencesModel* differences() const { return model_; }
    // What the dialog says above the list: the reads, or why none can be
    // compared.
    QString summary() const;

    void chooseOlder(int index);
    void showOlderRead();
    void showNewerRead();
    void exportDifferences();

  private:
    void compare();
    void showRead(std::int64_t id);

    std::filesystem::path file_;
    std::optional<KeptReadInfo> newer_;
    std::vector<KeptReadInfo> earlier_;
    std::optional<KeptRead> newerRows_;
    QLabel* heading_ = nullptr;
    QComboBox* earlierList_ = nullptr;
    QCheckBox* kindFilters_[4] = {};
    QCheckBox* ignoreCounters_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* showOlder_ = nullptr;
    QPushButton* showNewer_ = nullptr;
    QPushButton* export_ = nullptr;
    DifferencesModel* model_ = nullptr;
};

// "Jan 2 2026 19:01:02"-style local time of a kept read, for labels.
QString KeptReadTime(const KeptReadInfo& info);

}  // namespace halyard
