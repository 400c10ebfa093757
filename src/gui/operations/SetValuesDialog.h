#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "cwmp/ParameterTypes.h"
#include "gui/common/ModalHook.h"
#include "session/OperationRequests.h"

class QTableWidget;

namespace halyard {

// "Set Selected Values": the chosen writable rows, each value editable. OK
// builds one SetParameterValues with all of them, which the device applies
// all or none; each name goes with the type its last read reported.
class SetValuesDialog : public QDialog {
    Q_OBJECT
  public:
    // Sends the request; true when the device took the values.
    using Run = std::function<bool(const OperationRequest&)>;
    using Modal = ModalHook<SetValuesDialog>;
    using Rows = std::vector<std::pair<QString, QString>>;  // name, value

    SetValuesDialog(const Rows& rows, const ParameterTypes& types, QWidget* parent = nullptr);

    // The title names `device`, where the values go. When the device refuses
    // them (a fault), the dialog opens again with the values as typed.
    static void open(QWidget* owner, const QString& device, const Rows& rows,
                     const ParameterTypes& types, const Run& run);

    std::vector<ParameterSetting> settings() const;
    const OperationRequest& request() const { return request_; }

  public slots:
    void accept() override;

  private:
    const ParameterTypes& types_;
    QTableWidget* table_ = nullptr;
    OperationRequest request_;
};

}  // namespace halyard
