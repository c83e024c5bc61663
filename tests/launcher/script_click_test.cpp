/*
 * Clicks each button of the home form against a RecordingAutomation and compares the log: the
 * object created, the scripts run in order, and the release. Failures injected at creation or at
 * numbered calls must be swallowed, so later calls still run, no object stays alive, no Quit call
 * is made and DialogWatch sees no window. Other tests cover a click nested inside a running call,
 * the default script folder, the platform's automation factory and ScriptPath's joining of folder
 * and script name.
 */
#include "automation_error.h"
#include "dialog_watch.h"
#include "frm_home.h"
#include "launcher_suites.h"
#include "recording_automation.h"
#include "script_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

using pfg::scriptdeck::AutomationError;
using pfg::scriptdeck::MakeSystemAutomationFactory;
using pfg::scriptdeck::ScriptPath;
using pfg::scriptdeck::TfrmHome;
using pfg::scriptdeck::test::DialogWatch;
using pfg::scriptdeck::test::RecordingAutomation;

namespace {

// Given to the form so the expected paths do not depend on where the test program runs from.
const QString kInstallFolder = QStringLiteral("/opt/Scriptdeck");
const QString kCreate = QStringLiteral("create Photoshop.Application");
const QString kRelease = QStringLiteral("release");
// Logged by a call queued before the click. Its place in the log shows whether and when the click
// ran pending events.
const QString kEvents = QStringLiteral("events");

// The log line a DoJavaScriptFile call leaves, with native separators as ScriptPath produces them.
QString Run(const QString& folder, const QString& relative) {
    return QStringLiteral("DoJavaScriptFile ") + QDir::toNativeSeparators(folder + relative);
}

QString Run(const QString& relative) {
    return Run(kInstallFolder, relative);
}

// The five scripts Set All Layer runs on one object, in this order.
const QStringList kSetAllLayerCalls{Run("/Data/1Stp.dat.jsx"), Run("/Data/2Stp.dat.jsx"), Run("/Data/3Stp.jsx"),
                                    Run("/Data/Delet All Blank Layer.jsx"), Run("/Data/AUTO CROP.jsx")};

QPushButton& Button(TfrmHome& form, const QString& name) {
    auto* button = form.findChild<QPushButton*>(name);
    // Throws rather than returning null, so a renamed button fails the test instead of crashing
    // it.
    if (button == nullptr) throw std::logic_error("no button " + name.toStdString());
    return *button;
}

std::function<void()> Thrower(const QString& kind) {
    if (kind == "automation") return [] { throw AutomationError("server answered with an error"); };
    if (kind == "std") return [] { throw std::runtime_error("something else went wrong"); };
    // An int, to show a click also survives a throw that is no std::exception.
    return [] { throw 42; };  // not even a std::exception
}

}  // namespace

class ScriptClickTest : public QObject {
    Q_OBJECT

private slots:
    void clickRunsScriptsUnderResumeNext_data();
    void clickRunsScriptsUnderResumeNext();
    void nestedClickDuringCallKeepsObjectAlive();
    void scriptsLiveInProgramFolderByDefault();
    void systemAutomationMakesEveryClickSilent();
    void scriptPath_data();
    void scriptPath();
};

void ScriptClickTest::clickRunsScriptsUnderResumeNext_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("failCreate");
    QTest::addColumn<QList<int>>("failingCalls");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("expected");

    const QList<int> none;
    // Window messages are pumped by Command21 alone, after its script and before
    // the release: the "events" entry comes from a call queued before the click.
    QTest::newRow("Photo Se...") << "Command4" << false << none << ""
                                 << QStringList{kCreate, Run("/Data/PhotoX.jsx"), kRelease};
    QTest::newRow("Crop") << "Command5" << false << none << ""
                          << QStringList{kCreate, Run("/Data/OverCrop.jsx"), kRelease};
    QTest::newRow("Stemp") << "Command21" << false << none << ""
                           << QStringList{kCreate, Run("/Data/StempX.jsx"), kEvents, kRelease};
    QTest::newRow("Set All Layer") << "Command3" << false << none << ""
                                   << QStringList{kCreate} + kSetAllLayerCalls + QStringList{kRelease};
    QTest::newRow("Up") << "Command6" << false << none << ""
                        << QStringList{kCreate, Run("/Data/Up2.jsx"), kRelease};

    // The second call throws after it was logged, yet the third to fifth calls still run and the
    // object is released.
    for (const QString kind : {"automation", "std", "foreign"}) {
        QTest::addRow("Set All Layer, 2nd call fails (%s)", qPrintable(kind))
            << "Command3" << false << QList<int>{2} << kind
            << QStringList{kCreate} + kSetAllLayerCalls + QStringList{kRelease};
    }
    QTest::newRow("Set All Layer, every call fails")
        << "Command3" << false << QList<int>{1, 2, 3, 4, 5} << "automation"
        << QStringList{kCreate} + kSetAllLayerCalls + QStringList{kRelease};
    QTest::newRow("Stemp, its call fails") << "Command21" << false << QList<int>{1} << "automation"
                                           << QStringList{kCreate, Run("/Data/StempX.jsx"), kEvents, kRelease};

    // Without an object every call is skipped, and nothing is released.
    for (const QString name : {"Command4", "Command5", "Command3", "Command6"}) {
        // Without an object no call is made and nothing is released, so only the create entry
        // appears.
        QTest::addRow("%s, creation fails", qPrintable(name)) << name << true << none << "" << QStringList{kCreate};
    }
    QTest::newRow("Command21, creation fails") << "Command21" << true << none << ""
                                               << QStringList{kCreate, kEvents};
}

void ScriptClickTest::clickRunsScriptsUnderResumeNext() {
    QFETCH(QString, button);
    QFETCH(bool, failCreate);
    QFETCH(QList<int>, failingCalls);
    QFETCH(QString, failure);
    QFETCH(QStringList, expected);

    RecordingAutomation automation;
    automation.failCreate = failCreate;
    // Hooks are keyed by call number, so each failure hits exactly the chosen call.
    for (int call : failingCalls) automation.callHooks[call] = Thrower(failure);
    TfrmHome form(automation, kInstallFolder);
    // Made before the click, so a message box shown during it is closed and recorded instead of
    // blocking.
    DialogWatch watch;
    QObject queued;
    // Queued, so it runs only when events are pumped. Of the five buttons, only Command21 does
    // that during its click.
    QMetaObject::invokeMethod(&queued, [&] { automation.log << kEvents; }, Qt::QueuedConnection);

    Button(form, button).click();
    // Copied at once, because watch.Seen below pumps events and would run the queued call, adding
    // "events" to every row.
    const QStringList log = automation.log;

    QCOMPARE(log, expected);
    QCOMPARE(automation.LiveObjects(), 0);
    for (const QString& entry : log) QVERIFY2(!entry.startsWith("Quit"), qPrintable(entry));
    QCOMPARE(watch.Seen(), QStringList{});
}

void ScriptClickTest::nestedClickDuringCallKeepsObjectAlive() {
    // COM runs window messages while a call waits for Photoshop, so a second
    // click can start inside the first one's call and replace the window's
    // reference to the object whose call is still running.
    RecordingAutomation automation;
    TfrmHome form(automation, kInstallFolder);
    // The hook runs inside the first Set All Layer call and clicks Up from there.
    automation.callHooks[1] = [&] { Button(form, "Command6").click(); };

    Button(form, "Command3").click();

    QVERIFY2(!automation.log.contains("object used after release"), qPrintable(automation.log.join('\n')));
    // The nested click ran its own script as well.
    QVERIFY(automation.log.contains(Run("/Data/Up2.jsx")));
    QCOMPARE(automation.LiveObjects(), 0);
}

void ScriptClickTest::scriptsLiveInProgramFolderByDefault() {
    RecordingAutomation automation;
    TfrmHome form(automation);

    Button(form, "Command6").click();

    // Entry 0 is the create line, so entry 1 is the first script call.
    QCOMPARE(automation.log.value(1), Run(QCoreApplication::applicationDirPath(), "/Data/Up2.jsx"));
}

void ScriptClickTest::systemAutomationMakesEveryClickSilent() {
    const auto automation = MakeSystemAutomationFactory();
#ifndef _WIN32
    // Away from Windows the platform factory refuses every creation with an AutomationError.
    QVERIFY_THROWS_EXCEPTION(AutomationError, automation->CreateObject(L"Photoshop.Application"));
#endif
    TfrmHome form(*automation, kInstallFolder);
    DialogWatch watch;
    // On Windows without Photoshop this is the real thing; elsewhere creation
    // always fails. Either way the window shows nothing and stays usable.
    for (const QString name : {"Command4", "Command5", "Command21", "Command3", "Command6"}) {
        Button(form, name).click();
    }
    QCOMPARE(watch.Seen(), QStringList{});
    // After five clicks the form is still usable.
    QVERIFY(Button(form, "Command4").isEnabled());
}

void ScriptClickTest::scriptPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "/opt/Scriptdeck" << "\\Data\\PhotoX.jsx" << "/opt/Scriptdeck/Data/PhotoX.jsx";
    QTest::newRow("blanks and dots kept") << "/opt/Script deck" << "\\Data\\Delet All Blank Layer.jsx"
                                          << "/opt/Script deck/Data/Delet All Blank Layer.jsx";
    QTest::newRow("double extension") << "/opt/Scriptdeck" << "\\Data\\1Stp.dat.jsx"
                                      << "/opt/Scriptdeck/Data/1Stp.dat.jsx";
    QTest::newRow("file-system root") << "/" << "\\Data\\Up2.jsx" << "/Data/Up2.jsx";
    // A root folder that ends in a separator gets no second one.
    QTest::newRow("drive root") << "C:/" << "\\Data\\Up2.jsx" << "C:/Data/Up2.jsx";
    QTest::newRow("trailing separator") << "/opt/Scriptdeck/" << "\\Data\\Up2.jsx" << "/opt/Scriptdeck/Data/Up2.jsx";
}

void ScriptClickTest::scriptPath() {
    QFETCH(QString, folder);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // ScriptPath answers in native separators, so the expected path is converted the same way.
    QCOMPARE(ScriptPath(folder, script), QDir::toNativeSeparators(expected));
}

int RunScriptClickTests(int argc, char** argv) {
    // Called from the launcher test program's suite table.
    ScriptClickTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "script_click_test.moc"
