#pragma once

#include <QDialog>
#include <functional>

#include "gui/common/ModalHook.h"
#include "session/OperationRequests.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace halyard {

// "Halyard Upload": which of its files the device sends, and where. Types 3
// and 4 name an instance in the Instance box. OK builds the Upload with a
// fresh CommandKey.
class UploadDialog : public QDialog {
    Q_OBJECT
  public:
    using Run = std::function<void(const OperationRequest&)>;
    using Modal = ModalHook<UploadDialog>;

    explicit UploadDialog(QWidget* parent = nullptr);

    // Runs the dialog; on OK, once it has closed, hands the request to `run`.
    // The title names `device`, where the request goes.
    static void open(QWidget* owner, const QString& device, const Run& run);

    // The controls' texts as they stand, with this CommandKey.
    UploadSettings settings(const std::string& commandKey) const;
    // Built by OK; empty until then.
    const OperationRequest& request() const { return request_; }

  public slots:
    void accept() override;

  private:
    void fileTypeChosen(int index);

    QComboBox* fileType_ = nullptr;
    QLineEdit* instance_ = nullptr;
    QLineEdit* url_ = nullptr;
    QLineEdit* username_ = nullptr;
    QLineEdit* password_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    OperationRequest request_;
};

}  // namespace halyard
