#pragma once

#include <QWidget>

class QToolButton;

namespace halyard {

// The 78-pixel band across the top of the main window: the maker's and the
// product's names and the toolbar (Devices, Logs, Help with its menu).
class MainBanner : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 78;

    explicit MainBanner(QWidget* parent = nullptr);

  signals:
    void devicesClicked();
    void logsClicked();
    void helpClicked();
    void aboutClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QToolButton* makeButton(const QString& text, const QString& icon, int width);

    QToolButton* devices_;
    QToolButton* logs_;
    QToolButton* help_;
};

}  // namespace halyard
