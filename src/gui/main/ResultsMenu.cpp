/*
 * Builds the results list's right-click menu and acts on it. The constructor connects the view's
 * context-menu signal to showAt. showAt reads the clicked row's cells and offers copy actions plus
 * actions that depend on the row's path. It then sends the choice through the main window: object
 * changes go through runAndReadAgain so the list is read again, and notification and value changes
 * go through runOperation. Copy actions only touch the clipboard; every other action must first
 * pass the window's checkRowsDevice.
 */
#include "gui/main/ResultsMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "gui/common/MessageBoxes.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "gui/operations/SetValuesDialog.h"
#include "session/OperationRequests.h"

namespace halyard {

namespace {

// A function-local static, so one hook, set by setChooseHook, is shared by every ResultsMenu.
ResultsMenu::ChooseHook& CurrentChooseHook() {
    static ResultsMenu::ChooseHook hook;
    return hook;
}

// Indexed by the level passed to setNotification: 0 is "Off", 1 "Passive", 2 "Active".
const char* const kLevels[] = {"Off", "Passive", "Active"};

}  // namespace

void ResultsMenu::setChooseHook(ChooseHook hook) { CurrentChooseHook() = std::move(hook); }

ResultsMenu::ResultsMenu(MainWindow& window, const ParameterTypes& types)
    : QObject(&window), window_(window), types_(types) {
    ResultsView* view = window_.resultsView();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &ResultsMenu::showAt);
}

void ResultsMenu::showAt(const QPoint& position) {
    ResultsView* view = window_.resultsView();
    const QModelIndex at = view->indexAt(position);
    // A right click below the last row or off any cell opens no menu.
    if (!at.isValid()) return;
    // Column 0 holds the path; its kind decides which change actions are offered.
    const QString name = view->model()->index(at.row(), 0).data().toString();
    const std::string bytes = name.toStdString();

    QMenu menu(view);
    // Copying reads the list only: it needs no check of the device.
    QStringList cells;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        cells << view->model()->index(at.row(), column).data().toString();
    }
    QAction* copyName = menu.addAction(tr("Copy name"));
    QAction* copyValue = menu.addAction(tr("Copy value"));
    QAction* copyRow = menu.addAction(tr("Copy row"));
    menu.addSeparator();
    QAction* add = nullptr;
    QAction* remove = nullptr;
    QAction* levels[3] = {};
    // Exactly one group is added: delete for an instance path, add for an object path, otherwise
    // the three notification levels.
    if (IsInstancePath(bytes)) {
        remove = menu.addAction(QStringLiteral("Delete instance"));
    } else if (IsObjectPath(bytes)) {
        add = menu.addAction(QStringLiteral("Add instance"));
    } else {
        QMenu* notification = menu.addMenu(QStringLiteral("Notification"));
        for (int level = 0; level < 3; ++level) {
            levels[level] = notification->addAction(QString::fromLatin1(kLevels[level]));
        }
    }
    QAction* setSelected = nullptr;
    if (!window_.selectedWritableRows().empty()) {
        menu.addSeparator();
        setSelected = menu.addAction(QStringLiteral("Set selected..."));
    }
    QAction* compare = nullptr;
    if (window_.canCompare()) {
        menu.addSeparator();
        compare = menu.addAction(QStringLiteral("Compare with..."));
    }
    // With a hook set, the menu is never shown; a null choice, as from a dismissed menu, does
    // nothing.
    QAction* chosen = CurrentChooseHook() ? CurrentChooseHook()(menu)
                                          : menu.exec(view->viewport()->mapToGlobal(position));
    if (!chosen) return;
    if (chosen == copyName || chosen == copyValue || chosen == copyRow) {
        // Copy value takes column 1 and Copy row joins every column with tabs, so a two-column row
        // becomes "name<TAB>value"; cells.value gives an empty string for a missing column.
        QGuiApplication::clipboard()->setText(chosen == copyName ? cells.value(0)
                                              : chosen == copyValue
                                                  ? cells.value(1)
                                                  : cells.join(QLatin1Char('\t')));
        return;
    }
    // Every action names rows of the device that produced them, and goes there only.
    if (!window_.checkRowsDevice()) return;
    // Actions not offered stay null, and chosen is non-null here, so they can never match.
    if (chosen == add) return addInstance(name);
    if (chosen == remove) return deleteInstance(name);
    if (chosen == setSelected) return this->setSelected();
    if (chosen == compare) return window_.compareWithEarlier();
    // The index of the matched action is itself the notification level sent.
    for (int level = 0; level < 3; ++level) {
        if (chosen == levels[level]) return setNotification(name, level);
    }
}

void ResultsMenu::addInstance(const QString& object) {
    window_.runAndReadAgain(MakeAddObjectRequest(object.toStdString()));
}

void ResultsMenu::deleteInstance(const QString& instance) {
    const QString question =
        QStringLiteral("Delete %1 and everything in it from the device \"%2\"?")
            .arg(instance, window_.selectedDeviceName());
    // Any answer other than Yes cancels, so nothing reaches the device.
    if (MessageBoxes::question(&window_, QStringLiteral("Halyard"), question) != QMessageBox::Yes) {
        return;
    }
    window_.runAndReadAgain(MakeDeleteObjectRequest(instance.toStdString()));
}

void ResultsMenu::setNotification(const QString& name, int level) {
    AttributeChange change;
    change.name = name.toStdString();
    change.notification = level;
    window_.runOperation(MakeSetAttributesRequest({change}));
}

// The callback runs each request the dialog builds; its return value is the run's success, which
// the dialog receives.
void ResultsMenu::setSelected() {
    SetValuesDialog::open(&window_, window_.selectedDeviceName(), window_.selectedWritableRows(),
                          types_, [this](const OperationRequest& request) {
                              if (!window_.checkRowsDevice()) return true;  // nothing to retry
                              window_.runOperation(request);
                              return window_.lastRunSucceeded();
                          });
}

}  // namespace halyard
