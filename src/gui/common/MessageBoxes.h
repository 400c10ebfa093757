#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace halyard {

// Every message box of the program goes through here, so tests can answer
// them (see tests/gui/helpers) instead of waiting on a real modal window.
class MessageBoxes {
  public:
    struct Box {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        // The button Enter presses; NoButton leaves Qt's choice.
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };
    // Given a box, returns the button "pressed"; replaces the real window.
    using Hook = std::function<QMessageBox::StandardButton(const Box&)>;

    static void setHook(Hook hook);
    static bool hooked();

    // The "Halyard" box with the information icon and OK.
    static void information(QWidget* owner, const QString& text);
    // Yes, No and Cancel with the question icon; only Yes goes on, and No is
    // what Enter answers.
    static QMessageBox::StandardButton question(QWidget* owner, const QString& title,
                                                const QString& text);
    static QMessageBox::StandardButton show(QWidget* owner, const Box& box);
};

}  // namespace halyard
