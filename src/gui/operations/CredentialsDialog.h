#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "session/SessionObserver.h"

class QLineEdit;

namespace halyard {

// The credential prompt of a connection request: the message it was given,
// a user name and a hidden password; OK or Cancel.
class CredentialsDialog : public QDialog {
    Q_OBJECT
  public:
    CredentialsDialog(const QString& message, QWidget* parent = nullptr);

    Credentials credentials() const;
    // OK: the user name is offered again by the next prompt.
    void accept() override;

    // Runs the prompt (or the test hook); nullopt when cancelled.
    static std::optional<Credentials> ask(QWidget* parent, const QString& message);
    using Hook = std::function<std::optional<Credentials>(const QString& message)>;
    static void setHook(Hook hook);

  private:
    QLineEdit* username_;
    QLineEdit* password_;
};

}  // namespace halyard
