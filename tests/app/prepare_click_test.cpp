#include <QApplication>
#include <QTest>

#include "app/main_window.h"
#include "app/path_text.h"
#include "app_fixtures.h"
#include "app_suites.h"
#include "support/temp_dir.h"

namespace pfg::apptest {

namespace fs = std::filesystem;

class PrepareClickTest : public QObject {
    Q_OBJECT
private slots:
    void RunsTheBatchAndLeavesTheLastPreview();
    void EmptyFolderSaysSoAndKeepsTheStatus();
    void MissingPhotoFolderReportsAndReleasesTheWindow();
};

namespace {

// What the window must look like once any batch has ended.
void ExpectReleased(const TfrmMain& window) {
    QVERIFY(window.cmdPrepareTemplates->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!window.ivMain->IsUpdateLocked());
}

QColor PictureColor(const TfrmMain& window, int x, int y) { return window.ivMain->Picture().pixelColor(x, y); }

bool Near(QColor got, QColor want) {
    return std::abs(got.red() - want.red()) <= 24 && std::abs(got.green() - want.green()) <= 24 &&
           std::abs(got.blue() - want.blue()) <= 24;
}

}  // namespace

void PrepareClickTest::RunsTheBatchAndLeavesTheLastPreview() {
    test::TempDir install;
    test::TempDir source;
    MakeInstallFolder(install.Path(), false);
    SaveTwoFrameTemplate(source / "first.psd");
    SaveTwoFrameTemplate(source / "Second.PSD");

    TfrmMain window(FolderText(install.Path()));
    window.dirSrc->SetFolder(FromPath(source.Path()));
    window.show();
    QCOMPARE(window.flbSrc->count(), 2);

    MessageWatch watch;
    bool buttonDisabledMeanwhile = false;
    QString statusMeanwhile;
    watch.onMessage = [&](const QString&) {
        buttonDisabledMeanwhile = !window.cmdPrepareTemplates->isEnabled();
        statusMeanwhile = window.lblProcessStatus->text();
    };
    QTest::mouseClick(window.cmdPrepareTemplates, Qt::LeftButton);

    QCOMPARE(watch.Texts(), QStringList{"Completed processing all files"});
    QCOMPARE(watch.Captions(), QStringList{"Plateforge"});
    QVERIFY(watch.AllHadOneButton());
    QVERIFY(buttonDisabledMeanwhile);
    QCOMPARE(statusMeanwhile, QString("Processing File: 2 of 2"));
    QVERIFY(window.lblProcessStatus->text().isEmpty());
    QCOMPARE(window.ProgressBar1->value(), 0);
    ExpectReleased(window);

    QVERIFY(fs::is_regular_file(install / "Output" / "1_1" / "first.jpg"));
    QVERIFY(fs::is_regular_file(install / "Output" / "1_1" / "Second.jpg"));

    // The view shows the flattened preview of the last template: the template's
    // size, the green landscape photo in the landscape frame, the blue portrait
    // photo in the portrait frame, the white page elsewhere.
    QCOMPARE(window.ivMain->Picture().size(), QSize(60, 40));
    QVERIFY(Near(PictureColor(window, 10, 10), QColor(30, 200, 30)));
    QVERIFY(Near(PictureColor(window, 48, 10), QColor(30, 30, 200)));
    QVERIFY(Near(PictureColor(window, 30, 35), QColor(255, 255, 255)));
}

void PrepareClickTest::EmptyFolderSaysSoAndKeepsTheStatus() {
    test::TempDir install;
    test::TempDir source;
    MakeInstallFolder(install.Path(), false);
    TfrmMain window(FolderText(install.Path()));
    window.dirSrc->SetFolder(FromPath(source.Path()));
    window.lblProcessStatus->setText("earlier");

    MessageWatch watch;
    window.cmdPrepareTemplates->click();

    QCOMPARE(watch.Texts(), QStringList{"There are no Files to Process"});
    QCOMPARE(window.lblProcessStatus->text(), QString("earlier"));
    ExpectReleased(window);
}

void PrepareClickTest::MissingPhotoFolderReportsAndReleasesTheWindow() {
    test::TempDir install;
    test::TempDir source;
    MakeInstallFolder(install.Path(), false);
    fs::remove_all(install / "Photos" / "Landscape");
    SaveTwoFrameTemplate(source / "page.psd");
    const std::string before = ReadFileBytes(source / "page.psd");
    TfrmMain window(FolderText(install.Path()));
    window.dirSrc->SetFolder(FromPath(source.Path()));

    MessageWatch watch;
    window.cmdPrepareTemplates->click();

    // The standard error report: one box with the error's own text.
    QCOMPARE(watch.Texts().size(), 1);
    QVERIFY2(watch.Texts().front().contains("Landscape"), qPrintable(watch.Texts().front()));
    QCOMPARE(ReadFileBytes(source / "page.psd"), before);
    ExpectReleased(window);
}

}  // namespace pfg::apptest

int RunPrepareClickTests(int argc, char** argv) {
    pfg::apptest::PrepareClickTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "prepare_click_test.moc"
