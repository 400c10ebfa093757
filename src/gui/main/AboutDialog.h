#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace halyard {

// "About Halyard": the version and the warranty text.
class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(const QString& versionText, QWidget* parent = nullptr);

    // The information box's text, as shown.
    QString informationText() const;

  private:
    QPlainTextEdit* information_;
};

}  // namespace halyard
