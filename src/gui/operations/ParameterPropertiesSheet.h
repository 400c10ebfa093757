#pragma once

#include <QDialog>

#include "gui/common/ModalHook.h"
#include "gui/operations/ParameterEditor.h"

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
                             ParameterEditor::Run run, int rowIndex, QWidget* parent = nullptr);

    // Opens the sheet on this row and returns once it has closed.
    // The title names `device`, where a changed value goes.
    static void open(QWidget* owner, const QString& device, QTableView* resultsList,
                     const ParameterTypes& types, const ParameterEditor::Run& run, int rowIndex);
};

}  // namespace halyard
