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
    window.setOperationDialogHook([owner, run](MainWindow::OperationDialog which) {
        switch (which) {
            case MainWindow::OperationDialog::Ping:
                PingDialog::open(owner, run);
                break;
            case MainWindow::OperationDialog::TraceRoute:
                TraceRouteDialog::open(owner, run);
                break;
            case MainWindow::OperationDialog::Download:
                DownloadDialog::open(owner, run);
                break;
            case MainWindow::OperationDialog::Upload:
                UploadDialog::open(owner, run);
                break;
        }
    });
    window.setParameterEditorHook([owner, &types, run](int row) {
        ParameterPropertiesSheet::open(owner, owner->resultsView(), types, run, row);
    });
}

}  // namespace halyard
