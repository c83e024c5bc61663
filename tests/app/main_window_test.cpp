/*
 * Qt Test checks for TfrmMain. They cover its fixed geometry, captions and fonts; the folder
 * browser, which opens at the working folder, and the file list, which shows only .psd files; the
 * progress bar driven by document events; the studio-folder label and actions; and the ways into
 * the modal Process Templates window. Modal windows are closed by single-shot timers armed before
 * the click, because the click returns only after the modal loop ends.
 */
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "app/main_window.h"
#include "app/path_text.h"
#include "app/process_templates_window.h"
#include "app/window_studio_folder.h"
#include "app_fixtures.h"
#include "app_suites.h"
#include "studio/chosen_studio_folder.h"
#include "support/temp_dir.h"

namespace pfg::apptest {

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void LayoutCaptionsAndTexts();
    void BrowsersOpenAtTheWorkingFolder();
    void FileListFiltersAndSortsTemplates();
    void ProgressEventsMoveTheBar();
    void ActivationChangesNothing();
    void HiddenButtonOpensProcessTemplatesModally();
    void StudioFolderIsShownAndCanBeChosen();
    void ShortcutAndContextMenuOpenProcessTemplates();
};

void MainWindowTest::LayoutCaptionsAndTexts() {
    TfrmMain window("/nonexistent/");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QString("Quorvel pro - Plateforge -"));
    QCOMPARE(window.size(), QSize(773, 496));
    QCOMPARE(window.font().pixelSize(), 11);

    QCOMPARE(window.Label1->text(), QString("Template Source"));
    QCOMPARE(window.Label1->font().pixelSize(), 16);
    QVERIFY(window.Label1->font().bold());
    QCOMPARE(window.pnlSource->width(), 200);
    QCOMPARE(window.drvSrc->width(), 187);
    QCOMPARE(window.edtSrc->width(), 187);
    QCOMPARE(window.dirSrc->size(), QSize(187, 160));
    const auto fileTop = [&] { return window.flbSrc->mapTo(window.pnlSource, QPoint(0, 0)).y(); };
    const auto fileBottom = [&] { return fileTop() + window.flbSrc->height() - 1; };
    // The file list starts 6 pixels below the 160-pixel folder list and ends 5 pixels above the
    // panel's bottom. Both edges are measured in pnlSource coordinates, so widget nesting does not
    // matter.
    QCOMPARE(fileTop(), window.dirSrc->mapTo(window.pnlSource, QPoint(0, 160)).y() + 6);
    QCOMPARE(fileBottom(), window.pnlSource->height() - 5);
    QCOMPARE(window.flbSrc->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(window.Splitter1->handleWidth(), 8);

    QCOMPARE(window.ivMain->Background(), QColor(222, 227, 243));
    QCOMPARE(window.ivMain->Document().Background, (RgbColor{222, 227, 243}));

    QCOMPARE(window.Panel3->height(), 43);
    QCOMPARE(window.cmdPrepareTemplates->text(), QString("Prepare Templates"));
    QCOMPARE(window.cmdPrepareTemplates->geometry(), QRect(9, 5, 120, 30));
    QCOMPARE(window.lblProcessStatus->pos(), QPoint(135, 11));
    QCOMPARE(window.lblProcessStatus->font().pixelSize(), 12);
    QVERIFY(window.lblProcessStatus->font().bold());
    QVERIFY(window.lblProcessStatus->text().isEmpty());
    QCOMPARE(window.cmdProcessThumbnails->text(), QString("Process Templates"));
    QCOMPARE(window.cmdProcessThumbnails->geometry(), QRect(448, 5, 120, 30));
    QVERIFY(window.cmdProcessThumbnails->isHidden());

    QCOMPARE(window.Panel1->height(), 15);
    QCOMPARE(window.ProgressBar1->minimum(), 0);
    QCOMPARE(window.ProgressBar1->maximum(), 100);
    QCOMPARE(window.ProgressBar1->value(), 0);

    // The file list grows with the window.
    window.resize(900, 600);
    // Only the file list takes the extra height; the folder list stays 160 pixels tall. QTRY waits
    // for the layout to settle after the resize.
    QTRY_COMPARE(fileBottom(), window.pnlSource->height() - 5);
    QCOMPARE(window.dirSrc->height(), 160);
}

void MainWindowTest::BrowsersOpenAtTheWorkingFolder() {
    test::TempDir dir;
    SaveTwoFrameTemplate(dir / "page.psd");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FromPath(dir.Path())));
    TfrmMain window("/nonexistent/");
    // The window takes the current folder while it is being built, so the previous folder is
    // restored right after construction and the later tests are not affected.
    QDir::setCurrent(previous);
    // canonicalFilePath resolves symbolic links, so the comparison holds even when the temporary
    // folder is reached through one.
    QCOMPARE(QFileInfo(window.dirSrc->Folder()).canonicalFilePath(), QFileInfo(FromPath(dir.Path())).canonicalFilePath());
    QCOMPARE(window.flbSrc->count(), 1);
    QCOMPARE(window.flbSrc->item(0)->text(), QString("page.psd"));
    QVERIFY(window.drvSrc->count() > 0);
    QVERIFY(window.drvSrc->currentIndex() >= 0);
    QVERIFY(window.dirSrc->Folder().startsWith(window.drvSrc->Drive()));
}

void MainWindowTest::FileListFiltersAndSortsTemplates() {
    test::TempDir dir;
    // Only regular, non-hidden files ending in .psd in any letter case are listed. c.txt,
    // .hidden.psd, a.psd.bak, x.psb and the directory folder.psd must all be left out.
    for (const char* name : {"b.PSD", "A.psd", "c.txt", ".hidden.psd", "Zeta.psd", "a.psd.bak", "x.psb"}) {
        std::ofstream(dir / name) << "x";
    }
    std::filesystem::create_directory(dir / "folder.psd");
    TfrmMain window("/nonexistent/");
    window.dirSrc->SetFolder(FromPath(dir.Path()));
    QStringList shown;
    for (int i = 0; i < window.flbSrc->count(); ++i) shown << window.flbSrc->item(i)->text();
    // Sorting ignores letter case, so b.PSD comes between A.psd and Zeta.psd.
    QCOMPARE(shown, (QStringList{"A.psd", "b.PSD", "Zeta.psd"}));

    // Opening a subfolder in the folder list refills the file list.
    std::filesystem::create_directory(dir / "sub");
    std::ofstream(dir / "sub" / "inner.psd") << "x";
    window.dirSrc->SetFolder(FromPath(dir.Path()));
    const QList<QListWidgetItem*> found = window.dirSrc->findItems("sub", Qt::MatchEndsWith);
    QCOMPARE(found.size(), 1);
    // Emitting itemActivated directly triggers what a double click or Enter on the entry would,
    // without showing the window.
    emit window.dirSrc->itemActivated(found.front());
    QCOMPARE(window.flbSrc->count(), 1);
    QCOMPARE(window.flbSrc->item(0)->text(), QString("inner.psd"));
}

void MainWindowTest::ProgressEventsMoveTheBar() {
    TfrmMain window("/nonexistent/");
    // Both calls are document events; the window's handlers move the bar to the given value out of
    // 100, then back to 0.
    window.ivMain->Document().ReportProgress(40);
    QCOMPARE(window.ProgressBar1->value(), 40);
    window.ivMain->Document().ReportFinishWork();
    QCOMPARE(window.ProgressBar1->value(), 0);
}

void MainWindowTest::ActivationChangesNothing() {
    TfrmMain window("/nonexistent/");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString folder = window.dirSrc->Folder();
    for (int i = 0; i < 3; ++i) {
        window.activateWindow();
        // FormActivate is called by hand on top of the real activation. Three rounds check that
        // repeated activation leaves the folder, the status text and the bar as they were.
        window.FormActivate();
        QCoreApplication::processEvents();
    }
    QCOMPARE(window.dirSrc->Folder(), folder);
    QVERIFY(window.lblProcessStatus->text().isEmpty());
    QCOMPARE(window.ProgressBar1->value(), 0);
}

void MainWindowTest::HiddenButtonOpensProcessTemplatesModally() {
    TfrmMain window("/install/");
    QPointer<TfrmProcessTemplates> opened;
    bool wasModal = false;
    QString install;
    // The timer fires inside the modal loop that click() enters. It records the active modal
    // widget and rejects it, which lets click() return.
    QTimer::singleShot(50, [&] {
        opened = qobject_cast<TfrmProcessTemplates*>(QApplication::activeModalWidget());
        if (!opened) return;
        wasModal = opened->isModal();
        install = opened->InstallFolderPath();
        opened->reject();
    });
    window.cmdProcessThumbnails->click();
    QVERIFY(wasModal);
    QCOMPARE(install, QString("/install/"));
    // Created for one opening: gone once closed.
    QVERIFY(opened.isNull());
}

void MainWindowTest::StudioFolderIsShownAndCanBeChosen() {
    test::TempDir dir;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The chosen studio folder is remembered under XDG_CONFIG_HOME, so that variable is pointed
    // into the temporary folder and restored afterwards. The window lives in its own block so it
    // is destroyed before the restore.
    qputenv("XDG_CONFIG_HOME", (dir / "config").c_str());
    {
        TfrmMain window(FolderText(dir / "first"));
        QVERIFY(window.lblStudioFolder->text().contains(FromPath(dir / "first")));
        QStringList items;
        for (const QAction* action : window.actions()) items << action->text();
        QVERIFY(items.contains("Open studio folder"));
        QVERIFY(items.contains(QString::fromUtf8("Choose studio folder\u2026")));

        // Choosing a folder creates its studio subfolders, updates the label and records the
        // choice, as the checks below confirm.
        window.SetStudioFolder(FromPath(dir / "second"));
        QCOMPARE(window.InstallFolderPath(), FolderText(dir / "second"));
        QVERIFY(window.lblStudioFolder->text().contains(FromPath(dir / "second")));
        QVERIFY(std::filesystem::is_directory(dir / "second/Photos/Landscape"));
        QVERIFY(std::filesystem::is_directory(dir / "second/Output"));
        QCOMPARE(studio::ReadChosenStudioFolder(), std::optional(dir / "second"));
        // The next start works there too.
        QString problem;
        // StudioFolder, which runs at start-up, now resolves to the chosen folder and reports no
        // problem.
        QCOMPARE(StudioFolder(problem), FolderText(dir / "second"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // A null value means the variable was unset before, so it is removed rather than set to an
    // empty string.
    if (oldConfig.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
}

// The spread window's button stays hidden; Ctrl+Shift+P and the context menu
// reach the window instead.
void MainWindowTest::ShortcutAndContextMenuOpenProcessTemplates() {
    TfrmMain window("/install/");
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.cmdProcessThumbnails->isHidden());
    QVERIFY(window.actions().contains(window.actProcessTemplates));
    QCOMPARE(window.actProcessTemplates->text(), QString::fromUtf8("Process Templates\u2026"));

    int opened = 0;
    const auto closeIt = [&] {
        if (auto* spread = qobject_cast<TfrmProcessTemplates*>(QApplication::activeModalWidget())) {
            ++opened;
            spread->reject();
        }
    };
    // Each opening gets its own single-shot close, armed before the key press or trigger that
    // blocks in the modal loop.
    QTimer::singleShot(50, closeIt);
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(opened, 1);
    QTimer::singleShot(50, closeIt);
    window.actProcessTemplates->trigger();
    QCOMPARE(opened, 2);
}

}  // namespace pfg::apptest

int RunMainWindowTests(int argc, char** argv) {
    pfg::apptest::MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
