/*
 * Table-driven check of CanShowWindows. Each row gives an environment, a command line and whether
 * windows can be shown. display() passes them in through a lookup lambda that reads the row's map
 * instead of the process environment. The rows cover no display, an empty DISPLAY, X11 and Wayland
 * displays, QT_QPA_PLATFORM values with options or a semicolon fallback list, and -platform or
 * --platform on the command line taking precedence over the environment.
 */
#include <QtTest>
#include <map>
#include <string>
#include <vector>

#include "gui/main/DisplayCheck.h"

using namespace halyard;

using Environment = std::map<std::string, std::string>;
using Arguments = std::vector<std::string>;
// Registering both aliases lets QTest carry std::map and std::vector values in data columns;
// QFETCH in display() must name the same types.
Q_DECLARE_METATYPE(Environment)
Q_DECLARE_METATYPE(Arguments)

class DisplayCheckTest : public QObject {
    Q_OBJECT

  private slots:
    void display_data() {
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<bool>("canShow");
        const Arguments plain{"halyard"};
        // An SSH login or a server: Qt would abort, the program says why instead.
        QTest::newRow("nothing") << Environment{} << plain << false;
        // A DISPLAY that is set but empty is expected to count the same as no DISPLAY at all.
        QTest::newRow("empty DISPLAY") << Environment{{"DISPLAY", ""}} << plain << false;
        QTest::newRow("X11") << Environment{{"DISPLAY", ":0"}} << plain << true;
        QTest::newRow("Wayland") << Environment{{"WAYLAND_DISPLAY", "wayland-0"}} << plain << true;
        // The tests' platform, and others that draw nowhere, need no display.
        QTest::newRow("offscreen")
            << Environment{{"QT_QPA_PLATFORM", "offscreen"}} << plain << true;
        // The options after the colon are expected not to matter: only the name before it is
        // judged.
        QTest::newRow("vnc with options")
            << Environment{{"QT_QPA_PLATFORM", "vnc:size=800x600"}} << plain << true;
        QTest::newRow("xcb named, no display")
            << Environment{{"QT_QPA_PLATFORM", "xcb"}} << plain << false;
        QTest::newRow("xcb named, display")
            << Environment{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}} << plain << true;
        // With no display variable set, a fallback list passes when its later entry is a platform
        // that draws nowhere.
        QTest::newRow("wayland falls back to offscreen")
            << Environment{{"QT_QPA_PLATFORM", "wayland;offscreen"}} << plain << true;
        // Here the fallback is xcb, which needs DISPLAY, so the list fails like plain xcb with no
        // display.
        QTest::newRow("wayland falls back to xcb")
            << Environment{{"QT_QPA_PLATFORM", "wayland-egl;xcb"}} << plain << false;
        QTest::newRow("-platform offscreen")
            << Environment{} << Arguments{"halyard", "-platform", "offscreen"} << true;
        QTest::newRow("--platform offscreen")
            << Environment{} << Arguments{"halyard", "--platform", "offscreen"} << true;
        // Qt takes the command line over the environment.
        QTest::newRow("-platform xcb over offscreen")
            << Environment{{"QT_QPA_PLATFORM", "offscreen"}}
            << Arguments{"halyard", "-platform", "xcb"} << false;
        // A trailing -platform with no name after it must not be read as a platform, and with an
        // empty environment nothing else allows a window.
        QTest::newRow("-platform without a name")
            << Environment{} << Arguments{"halyard", "-platform"} << false;
    }

    void display() {
        QFETCH(Environment, environment);
        QFETCH(Arguments, arguments);
        QFETCH(bool, canShow);
        // The lookup behaves like getenv: nullptr for an unset name, so an empty value in the map
        // stays distinct from a missing one.
        const auto lookup = [&environment](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        };
        QCOMPARE(CanShowWindows(arguments, lookup), canShow);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DisplayCheckTest)
#include "display_check_test.moc"
