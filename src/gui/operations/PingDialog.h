#pragma once

#include <QDialog>
#include <functional>

#include "gui/common/ModalHook.h"
#include "session/OperationRequests.h"

class QLineEdit;
class QPushButton;

namespace halyard {

// "Halyard Ping": the host to ping and the three diagnostic settings. OK
// builds the request that starts the device's IP ping diagnostic.
class PingDialog : public QDialog {
    Q_OBJECT
  public:
    using Run = std::function<void(const OperationRequest&)>;
    using Modal = ModalHook<PingDialog>;

    explicit PingDialog(QWidget* parent = nullptr);

    // Runs the dialog; on OK, once it has closed, hands the request to `run`.
    // The title names `device`, where the request goes.
    static void open(QWidget* owner, const QString& device, const Run& run);

    // The controls' texts as they stand.
    PingSettings settings() const;
    // Built by OK; empty until then.
    const OperationRequest& request() const { return request_; }

  public slots:
    void accept() override;

  private:
    QLineEdit* host_ = nullptr;
    QLineEdit* repetitions_ = nullptr;
    QLineEdit* timeout_ = nullptr;
    QLineEdit* size_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    OperationRequest request_;
};

}  // namespace halyard
