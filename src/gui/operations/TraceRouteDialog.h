#pragma once

#include <QDialog>
#include <functional>

#include "gui/common/ModalHook.h"
#include "session/OperationRequests.h"

class QLineEdit;
class QPushButton;

namespace halyard {

// "Halyard Trace Route": the host to trace and the diagnostic's settings. OK
// builds the request that starts the device's traceroute; the hops come back
// as rows once the device reports it complete.
class TraceRouteDialog : public QDialog {
    Q_OBJECT
  public:
    using Run = std::function<void(const OperationRequest&)>;
    using Modal = ModalHook<TraceRouteDialog>;

    explicit TraceRouteDialog(QWidget* parent = nullptr);

    // Runs the dialog; on OK, once it has closed, hands the request to `run`.
    // The title names `device`, where the request goes.
    static void open(QWidget* owner, const QString& device, const Run& run);

    TraceRouteSettings settings() const;
    const OperationRequest& request() const { return request_; }

  public slots:
    void accept() override;

  private:
    QLineEdit* host_ = nullptr;
    QLineEdit* tries_ = nullptr;
    QLineEdit* timeout_ = nullptr;
    QLineEdit* size_ = nullptr;
    QLineEdit* maxHops_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    OperationRequest request_;
};

}  // namespace halyard
