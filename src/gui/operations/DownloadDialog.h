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

// "Halyard Download": what file the device fetches, from where, and how.
// Choosing "X Vendor Specific" asks for the vendor's type (VendorFileTypeDialog).
// OK refuses a URL without a host, asks before a firmware image (it
// replaces the device's software), and builds the Download with a fresh
// CommandKey.
class DownloadDialog : public QDialog {
    Q_OBJECT
  public:
    using Run = std::function<void(const OperationRequest&)>;
    using Modal = ModalHook<DownloadDialog>;

    explicit DownloadDialog(QWidget* parent = nullptr);

    // Runs the dialog; on OK, once it has closed, hands the request to `run`.
    // The title names `device`, where the request goes.
    static void open(QWidget* owner, const QString& device, const Run& run);

    // The controls' texts as they stand, with this CommandKey.
    DownloadSettings settings(const std::string& commandKey) const;
    // The device the download goes to: named by the title and by the
    // question a firmware image asks.
    void setDeviceName(const QString& device);

    // Built by OK; empty until then.
    const OperationRequest& request() const { return request_; }

  public slots:
    void accept() override;

  private:
    void fileTypeChosen(int index);

    QComboBox* fileType_ = nullptr;
    QLineEdit* url_ = nullptr;
    QComboBox* target_ = nullptr;
    QLineEdit* username_ = nullptr;
    QLineEdit* password_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QComboBox* size_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    OperationRequest request_;
    QString device_;
    int fileTypeIndex_ = 0;  // the file type chosen last, to go back to
    bool vendorTypeGiven_ = false;
};

}  // namespace halyard
