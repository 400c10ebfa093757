/*
 * Connects the main window's operation dialog hook to Ping, Download or Upload, and its parameter
 * editor hook to the property sheet. Each dialog gets a callback that runs the finished request on
 * the window.
 */
#include "app/gui/OperationDialogs.h"

#include "app/gui/CHalyardDlg.h"
#include "app/gui/CHalyardDownload.h"
#include "app/gui/CHalyardPing.h"
#include "app/gui/CHalyardUpload.h"
#include "app/gui/ParameterPropertiesSheet.h"
#include "controls/gui/CListCtrlEx.h"

namespace halyard {

void InstallOperationDialogs(CHalyardDlg& window, const ParameterTypes& types) {
    CHalyardDlg* owner = &window;
    // Captures the window by pointer so the same callback can be copied into every dialog. The
    // window must outlive the hooks.
    auto run = [owner](const OperationRequest& request) { owner->runOperation(request); };
    window.setOperationDialogHook([owner, run](CHalyardDlg::OperationDialog which) {
        switch (which) {
            case CHalyardDlg::OperationDialog::Ping:
                CHalyardPing::Open(owner, run);
                break;
            case CHalyardDlg::OperationDialog::Download:
                CHalyardDownload::Open(owner, run);
                break;
            case CHalyardDlg::OperationDialog::Upload:
                CHalyardUpload::Open(owner, run);
                break;
        }
    });
    // types is captured by reference and must outlive the window's hooks. row selects which
    // results row the sheet edits.
    window.setParameterEditorHook([owner, &types, run](int row) {
        ParameterPropertiesSheet::Open(owner, owner->resultsView(), types, run, row);
    });
}

}  // namespace halyard
