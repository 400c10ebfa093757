#pragma once

#include <QDialog>

#include "app/gui/CHalyardParameter.h"
#include "app/gui/ModalHook.h"

class QTableView;

namespace halyard {

class ParameterTypes;

// "Parameter Properties": the value editor's one page in a modal container
// that offers only Close.
class ParameterPropertiesSheet : public QDialog {
    Q_OBJECT
  public:
    using Modal = ModalHook<ParameterPropertiesSheet>;

    ParameterPropertiesSheet(QTableView* resultsList, const ParameterTypes& types,
                             CHalyardParameter::Run run, int rowIndex, QWidget* parent = nullptr);

    // Opens the sheet on this row and returns once it has closed.
    static void Open(QWidget* owner, QTableView* resultsList, const ParameterTypes& types,
                     const CHalyardParameter::Run& run, int rowIndex);

    CHalyardParameter* page() const { return page_; }
    QPushButton* closeButton() const { return close_; }

  private:
    CHalyardParameter* page_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace halyard
