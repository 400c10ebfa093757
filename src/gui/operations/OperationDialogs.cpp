/*
 * Connects the main window's dialog hooks to the operation dialogs. Each dialog kind opens its
 * dialog for the selected device, and the value editor opens on a results row. Every request they
 * build goes through one callback to the window's runOperation.
 */
#include "gui/operations/OperationDialogs.h"

#include "gui/main/MainWindow.h"
#include "gui/main/ResultsView.h"
#include "gui/operations/DownloadDialog.h"
#include "gui/operations/ParameterPropertiesSheet.h"
#include "gui/operations/PingDialog.h"
#include "gui/operations/TraceRouteDialog.h"
#include "gui/operations/UploadDialog.h"

namespace halyard {

void InstallOperationDialogs(MainWindow& window, const ParameterTypes& types) {
    MainWindow* owner = &window;
    auto run = [owner](const OperationRequest& request) { owner->runOperation(request); };
    // Each case opens its dialog modally; an enum value not listed here does nothing.
    window.setOperationDialogHook([owner, run](MainWindow::OperationDialog which) {
        switch (which) {
            case MainWindow::OperationDialog::Ping:
                PingDialog::open(owner, owner->selectedDeviceName(), run);
                break;
            case MainWindow::OperationDialog::TraceRoute:
                TraceRouteDialog::open(owner, owner->selectedDeviceName(), run);
                break;
            case MainWindow::OperationDialog::Download:
                DownloadDialog::open(owner, owner->selectedDeviceName(), run);
                break;
            case MainWindow::OperationDialog::Upload:
                UploadDialog::open(owner, owner->selectedDeviceName(), run);
                break;
        }
    });
    // types is captured by reference, so the object passed in must outlive every call of this
    // hook.
    window.setParameterEditorHook([owner, &types, run](int row) {
        // A value changed here goes to the device the rows came from, or nowhere.
        const QString device =
            owner->rowsDevice().isEmpty() ? owner->selectedDeviceName() : owner->rowsDevice();
        ParameterPropertiesSheet::open(
            owner, device, owner->resultsView(), types,
            [owner, run](const OperationRequest& request) {
                // When checkRowsDevice returns false, the request built in the editor is dropped
                // and nothing is run.
                if (owner->checkRowsDevice()) run(request);
            },
            row);
    });
}

}  // namespace halyard
