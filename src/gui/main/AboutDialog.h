#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QPlainTextEdit;

namespace halyard {

// "About Halyard": the version, the warranty text and a link to the maker's
// web site.
class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(const QString& versionText, QWidget* parent = nullptr);

    // The information box's text, as shown.
    QString informationText() const;

    static const QUrl& makerSite();
    // Opens the link, with the wait cursor while the browser starts.
    static void openMakerSite();
    // Stands in for the browser (tests); returns whether it opened.
    using OpenUrlHook = std::function<bool(const QUrl&)>;
    static void setOpenUrlHook(OpenUrlHook hook);

  private:
    QPlainTextEdit* information_;
};

}  // namespace halyard
