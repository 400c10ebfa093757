// The ping, download and upload dialogs, opened from the operations tree: the
// element each one builds from its controls, byte for byte, recorded through
// the main window's runOperation hook instead of being sent.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/operations/DownloadDialog.h"
#include "gui/operations/OperationDialogs.h"
#include "gui/operations/PingDialog.h"
#include "gui/operations/UploadDialog.h"
#include "gui/operations/VendorFileTypeDialog.h"
#include "helpers/Child.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "helpers/TreeLeaf.h"

using namespace halyard;

namespace {

// The operator's final choice in a drop-down list.
void Choose(QComboBox* box, int index) {
    // QComboBox emits activated only for user interaction and not for setCurrentIndex, so it is
    // emitted here by hand. The dialog then reacts as it would to an operator's pick. For example,
    // choosing index 5 in the download dialog opens the vendor dialog.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Clearing and then typing key by key sends the text through the edit's own input checks, as the
// operator's keystrokes would. Characters the edit refuses are dropped. For example, "1x0" typed
// into repetitionsEdit arrives as "10".
void Retype(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Only for editable combos. A non-editable QComboBox has no lineEdit, so this is used only on
// targetNameCombo and sizeCombo, which downloadInitialState shows are editable.
void Retype(QComboBox* box, const QString& text) { Retype(box->lineEdit(), text); }

// The texts a drop-down list offers, in order.
QStringList Items(const QComboBox* box) {
    // Used both to check the initial lists and to see the vendor item after it has been replaced.
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// The CommandKey is a tick count; the rest of the element must match exactly.
QString WithKeyK(const std::string& element) {
    // The pattern is compiled once and shared by every call. replace swaps every match, so
    // "<CommandKey>1234</CommandKey>" becomes "<CommandKey>K</CommandKey>".
    static const QRegularExpression key(QStringLiteral("<CommandKey>\\d+</CommandKey>"));
    QString text = QString::fromStdString(element);
    // A missing or non-numeric key returns a readable message instead of the element, so the
    // caller's QCOMPARE fails and shows the whole text.
    if (!key.match(text).hasMatch()) return QStringLiteral("no numeric CommandKey: ") + text;
    return text.replace(key, QStringLiteral("<CommandKey>K</CommandKey>"));
}

// Builds one expected ParameterValueStruct under InternetGatewayDevice.IPPingDiagnostics. The
// name, xsd type and value fill %1, %2 and %3 in a single pass, without any escaping.
QString PingStruct(const char* name, const char* type, const char* value) {
    return QStringLiteral(
               "<ParameterValueStruct><Name>InternetGatewayDevice.IPPingDiagnostics.%1</Name>"
               "<Value xsi:type=\"%2\">%3</Value></ParameterValueStruct>")
        .arg(QLatin1String(name), QLatin1String(type), QLatin1String(value));
}

// The five structs are always in the same order: DiagnosticsState=Requested, then Host,
// NumberOfRepetitions, Timeout and DataBlockSize. This matches the arrayType count of 5 and ends
// with a literal ParameterKey of null. An empty argument yields an empty Value element, not a
// default.
QString PingElement(const char* host, const char* repetitions, const char* timeout,
                    const char* size) {
    return QStringLiteral(
               "<cwmp:SetParameterValues>"
               "<ParameterList SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[5]\">") +
           PingStruct("DiagnosticsState", "xsd:string", "Requested") +
           PingStruct("Host", "xsd:string", host) +
           PingStruct("NumberOfRepetitions", "xsd:unsignedInt", repetitions) +
           PingStruct("Timeout", "xsd:unsignedInt", timeout) +
           PingStruct("DataBlockSize", "xsd:unsignedInt", size) +
           QStringLiteral(
               "</ParameterList><ParameterKey>null</ParameterKey>"
               "</cwmp:SetParameterValues>");
}

}  // namespace

// Each test function opens a dialog through the main window's tree. A static Modal hook drives the
// dialog in place of a real modal run, and the element the window would send is read back from
// requests_.
class OperationDialogsTest : public QObject {
    Q_OBJECT

  private:
    // Members are destroyed in reverse order of declaration, so window_ goes before app_, which it
    // was built from, and env_ goes last.
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<MainWindow> window_;
    // Every OperationRequest the runOperation hook receives, in order. Callers clear it before
    // each dialog so that size checks count only that run.
    std::vector<OperationRequest> requests_;

    // The tree click opens the dialog and runs its Modal hook synchronously, so requests_ can be
    // checked right after the call returns.
    void clickPing() {
        window_->handleTreeClick(
            test::Leaf(window_->statisticsRoot(), QStringLiteral("Ping Statistics")));
    }
    void clickDownload() {
        window_->handleTreeClick(
            test::Leaf(window_->actionsRoot(), QStringLiteral("Download To Device")));
    }
    void clickUpload() {
        window_->handleTreeClick(
            test::Leaf(window_->actionsRoot(), QStringLiteral("Upload From Device")));
    }

    // Opens the download dialog from the tree, lets `work` set its controls,
    // presses OK and returns the element recorded.
    // The URL names a host (one without is refused), and a firmware image's
    // question is answered Yes.
    QString download(const std::function<void(DownloadDialog&)>& work) {
        // Clearing first lets the size check below detect both a missing request and an extra one.
        requests_.clear();
        // The recorder lives only for this call. Yes is preset because the default file type, the
        // firmware image, asks for confirmation before sending.
        test::MessageBoxRecorder boxes;
        boxes.setNextAnswer(QMessageBox::Yes);
        // The lambda takes exec's place: it gets the built dialog and returns its result code.
        // Capturing by reference is sound only because clickDownload runs it before download
        // returns.
        DownloadDialog::Modal::set([&](DownloadDialog& dialog) {
            Retype(test::Child<QLineEdit>(dialog, "urlEdit"), QStringLiteral("http://fw.example/"));
            work(dialog);
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        clickDownload();
        // Returning a diagnostic string instead of failing here lets the caller's QCOMPARE print
        // what went wrong. For example, a refused dialog gives "requests: 0".
        if (requests_.size() != 1) return QStringLiteral("requests: %1").arg(requests_.size());
        const OperationRequest& request = requests_.front();
        if (request.caption != "Wait while performing CPE download...") return "wrong caption";
        // Only downloadRequest may be filled for a download.
        if (!request.uploadRequest.empty() || !request.pingRequest.empty()) return "other fields";
        return WithKeyK(request.downloadRequest);
    }

    QString upload(const std::function<void(UploadDialog&)>& work) {
        requests_.clear();
        UploadDialog::Modal::set([&](UploadDialog& dialog) {
            work(dialog);
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        clickUpload();
        if (requests_.size() != 1) return QStringLiteral("requests: %1").arg(requests_.size());
        const OperationRequest& request = requests_.front();
        if (request.caption != "Wait while performing CPE upload...") return "wrong caption";
        if (!request.downloadRequest.empty()) return "other fields";
        return WithKeyK(request.uploadRequest);
    }

  private slots:
    // Runs once before all the tests. The order matters: window_ needs *app_, and the hook records
    // requests instead of running them before InstallOperationDialogs connects the dialogs to the
    // tree leaves.
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
        window_ = std::make_unique<MainWindow>(*app_);
        window_->setRunOperationHook(
            [this](const OperationRequest& request) { requests_.push_back(request); });
        InstallOperationDialogs(*window_, app_->parameterTypes());
    }

    // Runs after every test function. Resetting each Modal hook stops a later tree click from
    // calling a lambda that captured locals of a test that has already returned.
    void cleanup() {
        requests_.clear();
        PingDialog::Modal::set({});
        DownloadDialog::Modal::set({});
        VendorFileTypeDialog::Modal::set({});
        UploadDialog::Modal::set({});
    }

    // Checks the ping dialog's defaults and when OK is enabled. It then rejects without pressing
    // anything, which must send nothing.
    void pingInitialState() {
        int opened = 0;
        PingDialog::Modal::set([&](PingDialog& dialog) {
            ++opened;
            // QCOMPARE and QVERIFY return from the enclosing function on failure. Wrapping them in
            // a void lambda called at once lets a failure end only that lambda, so the hook can
            // still return an int.
            [&] {
                QCOMPARE(dialog.windowTitle(), QStringLiteral("Halyard Ping"));
                QCOMPARE(test::Child<QLineEdit>(dialog, "hostEdit")->text(), QString());
                QCOMPARE(test::Child<QLineEdit>(dialog, "repetitionsEdit")->text(),
                         QStringLiteral("4"));
                QCOMPARE(test::Child<QLineEdit>(dialog, "timeoutEdit")->text(),
                         QStringLiteral("4000"));
                QCOMPARE(test::Child<QLineEdit>(dialog, "sizeEdit")->text(), QStringLiteral("32"));
                // OK waits for a host.
                QPushButton* ok = test::Child<QPushButton>(dialog, "okButton");
                QVERIFY(!ok->isEnabled());
                // A host of only a space keeps OK disabled. After "h" the text is " h", and that
                // enables it.
                QTest::keyClicks(test::Child<QLineEdit>(dialog, "hostEdit"), QStringLiteral(" "));
                QVERIFY(!ok->isEnabled());
                QTest::keyClicks(test::Child<QLineEdit>(dialog, "hostEdit"), QStringLiteral("h"));
                QVERIFY(ok->isEnabled());
            }();
            // Returning Rejected without clicking Cancel stands for the operator closing the
            // dialog.
            return int(QDialog::Rejected);
        });
        clickPing();
        QCOMPARE(opened, 1);
        QVERIFY(requests_.empty());  // Cancel sends nothing
    }

    // Each row gives the raw text typed into the four edits and the exact element expected, built
    // by PingElement.
    void pingSendsWhatTheBoxesHold_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("repetitions");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("initial values") << "192.168.1.1"
                                        << "4"
                                        << "4000"
                                        << "32" << PingElement("192.168.1.1", "4", "4000", "32");
        // An emptied field is sent empty; the default of 4 is not put back.
        QTest::newRow("emptied repetitions") << "10.0.0.254"
                                             << ""
                                             << "4000"
                                             << "32" << PingElement("10.0.0.254", "", "4000", "32");
        QTest::newRow("settings emptied") << "10.0.0.1"
                                          << ""
                                          << ""
                                          << "" << PingElement("10.0.0.1", "", "", "");
        // Only digits reach the boxes; a field over 255 is not taken.
        QTest::newRow("letters dropped") << "8.8.8.8"
                                         << "1x0"
                                         << "2 5"
                                         << "-64" << PingElement("8.8.8.8", "10", "25", "64");
        // Names and IPv6 literals go as typed, as for the trace route.
        QTest::newRow("host name") << "gw.example.net"
                                   << "4"
                                   << "4000"
                                   << "32" << PingElement("gw.example.net", "4", "4000", "32");
        QTest::newRow("IPv6") << "2001:db8::1"
                              << "4"
                              << "4000"
                              << "32" << PingElement("2001:db8::1", "4", "4000", "32");
    }

    // Retype clears each edit first, so the defaults 4, 4000 and 32 never prefix the typed text.
    void pingSendsWhatTheBoxesHold() {
        QFETCH(QString, host);
        QFETCH(QString, repetitions);
        QFETCH(QString, timeout);
        QFETCH(QString, size);
        QFETCH(QString, expected);
        PingDialog::Modal::set([&](PingDialog& dialog) {
            Retype(test::Child<QLineEdit>(dialog, "hostEdit"), host);
            Retype(test::Child<QLineEdit>(dialog, "repetitionsEdit"), repetitions);
            Retype(test::Child<QLineEdit>(dialog, "timeoutEdit"), timeout);
            Retype(test::Child<QLineEdit>(dialog, "sizeEdit"), size);
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        clickPing();
        // std::size_t matches the vector's size type, so QCOMPARE compares like with like.
        QCOMPARE(requests_.size(), std::size_t(1));
        QCOMPARE(requests_[0].caption, std::string("Wait while setting CPE ping..."));
        QCOMPARE(QString::fromStdString(requests_[0].pingRequest), expected);
        // A ping fills only pingRequest. The download and setName fields stay empty.
        QVERIFY(requests_[0].downloadRequest.empty() && requests_[0].setName.empty());
    }

    void downloadInitialState() {
        DownloadDialog::Modal::set([&](DownloadDialog& dialog) {
            [&] {
                QCOMPARE(dialog.windowTitle(), QStringLiteral("Halyard Download"));
                QComboBox* fileType = test::Child<QComboBox>(dialog, "fileTypeCombo");
                // The last entry, "X Vendor Specific", is the one that opens VendorFileTypeDialog
                // when chosen.
                QCOMPARE(Items(fileType), (QStringList{"1 Firmware Upgrade Image", "2 Web Content",
                                                       "3 Vendor Configuration File", "4 Tone File",
                                                       "5 Ringer File", "X Vendor Specific"}));
                QCOMPARE(fileType->currentIndex(), 0);
                // The file type can only be picked from the list and never typed.
                QVERIFY(!fileType->isEditable());
                QCOMPARE(test::Child<QLineEdit>(dialog, "urlEdit")->text(),
                         QStringLiteral("http://"));
                // "Extract From URL" and "Auto" are initial texts. downloadBuildsTheElement shows
                // they are sent as an empty TargetFileName and a FileSize of 0.
                QVERIFY(test::Child<QComboBox>(dialog, "targetNameCombo")->isEditable());
                QCOMPARE(test::Child<QComboBox>(dialog, "targetNameCombo")->currentText(),
                         QStringLiteral("Extract From URL"));
                QCOMPARE(test::Child<QLineEdit>(dialog, "usernameEdit")->text(), QString());
                QCOMPARE(test::Child<QLineEdit>(dialog, "passwordEdit")->echoMode(),
                         QLineEdit::Password);
                // The spin box bounds the delay to 0..999 seconds, so DelaySeconds never leaves
                // that range.
                QSpinBox* delay = test::Child<QSpinBox>(dialog, "delaySpin");
                QCOMPARE(delay->minimum(), 0);
                QCOMPARE(delay->maximum(), 999);
                QCOMPARE(delay->value(), 0);
                QVERIFY(test::Child<QComboBox>(dialog, "sizeCombo")->isEditable());
                QCOMPARE(test::Child<QComboBox>(dialog, "sizeCombo")->currentText(),
                         QStringLiteral("Auto"));
            }();
            test::Child<QPushButton>(dialog, "cancelButton")->click();
            return dialog.result();
        });
        clickDownload();
        QVERIFY(requests_.empty());
    }

    // Each case runs through download(), which opens a fresh dialog from the tree, so no state
    // carries over between cases.
    void downloadBuildsTheElement() {
        struct Case {
            const char* name;
            std::function<void(DownloadDialog&)> work;
            QString expected;
        };
        // The key is already normalized to K by WithKeyK.
        const QString head = QStringLiteral("<cwmp:Download><CommandKey>K</CommandKey>");
        // Every expected element keeps the same order: FileType, URL, Username, Password,
        // FileSize, TargetFileName, DelaySeconds, SuccessURL, FailureURL. The initial texts
        // "Extract From URL" and "Auto" become empty and 0, but the same words in lower case are
        // sent as typed, so that substitution matches the exact initial text.
        const std::vector<Case> cases = {
            {"initial", [](DownloadDialog&) {},
             head + "<FileType>1 Firmware Upgrade Image</FileType><URL>http://fw.example/</URL>"
                    "<Username></Username><Password></Password><FileSize>0</FileSize>"
                    "<TargetFileName></TargetFileName><DelaySeconds>0</DelaySeconds>"
                    "<SuccessURL></SuccessURL><FailureURL></FailureURL></cwmp:Download>"},
            {"emptied target is sent empty",
             [](DownloadDialog& d) {
                 // Emptying the target gives the same element as leaving "Extract From URL".
                 Retype(test::Child<QComboBox>(d, "targetNameCombo"), QString());
             },
             head + "<FileType>1 Firmware Upgrade Image</FileType><URL>http://fw.example/</URL>"
                    "<Username></Username><Password></Password><FileSize>0</FileSize>"
                    "<TargetFileName></TargetFileName><DelaySeconds>0</DelaySeconds>"
                    "<SuccessURL></SuccessURL><FailureURL></FailureURL></cwmp:Download>"},
            {"target in other case and auto size are sent as typed",
             [](DownloadDialog& d) {
                 Retype(test::Child<QComboBox>(d, "targetNameCombo"),
                        QStringLiteral("extract from url"));
                 Retype(test::Child<QComboBox>(d, "sizeCombo"), QStringLiteral("auto"));
             },
             head +
                 "<FileType>1 Firmware Upgrade Image</FileType><URL>http://fw.example/</URL>"
                 "<Username></Username><Password></Password><FileSize>auto</FileSize>"
                 "<TargetFileName>extract from url</TargetFileName><DelaySeconds>0</DelaySeconds>"
                 "<SuccessURL></SuccessURL><FailureURL></FailureURL></cwmp:Download>"},
            {"every box filled, texts escaped",
             [](DownloadDialog& d) {
                 // Index 2 is "3 Vendor Configuration File", which asks no firmware question. The
                 // URL and password contain &, < and >, which must arrive as &amp;, &lt; and &gt;.
                 Choose(test::Child<QComboBox>(d, "fileTypeCombo"), 2);
                 Retype(test::Child<QLineEdit>(d, "urlEdit"),
                        QStringLiteral("http://files.example/get?a=1&b=<2>"));
                 Retype(test::Child<QComboBox>(d, "targetNameCombo"), QStringLiteral("config.cfg"));
                 Retype(test::Child<QLineEdit>(d, "usernameEdit"), QStringLiteral("op"));
                 Retype(test::Child<QLineEdit>(d, "passwordEdit"), QStringLiteral("p&ss"));
                 // The spin box is set directly, since its value is sent as a plain number.
                 test::Child<QSpinBox>(d, "delaySpin")->setValue(30);
                 Retype(test::Child<QComboBox>(d, "sizeCombo"), QStringLiteral("4096"));
             },
             head + "<FileType>3 Vendor Configuration File</FileType>"
                    "<URL>http://files.example/get?a=1&amp;b=&lt;2&gt;</URL>"
                    "<Username>op</Username><Password>p&amp;ss</Password><FileSize>4096</FileSize>"
                    "<TargetFileName>config.cfg</TargetFileName><DelaySeconds>30</DelaySeconds>"
                    "<SuccessURL></SuccessURL><FailureURL></FailureURL></cwmp:Download>"},
            {"emptied size",
             [](DownloadDialog& d) { Retype(test::Child<QComboBox>(d, "sizeCombo"), QString()); },
             head + "<FileType>1 Firmware Upgrade Image</FileType><URL>http://fw.example/</URL>"
                    "<Username></Username><Password></Password><FileSize></FileSize>"
                    "<TargetFileName></TargetFileName><DelaySeconds>0</DelaySeconds>"
                    "<SuccessURL></SuccessURL><FailureURL></FailureURL></cwmp:Download>"},
        };
        for (const Case& c : cases) {
            const QString got = download(c.work);
            // QCOMPARE inside a loop does not name the failing case, so the warning does.
            if (got != c.expected) qWarning() << c.name;
            QCOMPARE(got, c.expected);
        }
    }

    // OK in the vendor dialog needs both the vendor and identifier texts. Clearing either disables
    // it again.
    void vendorDialogEnablesOkWithBothTexts() {
        int vendorOpened = 0;
        VendorFileTypeDialog::Modal::set([&](VendorFileTypeDialog& vendor) {
            ++vendorOpened;
            [&] {
                QCOMPARE(vendor.windowTitle(), QStringLiteral("Download Vendor"));
                QPushButton* ok = test::Child<QPushButton>(vendor, "okButton");
                QLineEdit* vendorEdit = test::Child<QLineEdit>(vendor, "vendorEdit");
                QVERIFY(!ok->isEnabled());
                // The texts contain & and <>. The combo item keeps them raw, and only the element
                // escapes them.
                QTest::keyClicks(vendorEdit, QStringLiteral("A&B"));
                QVERIFY(!ok->isEnabled());
                QTest::keyClicks(test::Child<QLineEdit>(vendor, "identifierEdit"),
                                 QStringLiteral("<7>"));
                QVERIFY(ok->isEnabled());
                vendorEdit->clear();
                QVERIFY(!ok->isEnabled());
                QTest::keyClicks(vendorEdit, QStringLiteral("A&B"));
                QVERIFY(ok->isEnabled());
            }();
            test::Child<QPushButton>(vendor, "okButton")->click();
            return vendor.result();
        });
        QStringList items;
        // The vendor hook runs inside Choose(fileType, 5), nested within the download dialog's
        // hook, because the emitted activated signal opens it.
        const QString element = download([&](DownloadDialog& d) {
            QComboBox* fileType = test::Child<QComboBox>(d, "fileTypeCombo");
            Choose(fileType, 5);
            items = Items(fileType);
        });
        QCOMPARE(vendorOpened, 1);
        // The vendor answer replaces the "X Vendor Specific" item in place, so the list still has
        // 6 entries and index 5 reads "X A&B <7>".
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.value(5), QStringLiteral("X A&B <7>"));
        QVERIFY2(element.contains(QStringLiteral("<FileType>X A&amp;B &lt;7&gt;</FileType>")),
                 qPrintable(element));
    }

    // acceptNext decides whether each opening of the vendor dialog fills it in and presses OK, or
    // rejects it at once.
    void vendorChosenAgainAndCancelled() {
        int vendorOpened = 0;
        bool acceptNext = true;
        VendorFileTypeDialog::Modal::set([&](VendorFileTypeDialog& vendor) {
            ++vendorOpened;
            // A rejected vendor dialog leaves the download dialog to restore its own choice.
            if (!acceptNext) return int(QDialog::Rejected);
            QTest::keyClicks(test::Child<QLineEdit>(vendor, "vendorEdit"), QStringLiteral("Acme"));
            QTest::keyClicks(test::Child<QLineEdit>(vendor, "identifierEdit"),
                             QStringLiteral("HG9"));
            test::Child<QPushButton>(vendor, "okButton")->click();
            return vendor.result();
        });
        // OK replaces the item; choosing it again asks again, and Cancel keeps it.
        QString element = download([&](DownloadDialog& d) {
            QComboBox* fileType = test::Child<QComboBox>(d, "fileTypeCombo");
            Choose(fileType, 5);
            acceptNext = false;
            Choose(fileType, 0);
            Choose(fileType, 5);
        });
        QCOMPARE(vendorOpened, 2);
        QVERIFY2(element.contains(QStringLiteral("<FileType>X Acme HG9</FileType>")),
                 qPrintable(element));

        // A fresh dialog starts with the plain item; Cancel goes back to the
        // type chosen before, never sending a bare "X Vendor Specific".
        vendorOpened = 0;
        // acceptNext is still false here, so the single vendor dialog is rejected and the combo
        // falls back to index 2, the type chosen before.
        element = download([&](DownloadDialog& d) {
            Choose(test::Child<QComboBox>(d, "fileTypeCombo"), 2);
            Choose(test::Child<QComboBox>(d, "fileTypeCombo"), 5);
        });
        QCOMPARE(vendorOpened, 1);
        QVERIFY2(
            element.contains(QStringLiteral("<FileType>3 Vendor Configuration File</FileType>")),
            qPrintable(element));
    }

    // Refused before anything is sent: a URL without a host, and a firmware
    // image the operator does not confirm for the device the title names.
    void downloadRefusals() {
        // A device name is added to the dialog title and quoted in the firmware question.
        window_->setDeviceNames({"Lab gateway"});
        const struct {
            const char* what;
            const char* url;
            int fileType;
            QMessageBox::StandardButton answer;
            // Exact text is checked only up to its length by startsWith below. A case with no
            // asked text expects no box at all.
            const char* asked;  // the start of the one box shown
            bool sent;
        } cases[] = {
            {"no host", "http://", 2, QMessageBox::NoButton, "The file URL needs a host", false},
            {"not a URL", "firmware.bin", 2, QMessageBox::NoButton, "The file URL needs a host",
             false},
            {"firmware, No", "http://fw.example/a.bin", 0, QMessageBox::No,
             "Send the firmware image\nhttp://fw.example/a.bin\nto \"Lab gateway\"?", false},
            {"firmware, Yes", "http://fw.example/a.bin", 0, QMessageBox::Yes,
             "Send the firmware image", true},
            {"configuration file", "http://[2001:db8::5]/c.cfg", 2, QMessageBox::NoButton, "",
             true},
        };
        for (const auto& c : cases) {
            requests_.clear();
            // A new recorder for each case makes texts() hold only that case's boxes.
            test::MessageBoxRecorder boxes;
            // NoButton means no answer is preset. Those cases either show only the host warning or
            // no box at all.
            if (c.answer != QMessageBox::NoButton) boxes.setNextAnswer(c.answer);
            QString title;
            DownloadDialog::Modal::set([&](DownloadDialog& dialog) {
                title = dialog.windowTitle();
                // The type is chosen before the URL is typed. Index 0 is the firmware image, which
                // is confirmed. Index 2 is not confirmed.
                Choose(test::Child<QComboBox>(dialog, "fileTypeCombo"), c.fileType);
                Retype(test::Child<QLineEdit>(dialog, "urlEdit"), QString::fromLatin1(c.url));
                test::Child<QPushButton>(dialog, "okButton")->click();
                return dialog.result();
            });
            clickDownload();
            // The title joins the name to "Halyard Download" with an em dash (U+2014).
            QCOMPARE(title, QStringLiteral("Halyard Download \u2014 Lab gateway"));
            // 1u and 0u keep the comparison unsigned, matching size().
            QVERIFY2(requests_.size() == (c.sent ? 1u : 0u), c.what);
            const QStringList texts = boxes.texts();
            QVERIFY2(texts.size() == (*c.asked ? 1 : 0), c.what);
            if (*c.asked) QVERIFY2(texts[0].startsWith(QString::fromLatin1(c.asked)), c.what);
        }
        // The device name is cleared so later dialogs open with the plain titles the other tests
        // expect.
        window_->setDeviceNames({});
    }

    // Even with a valid URL typed, Cancel must record nothing.
    void downloadCancelSendsNothing() {
        DownloadDialog::Modal::set([](DownloadDialog& dialog) {
            Retype(test::Child<QLineEdit>(dialog, "urlEdit"), QStringLiteral("http://x/"));
            test::Child<QPushButton>(dialog, "cancelButton")->click();
            return dialog.result();
        });
        clickDownload();
        QVERIFY(requests_.empty());
    }

    // Checks the upload dialog's four file types and that the instance box starts disabled for
    // type 1.
    void uploadInitialState() {
        UploadDialog::Modal::set([&](UploadDialog& dialog) {
            [&] {
                QCOMPARE(dialog.windowTitle(), QStringLiteral("Halyard Upload"));
                QCOMPARE(Items(test::Child<QComboBox>(dialog, "fileTypeCombo")),
                         (QStringList{"1 Vendor Configuration File", "2 Vendor Log File",
                                      "3 Vendor Configuration File", "4 Vendor Log File"}));
                QVERIFY(!test::Child<QLineEdit>(dialog, "instanceEdit")->isEnabled());
                QCOMPARE(test::Child<QLineEdit>(dialog, "urlEdit")->text(),
                         QStringLiteral("http://"));
                QCOMPARE(test::Child<QLineEdit>(dialog, "passwordEdit")->echoMode(),
                         QLineEdit::Password);
                QCOMPARE(test::Child<QSpinBox>(dialog, "delaySpin")->maximum(), 999);
            }();
            return int(QDialog::Rejected);
        });
        clickUpload();
        QVERIFY(requests_.empty());
    }

    // The instance box is enabled only for indices 2 and 3 (types 3 and 4). A non-empty instance
    // is added after the type text with a space and escaped. For example, "4 Vendor Log File" with
    // "2" gives "4 Vendor Log File 2".
    void uploadInstanceRules() {
        const QString head = QStringLiteral("<cwmp:Upload><CommandKey>K</CommandKey>");
        const QString tail = QStringLiteral(
            "<URL>http://</URL><Username></Username><Password></Password>"
            "<DelaySeconds>0</DelaySeconds></cwmp:Upload>");
        struct Case {
            const char* name;
            std::function<void(UploadDialog&)> work;
            QString fileType;
        };
        const std::vector<Case> cases = {
            {"initial", [](UploadDialog&) {}, "1 Vendor Configuration File"},
            {"type 4 with instance 2",
             [](UploadDialog& u) {
                 Choose(test::Child<QComboBox>(u, "fileTypeCombo"), 3);
                 QTest::keyClicks(test::Child<QLineEdit>(u, "instanceEdit"), QStringLiteral("2"));
             },
             "4 Vendor Log File 2"},
            {"type 3 with empty instance",
             [](UploadDialog& u) { Choose(test::Child<QComboBox>(u, "fileTypeCombo"), 2); },
             "3 Vendor Configuration File"},
            {"instance escaped",
             [](UploadDialog& u) {
                 Choose(test::Child<QComboBox>(u, "fileTypeCombo"), 2);
                 QTest::keyClicks(test::Child<QLineEdit>(u, "instanceEdit"), QStringLiteral("1&<"));
             },
             "3 Vendor Configuration File 1&amp;&lt;"},
            {"typed for 3, back to 1: kept but not sent",
             [](UploadDialog& u) {
                 QComboBox* fileType = test::Child<QComboBox>(u, "fileTypeCombo");
                 QLineEdit* instance = test::Child<QLineEdit>(u, "instanceEdit");
                 Choose(fileType, 2);
                 QTest::keyClicks(instance, QStringLiteral("7"));
                 // Going back to type 1 disables the box but keeps its "7". The element must still
                 // omit it, so a disabled box is never read.
                 Choose(fileType, 0);
                 QVERIFY(!instance->isEnabled());
                 QCOMPARE(instance->text(), QStringLiteral("7"));
             },
             "1 Vendor Configuration File"},
            {"type 2 keeps the box disabled",
             [](UploadDialog& u) {
                 Choose(test::Child<QComboBox>(u, "fileTypeCombo"), 1);
                 QVERIFY(!test::Child<QLineEdit>(u, "instanceEdit")->isEnabled());
             },
             "2 Vendor Log File"},
        };
        for (const Case& c : cases) {
            const QString got = upload(c.work);
            const QString expected = head + "<FileType>" + c.fileType + "</FileType>" + tail;
            if (got != expected) qWarning() << c.name;
            QCOMPARE(got, expected);
        }
    }

    // The dialog has to be shown and made the active window; otherwise no widget can really hold
    // keyboard focus.
    void uploadFocusMovesIntoInstance() {
        UploadDialog::Modal::set([&](UploadDialog& dialog) {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            // Focus starts in urlEdit, so any move to the instance box comes from choosing type 4.
            test::Child<QLineEdit>(dialog, "urlEdit")->setFocus();
            Choose(test::Child<QComboBox>(dialog, "fileTypeCombo"), 3);
            [&] {
                QLineEdit* instance = test::Child<QLineEdit>(dialog, "instanceEdit");
                QVERIFY(instance->isEnabled());
                // QTRY_VERIFY polls while spinning the event loop, because the focus change can
                // arrive through queued events instead of at once.
                QTRY_VERIFY(instance->hasFocus());
            }();
            return int(QDialog::Rejected);
        });
        clickUpload();
    }

    // Every free-text box plus the spin box at its maximum. An address with a port is sent exactly
    // as typed, and type 1 has no instance.
    void uploadEveryBox() {
        const QString got = upload([](UploadDialog& u) {
            Retype(test::Child<QLineEdit>(u, "urlEdit"),
                   QStringLiteral("http://127.0.0.1:8080/up"));
            Retype(test::Child<QLineEdit>(u, "usernameEdit"), QStringLiteral("acs"));
            Retype(test::Child<QLineEdit>(u, "passwordEdit"), QStringLiteral("pw"));
            test::Child<QSpinBox>(u, "delaySpin")->setValue(999);
        });
        QCOMPARE(got, QStringLiteral("<cwmp:Upload><CommandKey>K</CommandKey>"
                                     "<FileType>1 Vendor Configuration File</FileType>"
                                     "<URL>http://127.0.0.1:8080/up</URL><Username>acs</Username>"
                                     "<Password>pw</Password><DelaySeconds>999</DelaySeconds>"
                                     "</cwmp:Upload>"));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order, with
// initTestCase first and cleanup after each test.
QTEST_MAIN(OperationDialogsTest)
#include "operation_dialogs_test.moc"
