#include <QApplication>
#include <QTest>

#include "app/path_text.h"
#include "app/process_templates_window.h"
#include "app_fixtures.h"
#include "app_suites.h"
#include "support/temp_dir.h"

namespace pfg::apptest {

namespace fs = std::filesystem;

class ProcessTemplatesWindowTest : public QObject {
    Q_OBJECT
private slots:
    void LayoutCaptionsAndTexts();
    void FormResizeCentresTheMessagePanel_data();
    void FormResizeCentresTheMessagePanel();
    void PairsOneLeftWithTwoRightTemplates();
    void CancelledFolderQuestionEndsTheBatch();
};

void ProcessTemplatesWindowTest::LayoutCaptionsAndTexts() {
    TfrmProcessTemplates window("/nonexistent/");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QString("Process Templates"));
    QCOMPARE(window.size(), QSize(733, 496));
    QVERIFY(window.isModal());
    QCOMPARE(window.font().pixelSize(), 11);

    QCOMPARE(window.pnlSource->Caption()->text(), QString("Left Templates"));
    QCOMPARE(window.pnlRightTemplates->Caption()->text(), QString("Right Templates"));
    for (const TemplateBrowser* column : {window.pnlSource, window.pnlRightTemplates}) {
        QCOMPARE(column->width(), 200);
        QCOMPARE(column->Caption()->font().pixelSize(), 16);
        QVERIFY(column->Caption()->font().bold());
        QCOMPARE(column->Folders()->height(), 160);
        QCOMPARE(column->Files()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(column->Folder(), QDir::currentPath());
    }
    QCOMPARE(window.splitterColumns->handleWidth(), 8);

    QCOMPARE(window.cmdProcessTemplates->text(), QString("Process Templates"));
    QCOMPARE(window.cmdProcessTemplates->size(), QSize(145, 41));
    QCOMPARE(window.cmdProcessTemplates->pos(), QPoint(0, 0));
    QCOMPARE(window.ivSpread->Background(), QColor(128, 128, 128));
    QVERIFY(window.ivSpread->y() > window.cmdProcessTemplates->geometry().bottom());

    QCOMPARE(window.pnlMsg->size(), QSize(695, 41));
    QCOMPARE(window.pnlMsg->font().pixelSize(), 13);
    QVERIFY(window.pnlMsg->font().bold());
    QVERIFY(window.pnlMsg->isHidden());

    QCOMPARE(window.pnlProgress->height(), 16);
    QCOMPARE(window.ProgressBar1->value(), 0);
    window.ivSpread->Document().ReportProgress(40);
    QCOMPARE(window.ProgressBar1->value(), 40);
    window.ivSpread->Document().ReportFinishWork();
    QCOMPARE(window.ProgressBar1->value(), 0);
}

void ProcessTemplatesWindowTest::FormResizeCentresTheMessagePanel_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("want");
    // (outer - 695) / 2 and (outer - 41) / 2, halves to the even neighbour.
    QTest::newRow("halves down to even") << QSize(734, 496) << QPoint(20, 228);
    QTest::newRow("halves up to even") << QSize(736, 498) << QPoint(20, 228);
    QTest::newRow("whole") << QSize(737, 499) << QPoint(21, 229);
    QTest::newRow("wider") << QSize(1001, 700) << QPoint(153, 330);
}

void ProcessTemplatesWindowTest::FormResizeCentresTheMessagePanel() {
    QFETCH(QSize, outer);
    QFETCH(QPoint, want);
    TfrmProcessTemplates window("/nonexistent/");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The rule measures the outer frame; the platform decides how thick it is.
    const QSize frame = window.frameGeometry().size() - window.size();
    window.resize(outer - frame);
    QTRY_COMPARE(window.frameGeometry().size(), outer);
    QCOMPARE(window.pnlMsg->pos(), want);
}

void ProcessTemplatesWindowTest::PairsOneLeftWithTwoRightTemplates() {
    test::TempDir install;
    test::TempDir left;
    test::TempDir right;
    test::TempDir output;
    MakeInstallFolder(install.Path(), true);
    SaveTwoFrameTemplate(left / "left_001_000.psd");
    SaveTwoFrameTemplate(right / "r1_000_001.psd");
    SaveTwoFrameTemplate(right / "r2_001_001.psd");

    TfrmProcessTemplates window(FolderText(install.Path()));
    window.dirLeftTemplates->SetFolder(FromPath(left.Path()));
    window.dirRightTemplates->SetFolder(FromPath(right.Path()));
    fs::path askedAt;
    bool messagePanelShownAfterQuestion = false;
    window.AskOutputFolder = [&](const fs::path& initial) -> std::optional<fs::path> {
        askedAt = initial;
        return output.Path();
    };
    window.show();

    MessageWatch watch;
    QTest::mouseClick(window.cmdProcessTemplates, Qt::LeftButton);
    messagePanelShownAfterQuestion = window.pnlMsg->isVisible();

    QCOMPARE(watch.Texts(), QStringList{});
    QCOMPARE(FromPath(askedAt), FolderText(install.Path()));
    QVERIFY(!messagePanelShownAfterQuestion);
    QVERIFY(window.cmdProcessTemplates->isEnabled());
    QCOMPARE(ReadFileBytes(output / "1_1" / "1_1.ini"), std::string("left_001_000\r\nr1_000_001\r\npaper\r\n"));
    QCOMPARE(ReadFileBytes(output / "2_1" / "1_2.ini"), std::string("left_001_000\r\nr2_001_001\r\npaper\r\n"));
    QVERIFY(fs::is_regular_file(output / "1_1" / "1_1.jpg"));
    QVERIFY(fs::is_regular_file(output / "2_1" / "1_2.jpg"));
    QVERIFY(!window.ivSpread->Picture().isNull());
    // The progress marks are cleared once every pair is done.
    QVERIFY(window.flbLeftTemplates->selectedItems().isEmpty());
    QVERIFY(window.flbRightTemplates->selectedItems().isEmpty());
}

void ProcessTemplatesWindowTest::CancelledFolderQuestionEndsTheBatch() {
    test::TempDir install;
    test::TempDir templates;
    MakeInstallFolder(install.Path(), true);
    SaveTwoFrameTemplate(templates / "page_001_001.psd");
    TfrmProcessTemplates window(FolderText(install.Path()));
    window.dirLeftTemplates->SetFolder(FromPath(templates.Path()));
    window.dirRightTemplates->SetFolder(FromPath(templates.Path()));
    window.AskOutputFolder = [](const fs::path&) -> std::optional<fs::path> { return std::nullopt; };

    MessageWatch watch;
    window.cmdProcessTemplates->click();

    QCOMPARE(watch.Texts(), QStringList{"Cannot continue Operation Cancelled by user"});
    QCOMPARE(watch.Captions(), QStringList{"Plateforge"});
    QVERIFY(window.pnlMsg->isHidden());
}

}  // namespace pfg::apptest

int RunProcessTemplatesWindowTests(int argc, char** argv) {
    pfg::apptest::ProcessTemplatesWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "process_templates_window_test.moc"
