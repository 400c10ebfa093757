/*
 * Drives the devices dialog, its CPE and ACS settings pages and the main window's device selector
 * through Qt Test. The tests check widgets, the dialog's working copy of profiles, and what the
 * profile store holds after OK or Cancel. Before each test slot, init builds a fresh temporary
 * directory, settings database, profile store and message-box recorder, and cleanup drops them in
 * reverse order, so no test sees another's devices or boxes. Profile derives every field from one
 * tag, so a stored device can be compared whole against Profile(name) after a save. Tests that go
 * through the main window replace the dialog's modal run with a lambda set through
 * DevicesDialog::Modal::set, and cleanup resets it.
 */
#include <sqlite3.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "gui/devices/AcsSettingsPage.h"
#include "gui/devices/CpeSettingsPage.h"
#include "gui/devices/DevicesCommand.h"
#include "gui/devices/DevicesDialog.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "helpers/Child.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "store/DeviceProfileStore.h"
#include "store/SettingsRegistry.h"

using namespace halyard;

namespace {

// Every field here is derived from the tag, so two tags give profiles that differ in each of these
// fields, and a profile can be rebuilt later for an equality check. For "Router" this gives ACS
// path "/Router", CPE path "/cr-Router" and proxy "proxy-Router:3128". Fields not set here, such
// as ValuesByName, DataModel and ACSAuthentication, keep DeviceProfile's defaults, and the tests
// read these back as empty strings for devices left untouched.
DeviceProfile Profile(const std::string& tag) {
    DeviceProfile p;
    p.ACSPort = "9090";
    p.ACSPath = "/" + tag;
    p.CPEPort = "7547";
    p.CPEPath = "/cr-" + tag;
    p.CPEProxy = "proxy-" + tag + ":3128";
    // The last part of the address is the tag's length, so "Router" gives an address ending in .6,
    // as duplicateShowsTheCopiedSettings checks. Tags of equal length share an address.
    p.CPEAddress = "10.0.0." + std::to_string(tag.size());
    p.ACSUsername = tag + "-acs";
    p.ACSPassword = tag + "-acs-secret";
    p.CPEUsername = tag + "-cpe";
    p.CPEPassword = tag + "-cpe-secret";
    return p;
}

// Returns the column-0 texts of the root's direct children in tree order, so a comparison against
// a list also checks the order the dialog keeps devices in.
QStringList Children(QTreeWidgetItem* root) {
    QStringList texts;
    for (int i = 0; i < root->childCount(); ++i) texts << root->child(i)->text(0);
    return texts;
}

}  // namespace

class DevicesDialogTest : public QObject {
    Q_OBJECT

  private:
    // Created once in initTestCase and kept for the whole run, unlike the fields below, which init
    // rebuilds for every test slot and data row.
    std::unique_ptr<test::TestEnvironment> env_;
    // Holds the settings database file. cleanup resets it last, after the registry and store that
    // use the file inside it.
    std::unique_ptr<QTemporaryDir> dir_;
    // Opens "settings.sqlite" in the temporary directory; failedSaveIsShownAndTheDialogStays
    // reaches the same file through path().
    std::unique_ptr<SettingsRegistry> registry_;
    // Built over *registry_, so cleanup resets it before the registry.
    std::unique_ptr<DeviceProfileStore> store_;
    // Records each message box the code under test raises and answers it as setNextAnswer asks.
    // Tests call clear() between steps so that each check sees only the boxes from its own step.
    std::unique_ptr<test::MessageBoxRecorder> boxes_;

    // Saves one Profile per name in a single call. listDeviceNames later returns the names sorted
    // without regard to case, whatever order they were given in;
    // okSavesAndRefillsTheSortedSelector stores "zeta" before "Alpha" and reads "Alpha" first.
    void storeDevices(const std::vector<std::string>& names) {
        std::vector<std::pair<std::string, DeviceProfile>> devices;
        for (const auto& name : names) devices.emplace_back(name, Profile(name));
        store_->saveDeviceProfiles(devices);
    }

    // Shows the dialog non-modally so tests can drive it directly. The address argument is the
    // local address used as the host of the ACS URL, as showsStoredSettings checks. The caller
    // owns the dialog, which is destroyed when the unique_ptr leaves scope.
    std::unique_ptr<DevicesDialog> openDialog() {
        auto dialog = std::make_unique<DevicesDialog>(*store_, "192.0.2.7");
        dialog->show();
        return dialog;
    }

    // The label editor of the tree, once it is open.
    static QLineEdit* labelEditor(DevicesDialog& dialog) {
        // Polls for up to 3000 ms because the editor appears only once the tree has started the
        // edit and events are processed; qWaitFor processes events between calls to find. Among
        // the viewport's line edits, the last visible one is taken. Returns null on timeout.
        QLineEdit* found = nullptr;
        const auto find = [&] {
            // Reset on every poll, so a hit from an earlier pass is not returned once that editor
            // has gone.
            found = nullptr;
            for (QLineEdit* edit : test::Child<QTreeWidget>(dialog, "devicesTree")
                                       ->viewport()
                                       ->findChildren<QLineEdit*>()) {
                // Only a visible line edit counts as the open editor.
                if (edit->isVisible()) found = edit;
            }
            return found != nullptr;
        };
        if (!QTest::qWaitFor(find, 3000)) return nullptr;
        return found;
    }

    // Ends the label editing with Enter (typing text first) or with Escape.
    static bool finishEdit(DevicesDialog& dialog, const std::optional<QString>& text,
                           bool cancel = false) {
        // When no editor opens within the wait, this returns false so that the caller's QVERIFY
        // reports the failure at the call site.
        QLineEdit* editor = labelEditor(dialog);
        if (!editor) return false;
        // With std::nullopt the proposed name, such as "New device" or "Copy of Router", is
        // committed as it stands.
        if (text) editor->setText(*text);
        // Return commits the name and lets the dialog check it. Escape abandons the edit: after a
        // rename the old name is kept, and after a duplicate the new item is dropped (see
        // takenNameOfANewDeviceIsNotMade).
        QTest::keyClick(editor, cancel ? Qt::Key_Escape : Qt::Key_Return);
        // Lets the dialog handle the commit, including any refusal box and a reopened editor,
        // before the caller inspects the tree.
        QCoreApplication::processEvents();
        return true;
    }

    // An empty name selects the root item, so no device is shown. Changing the current item goes
    // through the same handling as a user's selection, so a pending or invalid device can turn the
    // change back, as several tests check.
    static void select(DevicesDialog& dialog, const QString& name) {
        test::Child<QTreeWidget>(dialog, "devicesTree")
            ->setCurrentItem(name.isEmpty() ? dialog.rootItem() : dialog.deviceItem(name));
    }

  private slots:
    // Created once, before the first test slot runs.
    void initTestCase() { env_ = std::make_unique<test::TestEnvironment>(); }

    // Runs before every test slot and every data row, so each one starts with an empty store in a
    // new directory.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        registry_ = std::make_unique<SettingsRegistry>(
            std::filesystem::path(dir_->path().toStdString()) / "settings.sqlite");
        store_ = std::make_unique<DeviceProfileStore>(*registry_);
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
    }

    // Qt Test calls this after each test slot and each data row, including ones whose checks
    // failed.
    void cleanup() {
        // The modal override is cleared first, so that a lambda capturing one test's locals cannot
        // be run by a window in a later test.
        DevicesDialog::Modal::set({});
        // Destroys the objects in reverse order of construction: recorder, store, registry, then
        // the directory holding the database.
        boxes_.reset();
        store_.reset();
        registry_.reset();
        dir_.reset();
    }

    // With nothing stored, the root is the only item and is current, so only New, OK and Cancel
    // act. The settings fields are disabled and empty because no device is shown, and the ACS URL
    // box is empty too.
    void emptyStoreShowsOnlyTheRoot() {
        auto dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Halyard Devices"));
        QCOMPARE(test::Child<QTreeWidget>(*dialog, "devicesTree")->topLevelItemCount(), 1);
        QCOMPARE(dialog->rootItem()->text(0), QStringLiteral("My Devices"));
        QCOMPARE(dialog->rootItem()->childCount(), 0);
        QCOMPARE(test::Child<QTreeWidget>(*dialog, "devicesTree")->currentItem(),
                 dialog->rootItem());
        QTabWidget* tabs = test::Child<QTabWidget>(*dialog, "tabs");
        QCOMPARE(tabs->tabText(0), QStringLiteral("CPE"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("ACS"));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(test::Child<QPushButton>(*dialog, "newButton")->isEnabled());
        QVERIFY(test::Child<QPushButton>(*dialog, "okButton")->isEnabled());
        QVERIFY(test::Child<QPushButton>(*dialog, "cancelButton")->isEnabled());
        QVERIFY(!test::Child<QPushButton>(*dialog, "renameButton")->isEnabled());
        QVERIFY(!test::Child<QPushButton>(*dialog, "deleteButton")->isEnabled());
        QVERIFY(!test::Child<QPushButton>(*dialog, "duplicateButton")->isEnabled());
        QVERIFY(!test::Child<QLineEdit>(*dialog, "cpePortEdit")->isEnabled());
        QVERIFY(!test::Child<QLineEdit>(*dialog, "cpeAddressEdit")->isEnabled());
        QVERIFY(!test::Child<QLineEdit>(*dialog, "acsPortEdit")->isEnabled());
        QVERIFY(test::Child<QLineEdit>(*dialog, "cpePortEdit")->text().isEmpty());
        QVERIFY(test::Child<QPlainTextEdit>(*dialog, "acsUrlEdit")->toPlainText().isEmpty());
        // Saves a picture of the dialog for a person to look at; no check reads the file.
        dialog->grab().save(QStringLiteral("/tmp/halyard-devices-empty.png"));
    }

    void showsStoredSettings() {
        storeDevices({"Router"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Router"));
        CpeSettingsPage* cpe = test::Child<CpeSettingsPage>(*dialog, "CpeSettingsPage");
        QCOMPARE(test::Child<QLineEdit>(*cpe, "cpePortEdit")->text(), QStringLiteral("7547"));
        QVERIFY(test::Child<QRadioButton>(*cpe, "staticAddressRadio")->isChecked());
        QVERIFY(test::Child<QLineEdit>(*cpe, "cpeAddressEdit")->isEnabled());
        QVERIFY(test::Child<QCheckBox>(*cpe, "proxyCheck")->isChecked());
        QCOMPARE(test::Child<QLineEdit>(*cpe, "proxyEdit")->text(),
                 QStringLiteral("proxy-Router:3128"));
        // Both password boxes mask their text.
        QCOMPARE(test::Child<QLineEdit>(*cpe, "cpePasswordEdit")->echoMode(), QLineEdit::Password);
        QCOMPARE(test::Child<QLineEdit>(*dialog, "acsPasswordEdit")->echoMode(),
                 QLineEdit::Password);
        QCOMPARE(test::Child<QPlainTextEdit>(*dialog, "acsUrlEdit")->toPlainText(),
                 QStringLiteral("http://192.0.2.7:9090/Router"));
        QVERIFY(test::Child<QPushButton>(*dialog, "renameButton")->isEnabled() &&
                test::Child<QPushButton>(*dialog, "deleteButton")->isEnabled() &&
                test::Child<QPushButton>(*dialog, "duplicateButton")->isEnabled());
        // Switches to the ACS tab only for the picture saved next.
        test::Child<QTabWidget>(*dialog, "tabs")->setCurrentIndex(1);
        dialog->grab().save(QStringLiteral("/tmp/halyard-devices-acs.png"));
    }

    // A stored device already named "New device" makes the proposed name "New device 2". This is
    // the only case checked here; the naming rule beyond it is not fixed by this test.
    void newDeviceNameCountsTheTree() {
        storeDevices({"New device"});
        auto dialog = openDialog();
        test::Child<QPushButton>(*dialog, "newButton")->click();
        QLineEdit* editor = labelEditor(*dialog);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("New device 2"));
    }

    // A new device whose proposed name is accepted stays pending until it has a valid CPE port. It
    // starts with ACS port 8080. Selecting another device, OK, New and Duplicate each raise
    // "Invalid CPE port number." and leave it current.
    void pendingDeviceCannotBeLeft() {
        storeDevices({"Router"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Router"));
        test::Child<QPushButton>(*dialog, "newButton")->click();
        // The proposed "New device" is kept, because no stored device has that name.
        QVERIFY(finishEdit(*dialog, std::nullopt));
        QTreeWidgetItem* fresh = dialog->deviceItem(QStringLiteral("New device"));
        QVERIFY(fresh);
        QCOMPARE(dialog->pendingItem(), fresh);
        QCOMPARE(test::Child<QLineEdit>(*dialog, "acsPortEdit")->text(), QStringLiteral("8080"));

        // The selection is turned back to the pending item, and exactly one box names the missing
        // port.
        select(*dialog, QStringLiteral("Router"));
        QCOMPARE(test::Child<QTreeWidget>(*dialog, "devicesTree")->currentItem(), fresh);
        QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("Invalid CPE port number.")});

        boxes_->clear();
        // While a device is pending without a port, OK neither closes the dialog nor accepts it.
        test::Child<QPushButton>(*dialog, "okButton")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("Invalid CPE port number.")});

        boxes_->clear();
        // Neither New nor Duplicate adds an item while one is pending: the root keeps just Router
        // and the pending device, and each click records one box.
        test::Child<QPushButton>(*dialog, "newButton")->click();
        test::Child<QPushButton>(*dialog, "duplicateButton")->click();
        QCOMPARE(dialog->rootItem()->childCount(), 2);
        QCOMPARE(boxes_->texts().size(), 2);
        boxes_->clear();

        // Given a port, it is committed with the defaults it was shown with.
        test::Child<QLineEdit>(*dialog, "cpePortEdit")->setText(QStringLiteral("30005"));
        // With a port given, leaving the pending device commits it, pendingItem becomes null, and
        // the selection goes where asked.
        select(*dialog, QStringLiteral("Router"));
        QCOMPARE(dialog->pendingItem(), nullptr);
        QCOMPARE(test::Child<QTreeWidget>(*dialog, "devicesTree")->currentItem()->text(0),
                 QStringLiteral("Router"));
        // profiles() is the dialog's working copy; the store has not been written yet.
        const DeviceProfile& saved = dialog->profiles().at("New device");
        QCOMPARE(saved.CPEPort, std::string("30005"));
        QCOMPARE(saved.ACSPort, std::string("8080"));
        // Nothing of the device shown before it, its ACS path neither.
        QCOMPARE(saved.ACSPath, std::string());
        QCOMPARE(saved.CPEAddress, std::string());
        QVERIFY(boxes_->texts().isEmpty());
    }

    // "CPE Internet Address" names the outside service it asks: the one the
    // registry names, else the default.
    void internetAddressNamesTheServiceItAsks() {
        {
            // Scoped so that the first dialog is destroyed before the registry is changed and a
            // second dialog is built.
            auto dialog = openDialog();
            QCOMPARE(test::Child<QLabel>(*dialog, "publicAddressNote")->text(),
                     QStringLiteral("empty: this computer's public address, asked of "
                                    "http://api.ipify.org/"));
        }
        // Writes the address service under the registry key the dialog reads; the second dialog,
        // built after this write, shows the new value in the note.
        registry_->write([](RegistryWriter& writer) {
            writer.setValue("Software\\Halyard", "PublicAddressUrl", "http://192.0.2.1/ip");
        });
        auto dialog = openDialog();
        QCOMPARE(test::Child<QLabel>(*dialog, "publicAddressNote")->text(),
                 QStringLiteral("empty: this computer's public address, asked of "
                                "http://192.0.2.1/ip"));
    }

    // A setting that cannot work is refused as the CPE port is: by the rule
    // halyard-cli keeps, with the setting named, its tab shown and its box
    // focused; OK saves nothing of it, and the stored settings stay.
    void settingsThatCannotWorkAreRefusedByName_data() {
        // Each row gives the box to fill, the text put in it, the exact message expected, and the
        // tab index (0 for CPE, 1 for ACS) that must be current after the refusal.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tab");
        // The two address rows get different messages: an address with a colon and port is pointed
        // at the CPE port box, while other bad text gets the general host-or-path form.
        QTest::newRow("address with a port")
            << "cpeAddressEdit"
            << "127.0.0.1:80"
            << "Invalid CPE address \"127.0.0.1:80\" (a host name or IP address; the port goes "
               "in the CPE port)."
            << 0;
        QTest::newRow("address with a space")
            << "cpeAddressEdit"
            << "a b"
            << "Invalid CPE address \"a b\" (a host name or IP address, optionally followed by "
               "/PATH)."
            << 0;
        QTest::newRow("proxy without a host")
            << "proxyEdit"
            << ":80"
            << "Invalid CPE proxy (HOST:PORT, the port 1 to 65535)." << 0;
        // 99999 is above 65535, so this proxy is refused with the same message as one without a
        // host.
        QTest::newRow("proxy port too large") << "proxyEdit"
                                              << "host:99999"
                                              << "Invalid CPE proxy (HOST:PORT, the port 1 to "
                                                 "65535)."
                                              << 0;
        // "\x01" is a control character. The ACS password row tests the same rule on the other tab
        // with a trailing newline.
        QTest::newRow("CPE user name with a control character")
            << "cpeUsernameEdit"
            << "u\x01"
            << "Invalid CPE user name (it contains control characters)." << 0;
        QTest::newRow("ACS path with a query")
            << "acsPathEdit"
            << "/acs?x=1"
            << "Invalid ACS path (no spaces, \"?\" or \"#\": it is matched as a path)." << 1;
        QTest::newRow("ACS password with a line end")
            << "acsPasswordEdit"
            << "pw\n"
            << "Invalid ACS password (it contains control characters)." << 1;
    }

    // Router is selected, one of its boxes gets bad text, then Lab is selected. The move is
    // refused, Router stays current, the message names the setting, the box's tab is brought
    // forward and the box gets focus. OK then refuses with the same message, and the stored Router
    // is unchanged.
    void settingsThatCannotWorkAreRefusedByName() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, tab);
        storeDevices({"Router", "Lab"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Router"));
        // Its stored address and proxy are shown, so both boxes are open.
        QLineEdit* edit = test::Child<QLineEdit>(*dialog, box.toUtf8().constData());
        edit->setText(text);

        select(*dialog, QStringLiteral("Lab"));
        QCOMPARE(test::Child<QTreeWidget>(*dialog, "devicesTree")->currentItem()->text(0),
                 QStringLiteral("Router"));
        QCOMPARE(boxes_->texts(), QStringList{message});
        QCOMPARE(test::Child<QTabWidget>(*dialog, "tabs")->currentIndex(), tab);
        // QTRY_ keeps processing events until focus arrives, since focus is set through the event
        // loop.
        QTRY_VERIFY(edit->hasFocus());

        boxes_->clear();
        test::Child<QPushButton>(*dialog, "okButton")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(boxes_->texts(), QStringList{message});
        // Compared whole against Profile("Router"), so no stored field of the device changed.
        QVERIFY(store_->readDeviceProfile("Router") == Profile("Router"));
    }

    // Clicked away from a pending device without a port: the click is turned
    // back, and the highlight stays on the pending device the pages show, so
    // Delete removes that one and not the one clicked.
    void aClickTurnedBackLeavesTheHighlightOnThePendingDevice() {
        storeDevices({"Router"});
        auto dialog = openDialog();
        dialog->show();
        test::Child<QPushButton>(*dialog, "newButton")->click();
        QVERIFY(finishEdit(*dialog, QStringLiteral("Lab")));
        QTreeWidgetItem* lab = dialog->deviceItem(QStringLiteral("Lab"));
        QTreeWidget* tree = test::Child<QTreeWidget>(*dialog, "devicesTree");
        // A real mouse click at the centre of Router's row, rather than setCurrentItem, so the
        // view's own selection handling runs as well.
        const QRect router = tree->visualItemRect(dialog->deviceItem(QStringLiteral("Router")));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, router.center());
        QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("Invalid CPE port number.")});
        // Waits until the selection is back on Lab. Both the selection and the current item must
        // be Lab, or Delete would remove Router.
        QTRY_COMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{lab});
        QCOMPARE(tree->currentItem(), lab);

        // Answers the delete confirmation with Yes before the click raises it.
        boxes_->setNextAnswer(QMessageBox::Yes);
        test::Child<QPushButton>(*dialog, "deleteButton")->click();
        QCOMPARE(Children(dialog->rootItem()), QStringList{QStringLiteral("Router")});
    }

    // A pending device with no port can still be renamed and deleted. Deleting it clears
    // pendingItem, makes the root current, and leaves OK able to accept.
    void pendingDeviceStillRenamesAndDeletes() {
        storeDevices({"Router"});
        auto dialog = openDialog();
        test::Child<QPushButton>(*dialog, "newButton")->click();
        QVERIFY(finishEdit(*dialog, QStringLiteral("Lab")));
        QTreeWidgetItem* lab = dialog->deviceItem(QStringLiteral("Lab"));
        QCOMPARE(dialog->pendingItem(), lab);

        test::Child<QPushButton>(*dialog, "renameButton")->click();
        QVERIFY(finishEdit(*dialog, QStringLiteral("Bench")));
        QCOMPARE(dialog->pendingItem()->text(0), QStringLiteral("Bench"));

        boxes_->setNextAnswer(QMessageBox::Yes);
        test::Child<QPushButton>(*dialog, "deleteButton")->click();
        // The confirmation names the device by its name after the rename, below a blank line, and
        // offers exactly Yes and No.
        QCOMPARE(boxes_->boxes().last().text,
                 QStringLiteral("Are you sure you want to delete selected device?\n\nBench"));
        QVERIFY(boxes_->boxes().last().buttons == (QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(dialog->pendingItem(), nullptr);
        QCOMPARE(test::Child<QTreeWidget>(*dialog, "devicesTree")->currentItem(),
                 dialog->rootItem());
        QCOMPARE(Children(dialog->rootItem()), QStringList{QStringLiteral("Router")});
        test::Child<QPushButton>(*dialog, "okButton")->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // Duplicate proposes "Copy of " followed by the source name. Once the name is accepted, the
    // copy is current, the pages show the source's settings, and the copy is not pending, because
    // it already has a port.
    void duplicateShowsTheCopiedSettings() {
        storeDevices({"Router"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Router"));
        test::Child<QPushButton>(*dialog, "duplicateButton")->click();
        QLineEdit* editor = labelEditor(*dialog);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Copy of Router"));
        QVERIFY(finishEdit(*dialog, std::nullopt));
        QCOMPARE(test::Child<QTreeWidget>(*dialog, "devicesTree")->currentItem()->text(0),
                 QStringLiteral("Copy of Router"));
        QCOMPARE(test::Child<QLineEdit>(*dialog, "cpePortEdit")->text(), QStringLiteral("7547"));
        QCOMPARE(test::Child<QLineEdit>(*dialog, "cpeAddressEdit")->text(),
                 QStringLiteral("10.0.0.6"));
        QCOMPARE(test::Child<QLineEdit>(*dialog, "acsUsernameEdit")->text(),
                 QStringLiteral("Router-acs"));
        // Equal to Profile("Router") in every field, so the copy took the whole profile and not
        // only the fields shown on the pages.
        QVERIFY(dialog->profiles().at("Copy of Router") == Profile("Router"));
        QCOMPARE(dialog->pendingItem(), nullptr);
    }

    // A rename moves the profile to the new key and removes the old key. The pages keep showing
    // the same settings, and the tree is re-sorted with Beta after Alpha. Renaming to the same
    // name leaves everything as it was and raises no box.
    void renameCarriesTheSettings() {
        storeDevices({"Alpha", "Zulu"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Zulu"));
        test::Child<QPushButton>(*dialog, "renameButton")->click();
        QVERIFY(finishEdit(*dialog, QStringLiteral("Beta")));
        QCOMPARE(Children(dialog->rootItem()), (QStringList{"Alpha", "Beta"}));
        QVERIFY(!dialog->profiles().count("Zulu"));
        QVERIFY(dialog->profiles().at("Beta") == Profile("Zulu"));
        QCOMPARE(test::Child<QLineEdit>(*dialog, "cpePathEdit")->text(),
                 QStringLiteral("/cr-Zulu"));

        // A copy of the working profiles, taken to show that a rename to the same name changes
        // nothing.
        const auto before = dialog->profiles();
        test::Child<QPushButton>(*dialog, "renameButton")->click();
        QVERIFY(finishEdit(*dialog, QStringLiteral("Beta")));
        QVERIFY(dialog->profiles() == before);
        QVERIFY(boxes_->texts().isEmpty());
    }

    // Three names refused on rename: one equal to an existing name apart from letter case, one
    // containing a backslash, and an empty one.
    void namesTheStoreCannotKeepApartAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // "ROUTER" differs from the stored "Router" only in case, and the message quotes the
        // stored spelling.
        QTest::newRow("other case") << "ROUTER"
                                    << "A device named \"Router\" already exists. Device names "
                                       "must differ by more than letter case.";
        QTest::newRow("backslash") << "Lab\\One"
                                   << "A device name cannot contain \"\\\".";
        QTest::newRow("empty") << ""
                               << "A device name cannot be empty.";
    }

    // After the refusal the tree is unchanged and the editor opens again by itself, which is what
    // the second finishEdit waits for.
    void namesTheStoreCannotKeepApartAreRefused() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        storeDevices({"Router", "Switch"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Switch"));
        test::Child<QPushButton>(*dialog, "renameButton")->click();
        QVERIFY(finishEdit(*dialog, name));
        QCOMPARE(boxes_->texts(), QStringList{message});
        QCOMPARE(Children(dialog->rootItem()), (QStringList{"Router", "Switch"}));
        // The editor opens again; Escape keeps the old name and settings.
        QVERIFY(finishEdit(*dialog, std::nullopt, true));
        QCOMPARE(Children(dialog->rootItem()), (QStringList{"Router", "Switch"}));
        QVERIFY(dialog->profiles().at("Switch") == Profile("Switch"));
    }

    // Router is duplicated twice without a new name. Only one box is recorded across both
    // duplicates, Escape leaves the tree with only the first copy, and nothing stays pending.
    void takenNameOfANewDeviceIsNotMade() {
        storeDevices({"Router"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Router"));
        test::Child<QPushButton>(*dialog, "duplicateButton")->click();
        QVERIFY(finishEdit(*dialog, std::nullopt));
        select(*dialog, QStringLiteral("Router"));
        test::Child<QPushButton>(*dialog, "duplicateButton")->click();
        // "Copy of Router" exists already; Escape drops the second copy.
        QVERIFY(finishEdit(*dialog, std::nullopt, true));
        QCOMPARE(Children(dialog->rootItem()), (QStringList{"Copy of Router", "Router"}));
        QCOMPARE(dialog->pendingItem(), nullptr);
        QCOMPARE(boxes_->texts().size(), 1);
    }

    // InstallDevicesDialog connects the window to the store. The Modal lambda replaces the
    // dialog's modal run, adds "beta" with port 7547 and presses OK, and its return value is taken
    // as the dialog result. After openDevicesDialog the selector holds the saved names sorted
    // without regard to case, beta is selected, and untouched devices are stored unchanged.
    void okSavesAndRefillsTheSortedSelector() {
        storeDevices({"zeta", "Alpha"});
        HalyardApplication app;
        MainWindow window(app);
        window.setDeviceNames(store_->listDeviceNames());
        InstallDevicesDialog(window, *store_);
        DevicesDialog::Modal::set([this](DevicesDialog& dialog) {
            dialog.show();
            test::Child<QPushButton>(dialog, "newButton")->click();
            // When no editor opens, Rejected is returned and nothing is saved, so the checks below
            // report the missing device.
            if (!finishEdit(dialog, QStringLiteral("beta"))) return int(QDialog::Rejected);
            test::Child<QLineEdit>(dialog, "cpePortEdit")->setText(QStringLiteral("7547"));
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        window.openDevicesDialog();
        QComboBox* selector = test::Child<QComboBox>(window, "deviceCombo");
        QStringList shown;
        for (int i = 0; i < selector->count(); ++i) shown << selector->itemText(i);
        QCOMPARE(shown, (QStringList{"Alpha", "beta", "zeta"}));
        // The new device was the one chosen in the list at OK.
        QCOMPARE(selector->currentText(), QStringLiteral("beta"));
        QCOMPARE(store_->listDeviceNames(), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
        QCOMPARE(store_->readDeviceProfile("beta").CPEPort, std::string("7547"));
        // The ACS port was never typed, so 8080 is the value a new device starts with.
        QCOMPARE(store_->readDeviceProfile("beta").ACSPort, std::string("8080"));
        QVERIFY(store_->readDeviceProfile("zeta") == Profile("zeta"));
    }

    // A new device starts from the defaults, whatever device was shown before:
    // its ACS path typed as "/acs" is "/acs".
    void newDeviceStartsFromTheDefaults() {
        storeDevices({"Router"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Router"));
        QCOMPARE(test::Child<QLineEdit>(*dialog, "acsPathEdit")->text(), QStringLiteral("/Router"));
        test::Child<QPushButton>(*dialog, "newButton")->click();
        QVERIFY(finishEdit(*dialog, QStringLiteral("Fresh")));
        // Each of these boxes must be empty for the new device, although Router's values were on
        // the pages just before.
        const char* const emptied[] = {"acsPathEdit",          "acsUsernameEdit", "acsPasswordEdit",
                                       "sessionTimeLimitEdit", "cpePortEdit",     "cpePathEdit",
                                       "cpeUsernameEdit",      "cpePasswordEdit", "cpeAddressEdit",
                                       "deviceIdentityEdit"};
        for (const char* box : emptied) {
            QVERIFY2(test::Child<QLineEdit>(*dialog, box)->text().isEmpty(), box);
        }
        QCOMPARE(test::Child<QLineEdit>(*dialog, "acsPortEdit")->text(), QStringLiteral("8080"));
        // The path is typed key by key; the saved "/acs" shows that nothing left over from
        // Router's "/Router" was joined to it.
        QTest::keyClicks(test::Child<QLineEdit>(*dialog, "acsPathEdit"), QStringLiteral("/acs"));
        test::Child<QLineEdit>(*dialog, "cpePortEdit")->setText(QStringLiteral("7547"));
        test::Child<QPushButton>(*dialog, "okButton")->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(store_->readDeviceProfile("Fresh").ACSPath, std::string("/acs"));
        QCOMPARE(store_->readDeviceProfile("Router").ACSPath, std::string("/Router"));
    }

    // The dialog opens on the device in use; the device chosen in its list
    // at OK is the one in use afterwards, and deleting the one in use says
    // which device comes next.
    void theDeviceChosenInTheDialogIsUsed() {
        storeDevices({"Alpha", "Beta", "Gamma"});
        HalyardApplication app;
        MainWindow window(app);
        window.setDeviceNames(store_->listDeviceNames());
        InstallDevicesDialog(window, *store_);
        // Makes Beta the device in use, which the first dialog must open on.
        QVERIFY(window.selectDevice(QStringLiteral("Beta")));

        QString preselected;
        DevicesDialog::Modal::set([&](DevicesDialog& dialog) {
            dialog.show();
            QTreeWidgetItem* current =
                test::Child<QTreeWidget>(dialog, "devicesTree")->currentItem();
            // The name is read inside the lambda because the dialog exists only while
            // openDevicesDialog runs.
            preselected = current ? current->text(0) : QString();
            select(dialog, QStringLiteral("Gamma"));
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        window.openDevicesDialog();
        QCOMPARE(preselected, QStringLiteral("Beta"));
        QCOMPARE(window.selectedDeviceName(), QStringLiteral("Gamma"));

        // Cancel keeps the device in use, whatever was chosen in the list.
        DevicesDialog::Modal::set([&](DevicesDialog& dialog) {
            dialog.show();
            select(dialog, QStringLiteral("Alpha"));
            test::Child<QPushButton>(dialog, "cancelButton")->click();
            return dialog.result();
        });
        window.openDevicesDialog();
        QCOMPARE(window.selectedDeviceName(), QStringLiteral("Gamma"));

        DevicesDialog::Modal::set([&](DevicesDialog& dialog) {
            dialog.show();
            // The dialog opens on Gamma, which is now in use, so Delete removes Gamma. The answer
            // is set before the click because the confirmation is raised during it.
            boxes_->setNextAnswer(QMessageBox::Yes);
            test::Child<QPushButton>(dialog, "deleteButton")->click();
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        // Drops the boxes of earlier runs. The delete confirmation is recorded first in this run,
        // so last() is the notice that follows it.
        boxes_->clear();
        window.openDevicesDialog();
        QCOMPARE(window.selectedDeviceName(), QStringLiteral("Alpha"));
        // The notice names the deleted device and the device now in use, Alpha, the first one
        // left.
        QCOMPARE(boxes_->texts().last(),
                 QStringLiteral("\"Gamma\" was deleted; \"Alpha\" is the selected device now."));
    }

    // OK keeps the device the results belong to as the target, by its new
    // name after a rename; once it is deleted its results are not left shown
    // under another device.
    void okKeepsTheTargetDeviceOrEmptiesItsResults() {
        storeDevices({"Alpha", "Beta", "Gamma"});
        HalyardApplication app;
        MainWindow window(app);
        window.setDeviceNames(store_->listDeviceNames());
        InstallDevicesDialog(window, *store_);
        QComboBox* selector = test::Child<QComboBox>(window, "deviceCombo");
        QVERIFY(window.selectDevice(QStringLiteral("Gamma")));
        // A single result row, so rowCount shows whether the results were kept or emptied.
        app.results().appendRow("InternetGatewayDevice.DeviceInfo.Manufacturer", "Corvane");
        window.resultsModel()->refresh();

        // Each edit in the dialog, then OK: the target and the rows left shown.
        const struct {
            const char* device;
            const char* renamedTo;  // nullptr: deleted
            const char* target;
            int rowsLeft;
        } edits[] = {
            {"Gamma", "Attic", "Attic", 1},  // the target renamed
            {"Beta", nullptr, "Attic", 1},   // another device deleted
            {"Attic", nullptr, "Alpha", 0},  // the target deleted
        };
        for (const auto& edit : edits) {
            // Captures edit by reference; this holds because openDevicesDialog runs the lambda
            // before the loop moves on.
            DevicesDialog::Modal::set([this, &edit](DevicesDialog& dialog) {
                dialog.show();
                select(dialog, QString::fromLatin1(edit.device));
                if (edit.renamedTo) {
                    test::Child<QPushButton>(dialog, "renameButton")->click();
                    if (!finishEdit(dialog, QString::fromLatin1(edit.renamedTo))) {
                        return int(QDialog::Rejected);
                    }
                } else {
                    boxes_->setNextAnswer(QMessageBox::Yes);
                    test::Child<QPushButton>(dialog, "deleteButton")->click();
                }
                test::Child<QPushButton>(dialog, "okButton")->click();
                return dialog.result();
            });
            window.openDevicesDialog();
            QCOMPARE(selector->currentText(), QString::fromLatin1(edit.target));
            // The row stays while the target survives under any name and drops to 0 only once the
            // target is deleted, when Alpha becomes the selected device.
            QCOMPARE(window.resultsModel()->rowCount(), edit.rowsLeft);
        }
    }

    // With no device stored, showing the window opens the dialog once. Hiding and showing the
    // window again does not reopen it, and after Cancel the selector stays empty.
    void opensOnceAtStartWithNoDevice() {
        HalyardApplication app;
        MainWindow window(app);
        window.setDeviceNames(store_->listDeviceNames());
        InstallDevicesDialog(window, *store_);
        int opened = 0;
        DevicesDialog::Modal::set([&opened](DevicesDialog& dialog) {
            ++opened;
            test::Child<QPushButton>(dialog, "cancelButton")->click();
            return dialog.result();
        });
        window.show();
        // Waits, processing events, until the dialog has opened once.
        QTRY_COMPARE(opened, 1);
        window.hide();
        window.show();
        // A short wait lets any queued opening run before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(opened, 1);
        QCOMPARE(test::Child<QComboBox>(window, "deviceCombo")->count(), 0);
    }

    // Deletes change only the working copy. After both devices are deleted and Cancel is pressed,
    // the store still lists both with unchanged profiles.
    void cancelAfterDeletesKeepsTheStore() {
        storeDevices({"One", "Two"});
        auto dialog = openDialog();
        for (const char* name : {"One", "Two"}) {
            select(*dialog, QString::fromLatin1(name));
            boxes_->setNextAnswer(QMessageBox::Yes);
            test::Child<QPushButton>(*dialog, "deleteButton")->click();
        }
        QCOMPARE(dialog->rootItem()->childCount(), 0);
        test::Child<QPushButton>(*dialog, "cancelButton")->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(store_->listDeviceNames(), (std::vector<std::string>{"One", "Two"}));
        QVERIFY(store_->readDeviceProfile("Two") == Profile("Two"));
    }

    // Answering No to the confirmation leaves the device in the tree.
    void deleteAnsweredNoKeepsTheDevice() {
        storeDevices({"One"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("One"));
        boxes_->setNextAnswer(QMessageBox::No);
        test::Child<QPushButton>(*dialog, "deleteButton")->click();
        QCOMPARE(Children(dialog->rootItem()), QStringList{QStringLiteral("One")});
    }

    void failedSaveIsShownAndTheDialogStays() {
        storeDevices({"One"});
        auto dialog = openDialog();
        // Another program makes every further write fail.
        sqlite3* db = nullptr;
        // Opens the registry's database file through a second connection.
        QCOMPARE(sqlite3_open(registry_->path().c_str(), &db), SQLITE_OK);
        // The trigger aborts every DELETE on registry_values with the text "disk is full", so a
        // save that deletes from that table fails with that message.
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TRIGGER refuse BEFORE DELETE ON registry_values "
                              "BEGIN SELECT RAISE(ABORT, 'disk is full'); END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        select(*dialog, QStringLiteral("One"));
        test::Child<QLineEdit>(*dialog, "cpePortEdit")->setText(QStringLiteral("1234"));
        test::Child<QPushButton>(*dialog, "okButton")->click();
        // After the failed save the dialog stays open and is not accepted. It shows one warning
        // whose text starts with the fixed sentence and includes the database's message. The edit
        // stays in the working copy, and the store keeps the old port.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(boxes_->boxes().size(), 1);
        QVERIFY(boxes_->boxes().first().icon == QMessageBox::Warning);
        QVERIFY(
            boxes_->texts().first().startsWith(QStringLiteral("The devices could not be saved.")));
        QVERIFY(boxes_->texts().first().contains(QStringLiteral("disk is full")));
        QCOMPARE(dialog->profiles().at("One").CPEPort, std::string("1234"));
        QCOMPARE(store_->readDeviceProfile("One").CPEPort, std::string("7547"));
    }

    void acsUrl_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("port and path") << "192.0.2.7"
                                       << "8080"
                                       << "/acs"
                                       << "http://192.0.2.7:8080/acs";
        QTest::newRow("no port") << "192.0.2.7"
                                 << ""
                                 << "/acs"
                                 << "";
        QTest::newRow("path without slash") << "192.0.2.7"
                                            << "8080"
                                            << "acs"
                                            << "http://192.0.2.7:8080acs";
        QTest::newRow("no local address") << ""
                                          << "8080"
                                          << "/acs"
                                          << "http://:8080/acs";
    }

    // The page starts with port 8080 before anything is set. The URL box is read-only, so it only
    // reflects the address, port and path.
    void acsUrl() {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, path);
        QFETCH(QString, url);
        AcsSettingsPage page(address.toStdString());
        QLineEdit* portEdit = test::Child<QLineEdit>(page, "acsPortEdit");
        QPlainTextEdit* urlEdit = test::Child<QPlainTextEdit>(page, "acsUrlEdit");
        QCOMPARE(portEdit->text(), QStringLiteral("8080"));
        test::Child<QLineEdit>(page, "acsPathEdit")->setText(path);
        portEdit->setText(port);
        QCOMPARE(urlEdit->toPlainText(), url);
        QVERIFY(urlEdit->isReadOnly());
    }

    // The page is enabled and shown so that key clicks reach the port box as typing. Clearing the
    // port empties the URL, and typing "7x" keeps only the digit, so the URL uses port 7.
    void acsUrlFollowsTyping() {
        AcsSettingsPage page("192.0.2.7");
        page.setFieldsEnabled(true);
        page.show();
        QLineEdit* portEdit = test::Child<QLineEdit>(page, "acsPortEdit");
        QPlainTextEdit* urlEdit = test::Child<QPlainTextEdit>(page, "acsUrlEdit");
        test::Child<QLineEdit>(page, "acsPathEdit")->setText(QStringLiteral("/acs"));
        portEdit->clear();
        QVERIFY(urlEdit->toPlainText().isEmpty());
        QTest::keyClicks(portEdit, QStringLiteral("7x"));  // digits only
        QCOMPARE(portEdit->text(), QStringLiteral("7"));
        QCOMPARE(urlEdit->toPlainText(), QStringLiteral("http://192.0.2.7:7/acs"));
    }

    // The internet-address radio starts checked, with the address and proxy boxes disabled.
    // Choosing the static address enables its box, and going back disables and empties it. The
    // proxy check box works the same way, and ticking it again does not bring back the earlier
    // text.
    void cpeButtonsEnableAndEmptyTheirBoxes() {
        CpeSettingsPage page;
        page.setFieldsEnabled(true);
        page.show();
        QRadioButton* internet = test::Child<QRadioButton>(page, "internetAddressRadio");
        QLineEdit* address = test::Child<QLineEdit>(page, "cpeAddressEdit");
        QCheckBox* proxyCheck = test::Child<QCheckBox>(page, "proxyCheck");
        QLineEdit* proxy = test::Child<QLineEdit>(page, "proxyEdit");
        QVERIFY(internet->isChecked());
        QVERIFY(!address->isEnabled() && !proxy->isEnabled());

        QTest::mouseClick(test::Child<QRadioButton>(page, "staticAddressRadio"), Qt::LeftButton);
        QVERIFY(address->isEnabled());
        address->setText(QStringLiteral("203.0.113.9"));
        QTest::mouseClick(internet, Qt::LeftButton);
        QVERIFY(!address->isEnabled());
        QVERIFY(address->text().isEmpty());

        QTest::mouseClick(proxyCheck, Qt::LeftButton);
        QVERIFY(proxy->isEnabled());
        proxy->setText(QStringLiteral("proxy:3128"));
        QTest::mouseClick(proxyCheck, Qt::LeftButton);
        QVERIFY(!proxy->isEnabled());
        QVERIFY(proxy->text().isEmpty());
        QTest::mouseClick(proxyCheck, Qt::LeftButton);
        QVERIFY(proxy->isEnabled());
        QVERIFY(proxy->text().isEmpty());
    }

    // Stored "1" reads as checked; checking and unchecking store "1" and "".
    void valuesByNameIsShownAndSaved_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<QString>("saved");
        // Columns: the stored value, whether the box shows checked, whether the test clicks it
        // once, and the value expected in the store after OK.
        QTest::newRow("checked, kept") << "1" << true << false << "1";
        QTest::newRow("checked, cleared") << "1" << true << true << "";
        QTest::newRow("unchecked, kept") << "" << false << false << "";
        QTest::newRow("unchecked, set") << "" << false << true << "1";
    }

    // Router's ValuesByName comes from the row, and Other keeps the default. The check box is
    // disabled until a device is selected, follows the selected device, and returns to unchecked
    // and disabled when the root is selected.
    void valuesByNameIsShownAndSaved() {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        QFETCH(bool, clicked);
        QFETCH(QString, saved);
        DeviceProfile router = Profile("Router");
        router.ValuesByName = stored.toStdString();
        store_->saveDeviceProfiles({{"Router", router}, {"Other", Profile("Other")}});
        auto dialog = openDialog();
        QCheckBox* check = test::Child<QCheckBox>(*dialog, "valuesByNameCheck");
        QCOMPARE(check->text(), QStringLiteral("Read values by full names"));
        QVERIFY(!check->isEnabled());
        select(*dialog, QStringLiteral("Router"));
        QVERIFY(check->isEnabled());
        QCOMPARE(check->isChecked(), shown);
        // On the box itself: the row is wider than the box and its text.
        if (clicked) QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        // The other device shows its own setting, and Router's comes back as left.
        select(*dialog, QStringLiteral("Other"));
        QVERIFY(!check->isChecked());
        select(*dialog, QStringLiteral("Router"));
        // The state left by the click comes back when Router is selected again, so the working
        // copy holds it between selections.
        QCOMPARE(check->isChecked(), saved == QStringLiteral("1"));
        select(*dialog, QString());
        QVERIFY(!check->isChecked() && !check->isEnabled());
        test::Child<QPushButton>(*dialog, "okButton")->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(store_->readDeviceProfile("Router").ValuesByName), saved);
        QCOMPARE(store_->readDeviceProfile("Other").ValuesByName, std::string());
        // The CPE port is still Router's own, so saving the check box left the other fields alone.
        QCOMPARE(store_->readDeviceProfile("Router").CPEPort, std::string("7547"));
    }

    // The data model choice: auto is stored as nothing, a stored text that
    // means the shown choice stays as written.
    void dataModelIsShownAndSaved_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("chosen");  // -1: left as shown
        QTest::addColumn<QString>("saved");
        // Index 0 is auto, 1 shows tr098, and 2 is TR-181. Choosing TR-181 saves "tr181", and
        // choosing auto saves nothing. A stored text that matches the shown choice, such as
        // "TR181" or "auto", is kept as written. An unrecognised text shows as auto and is saved
        // as nothing.
        QTest::newRow("nothing, kept") << "" << 0 << -1 << "";
        QTest::newRow("nothing, TR-181 chosen") << "" << 0 << 2 << "tr181";
        QTest::newRow("tr098, kept") << "tr098" << 1 << -1 << "tr098";
        QTest::newRow("TR181, kept as written") << "TR181" << 2 << -1 << "TR181";
        QTest::newRow("auto, kept as written") << "auto" << 0 << -1 << "auto";
        QTest::newRow("tr181, auto chosen") << "tr181" << 2 << 0 << "";
        QTest::newRow("unknown shown as auto, saved as nothing") << "tr-999" << 0 << -1 << "";
    }

    // DataModelRoot is set to a value that has no box in the dialog, and it must survive the save
    // unchanged.
    void dataModelIsShownAndSaved() {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(QString, saved);
        DeviceProfile router = Profile("Router");
        router.DataModel = stored.toStdString();
        router.DataModelRoot = "Device.";
        store_->saveDeviceProfiles({{"Router", router}, {"Other", Profile("Other")}});
        auto dialog = openDialog();
        QComboBox* combo = test::Child<QComboBox>(*dialog, "dataModelCombo");
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QStringLiteral("TR-181"));
        QVERIFY(!combo->isEnabled());
        select(*dialog, QStringLiteral("Router"));
        QVERIFY(combo->isEnabled());
        QCOMPARE(combo->currentIndex(), shown);
        if (chosen >= 0) combo->setCurrentIndex(chosen);
        select(*dialog, QStringLiteral("Other"));
        QCOMPARE(combo->currentIndex(), 0);
        select(*dialog, QStringLiteral("Router"));
        // The choice made for Router, or the one shown if none was made, comes back after Other is
        // visited, while Other shows auto.
        QCOMPARE(combo->currentIndex(), chosen >= 0 ? chosen : shown);
        test::Child<QPushButton>(*dialog, "okButton")->click();
        QCOMPARE(QString::fromStdString(store_->readDeviceProfile("Router").DataModel), saved);
        // What a run saw is kept whatever the choice.
        QCOMPARE(store_->readDeviceProfile("Router").DataModelRoot, std::string("Device."));
        QCOMPARE(store_->readDeviceProfile("Other").DataModel, std::string());
    }

    // A device stored before the setting existed shows and keeps Basic until Digest is chosen.
    void acsAuthenticationIsShownAndSaved() {
        store_->saveDeviceProfiles({{"Router", Profile("Router")}, {"Other", Profile("Other")}});
        auto dialog = openDialog();
        QComboBox* combo = test::Child<QComboBox>(*dialog, "acsAuthenticationCombo");
        // Exactly two methods are offered. Router starts at Basic, since Profile leaves the
        // setting at its default.
        QCOMPARE(combo->count(), 2);
        select(*dialog, QStringLiteral("Router"));
        QCOMPARE(combo->currentText(), QStringLiteral("Basic"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("Digest")));
        select(*dialog, QStringLiteral("Other"));
        QCOMPARE(combo->currentText(), QStringLiteral("Basic"));
        test::Child<QPushButton>(*dialog, "okButton")->click();
        // Digest is saved as lowercase "digest". Other was never changed and is saved as the empty
        // string, not as "basic".
        QCOMPARE(store_->readDeviceProfile("Router").ACSAuthentication, std::string("digest"));
        QCOMPARE(store_->readDeviceProfile("Other").ACSAuthentication, std::string());
    }

    // Tab goes from the CPE password to the check box, the page's last field.
    void valuesByNameComesLastInTheTabOrder() {
        storeDevices({"Router"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Router"));
        CpeSettingsPage* cpe = test::Child<CpeSettingsPage>(*dialog, "CpeSettingsPage");
        QList<QWidget*> chain;
        QWidget* widget = test::Child<QLineEdit>(*cpe, "cpePortEdit");
        // Walks the focus chain from the port box and keeps widgets that take Tab focus. It stops
        // at ten widgets, or after 100 steps, so a chain that never gathers ten still ends.
        for (int i = 0; i < 100 && chain.size() < 10; ++i, widget = widget->nextInFocusChain()) {
            if (widget->focusPolicy() & Qt::TabFocus) chain << widget;
        }
        const QList<QWidget*> expected{test::Child<QLineEdit>(*cpe, "cpePortEdit"),
                                       test::Child<QRadioButton>(*cpe, "internetAddressRadio"),
                                       test::Child<QRadioButton>(*cpe, "staticAddressRadio"),
                                       test::Child<QLineEdit>(*cpe, "cpeAddressEdit"),
                                       test::Child<QCheckBox>(*cpe, "proxyCheck"),
                                       test::Child<QLineEdit>(*cpe, "proxyEdit"),
                                       test::Child<QLineEdit>(*cpe, "cpePathEdit"),
                                       test::Child<QLineEdit>(*cpe, "cpeUsernameEdit"),
                                       test::Child<QLineEdit>(*cpe, "cpePasswordEdit"),
                                       test::Child<QCheckBox>(*cpe, "valuesByNameCheck")};
        QCOMPARE(chain, expected);
        // Below the password box, and as wide as the fields it follows.
        QCheckBox* valuesByName = test::Child<QCheckBox>(*cpe, "valuesByNameCheck");
        // The check box's top is at or below the password box's bottom, so it sits underneath it.
        QVERIFY(valuesByName->geometry().top() >=
                test::Child<QLineEdit>(*cpe, "cpePasswordEdit")->geometry().bottom());
        QVERIFY(valuesByName->isVisible());
        dialog->grab().save(QStringLiteral("/tmp/halyard-devices-cpe.png"));
    }

    // The URL a run noted is not shown, but the working copy keeps it through
    // edits, a rename and OK's whole-list save; a duplicate is another device.
    void reportedUrlIsCarriedThroughTheWorkingCopy() {
        DeviceProfile zulu = Profile("Zulu");
        // Alpha's URL uses a bracketed IPv6 literal. Both URLs are compared only as stored text.
        zulu.ReportedConnectionRequestURL = "http://192.0.2.26:7547/zulu";
        DeviceProfile alpha = Profile("Alpha");
        alpha.ReportedConnectionRequestURL = "http://[2001:db8::1]/alpha";
        store_->saveDeviceProfiles({{"Alpha", alpha}, {"Zulu", zulu}});
        auto dialog = openDialog();

        select(*dialog, QStringLiteral("Zulu"));
        test::Child<QLineEdit>(*dialog, "cpePortEdit")->setText(QStringLiteral("30005"));
        // Ticking the box makes Beta's saved ValuesByName "1".
        test::Child<QCheckBox>(*dialog, "valuesByNameCheck")->click();
        test::Child<QPushButton>(*dialog, "renameButton")->click();
        QVERIFY(finishEdit(*dialog, QStringLiteral("Beta")));
        select(*dialog, QStringLiteral("Alpha"));
        // Alpha is edited before it is duplicated, so the copy takes the edited path.
        test::Child<QLineEdit>(*dialog, "cpePathEdit")->setText(QStringLiteral("/edited"));
        test::Child<QPushButton>(*dialog, "duplicateButton")->click();
        QVERIFY(finishEdit(*dialog, std::nullopt));
        QCOMPARE(test::Child<QTreeWidget>(*dialog, "devicesTree")->currentItem()->text(0),
                 QStringLiteral("Copy of Alpha"));
        test::Child<QPushButton>(*dialog, "okButton")->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));

        // The store lists the saved names sorted, with the renamed device under its new name and
        // Zulu gone.
        QCOMPARE(store_->listDeviceNames(),
                 (std::vector<std::string>{"Alpha", "Beta", "Copy of Alpha"}));
        DeviceProfile beta = zulu;
        beta.CPEPort = "30005";
        beta.ValuesByName = "1";
        QVERIFY(store_->readDeviceProfile("Beta") == beta);
        alpha.CPEPath = "/edited";
        QVERIFY(store_->readDeviceProfile("Alpha") == alpha);
        DeviceProfile copy = alpha;
        // The copy carries every field of the edited Alpha except the reported URL, which is
        // cleared because the copy is another device.
        copy.ReportedConnectionRequestURL.clear();
        QVERIFY(store_->readDeviceProfile("Copy of Alpha") == copy);
    }

    // Router starts with a stored address and a ticked proxy. Choosing the internet address and
    // unticking the proxy empty both boxes, so both are saved as empty strings, and the CPE port
    // stays 7547.
    void internetAddressChoiceIsSaved() {
        storeDevices({"Router"});
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("Router"));
        test::Child<QRadioButton>(*dialog, "internetAddressRadio")->click();
        test::Child<QCheckBox>(*dialog, "proxyCheck")->click();
        test::Child<QPushButton>(*dialog, "okButton")->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const DeviceProfile saved = store_->readDeviceProfile("Router");
        QCOMPARE(saved.CPEAddress, std::string());
        QCOMPARE(saved.CPEProxy, std::string());
        QCOMPARE(saved.CPEPort, std::string("7547"));
    }
};

// Provides main: it creates the application object and runs every private slot, each _data row in
// turn, in declaration order.
QTEST_MAIN(DevicesDialogTest)
#include "devices_dialog_test.moc"
