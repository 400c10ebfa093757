#pragma once

namespace halyard {

class MainWindow;
class ParameterTypes;

// Wires the ping, download and upload dialogs and the value editor into the
// main window's hooks; what they build goes to the window's runOperation.
void InstallOperationDialogs(MainWindow& window, const ParameterTypes& types);

}  // namespace halyard
