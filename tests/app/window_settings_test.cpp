/*
 * Checks that the main and Process Templates windows bring back what the user left: the main
 * window's source folder and size, the left and right template folders, and the remembered output
 * folder. Each case builds a window inside an inner block, so it is destroyed before a second
 * window is built from the stored settings. A stored folder that has since vanished gives way to a
 * fallback.
 */
#include <QSettings>
#include <QTest>

#include "app/main_window.h"
#include "app/path_text.h"
#include "app/process_templates_window.h"
#include "app/window_settings.h"
#include "app_fixtures.h"
#include "app_suites.h"
#include "support/temp_dir.h"

namespace pfg::apptest {

namespace fs = std::filesystem;

class WindowSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Clearing the plateforge store before and after each case keeps one test's folders and sizes
    // from reaching the next.
    void init() { QSettings("plateforge", "plateforge").clear(); }
    void cleanup() { QSettings("plateforge", "plateforge").clear(); }
    void MainWindowReopensWhereTheUserLeftIt();
    void ProcessTemplatesReopensAtItsFolders();
    void VanishedFoldersFallBackToTheWorkingFolder();
};

namespace {

// Folders are compared by canonical path, so links and separators cannot make the same folder look
// different.
QString Canonical(const QString& folder) { return QFileInfo(folder).canonicalFilePath(); }

}  // namespace

void WindowSettingsTest::MainWindowReopensWhereTheUserLeftIt() {
    test::TempDir dir;
    fs::create_directories(dir / "album" / "pages");
    const QRect placed(40, 30, 640, 420);
    {
        TfrmMain window("/nonexistent/");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.dirSrc->SetFolder(FromPath(dir / "album" / "pages"));
        window.setGeometry(placed);
        // QTRY_COMPARE waits until the geometry is applied before the window is closed.
        QTRY_COMPARE(window.size(), placed.size());
        window.close();
    }
    TfrmMain again("/nonexistent/");
    QCOMPARE(Canonical(again.dirSrc->Folder()), Canonical(FromPath(dir / "album" / "pages")));
    // Only the size is compared, not the position.
    QCOMPARE(again.size(), placed.size());
}

void WindowSettingsTest::ProcessTemplatesReopensAtItsFolders() {
    test::TempDir dir;
    for (const char* name : {"left", "right", "out"}) fs::create_directory(dir / name);
    {
        TfrmProcessTemplates window("/install/");
        window.dirLeftTemplates->SetFolder(FromPath(dir / "left"));
        window.dirRightTemplates->SetFolder(FromPath(dir / "right"));
        RememberFolder(kOutputFolderKey, FromPath(dir / "out"));
    }
    TfrmProcessTemplates again("/install/");
    QCOMPARE(Canonical(again.dirLeftTemplates->Folder()), Canonical(FromPath(dir / "left")));
    QCOMPARE(Canonical(again.dirRightTemplates->Folder()), Canonical(FromPath(dir / "right")));
    // A stored folder that still exists wins over the fallback given as the second argument.
    QCOMPARE(RememberedFolder(kOutputFolderKey, "/install"), FromPath(dir / "out"));
}

void WindowSettingsTest::VanishedFoldersFallBackToTheWorkingFolder() {
    {
        test::TempDir dir;
        fs::create_directory(dir / "gone");
        TfrmMain window("/nonexistent/");
        window.dirSrc->SetFolder(FromPath(dir / "gone"));
        RememberFolder(kOutputFolderKey, FromPath(dir / "gone"));
    }
    TfrmMain again("/nonexistent/");
    QCOMPARE(Canonical(again.dirSrc->Folder()), Canonical(QDir::currentPath()));
    // With the stored folder gone, the fallback argument comes back unchanged.
    QCOMPARE(RememberedFolder(kOutputFolderKey, "/install"), QString("/install"));
}

}  // namespace pfg::apptest

int RunWindowSettingsTests(int argc, char** argv) {
    pfg::apptest::WindowSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_settings_test.moc"
