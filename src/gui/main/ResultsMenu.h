#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

#include "cwmp/ParameterTypes.h"

class QAction;
class QMenu;

namespace halyard {

class MainWindow;

// The right-click menu on the results list: "Add instance" on an object row,
// "Delete instance" on an instance row (confirmed, naming it), the
// notification of a parameter, and "Set selected..." for the writable rows
// selected; "Compare with..." an earlier read. Object changes read the branch
// again; the outcome line tells the new instance number.
class ResultsMenu : public QObject {
    Q_OBJECT
  public:
    // Replaces QMenu::exec in tests: given the menu, returns the chosen action.
    using ChooseHook = std::function<QAction*(QMenu&)>;
    static void setChooseHook(ChooseHook hook);

    ResultsMenu(MainWindow& window, const ParameterTypes& types);

    // A right click at this point of the list's viewport.
    void showAt(const QPoint& position);

  private:
    void addInstance(const QString& object);
    void deleteInstance(const QString& instance);
    void setNotification(const QString& name, int level);
    void setSelected();

    MainWindow& window_;
    const ParameterTypes& types_;
};

}  // namespace halyard
