/*
 * Drives the Process Templates window through QTest: its fixed layout, the centring of its message
 * panel on resize, and whole batches that pair the left templates with the right ones. A batch
 * starts with a click on cmdProcessTemplates, and that click returns only once the batch has run,
 * so every check comes after it. The window's AskOutputFolder hook answers the output folder
 * question in place of a dialog. MessageWatch records and answers the message boxes. AtStatus acts
 * in the middle of a batch once the message panel shows a given status.
 */
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <fstream>

#include "app/batch_failures.h"
#include "app/message_box.h"
#include "app/path_text.h"
#include "app/process_templates_window.h"
#include "app_fixtures.h"
#include "app_suites.h"
#include "support/temp_dir.h"

namespace pfg::apptest {

namespace fs = std::filesystem;

// Each private slot is one test case; a slot ending in _data supplies the rows that QTest runs its
// namesake with.
class ProcessTemplatesWindowTest : public QObject {
    Q_OBJECT
private slots:
    void LayoutCaptionsAndTexts();
    void FormResizeCentresTheMessagePanel_data();
    void FormResizeCentresTheMessagePanel();
    void PairsOneLeftWithTwoRightTemplates();
    void CancelledFolderQuestionEndsTheBatch();
    void StopButtonEndsThePairsAfterTheCurrentOne();
    void EscapeDuringTheBatchAsksAndClosesAfterThePair();
    void SilencedFailuresAreListedByPair();
};

void ProcessTemplatesWindowTest::LayoutCaptionsAndTexts() {
    TfrmProcessTemplates window("/nonexistent/");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QString("Process Templates"));
    // The client is fixed at 733 by 496; the resize rows below are measured against this and the
    // panel's 695 by 41.
    QCOMPARE(window.size(), QSize(733, 496));
    QVERIFY(window.isModal());
    QCOMPARE(window.font().pixelSize(), 11);

    QCOMPARE(window.pnlSource->Caption()->text(), QString("Left Templates"));
    QCOMPARE(window.pnlRightTemplates->Caption()->text(), QString("Right Templates"));
    // The same checks run on both columns, since the left and right browsers are expected to be
    // built alike.
    for (const TemplateBrowser* column : {window.pnlSource, window.pnlRightTemplates}) {
        QCOMPARE(column->width(), 200);
        QCOMPARE(column->Caption()->font().pixelSize(), 16);
        QVERIFY(column->Caption()->font().bold());
        QCOMPARE(column->Folders()->height(), 160);
        QCOMPARE(column->Files()->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Each column is expected to open at the process's working folder here.
        QCOMPARE(column->Folder(), QDir::currentPath());
    }
    QCOMPARE(window.splitterColumns->handleWidth(), 8);

    QCOMPARE(window.cmdProcessTemplates->text(), QString("Process Templates"));
    QCOMPARE(window.cmdProcessTemplates->size(), QSize(145, 41));
    QCOMPARE(window.cmdProcessTemplates->pos(), QPoint(0, 0));
    QCOMPARE(window.ivSpread->Background(), QColor(128, 128, 128));
    // Only the order is fixed for the spread view: it must start below the button's bottom edge,
    // whatever its exact offset.
    QVERIFY(window.ivSpread->y() > window.cmdProcessTemplates->geometry().bottom());

    QCOMPARE(window.pnlMsg->size(), QSize(695, 41));
    QCOMPARE(window.pnlMsg->font().pixelSize(), 13);
    QVERIFY(window.pnlMsg->font().bold());
    // The message panel stays hidden until a batch has something to show.
    QVERIFY(window.pnlMsg->isHidden());

    QCOMPARE(window.pnlProgress->height(), 16);
    QCOMPARE(window.ProgressBar1->value(), 0);
    // The progress bar follows the spread document: a report of 40 moves it to 40, and the finish
    // report puts it back to 0.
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
    // 736 - 695 = 41 and 498 - 41 = 457 give 20.5 and 228.5, which round down to the even 20 and
    // 228, so plain rounding up would fail this row.
    QTest::newRow("halves up to even") << QSize(736, 498) << QPoint(20, 228);
    // 737 and 499 leave 42 and 458, which halve exactly to 21 and 229.
    QTest::newRow("whole") << QSize(737, 499) << QPoint(21, 229);
    // 1001 - 695 = 306 halves to 153; 700 - 41 = 659 gives 329.5, rounded to the even 330.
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
    // Resizing the client to outer minus that extra makes the outer frame exactly the size the
    // data row states.
    window.resize(outer - frame);
    // QTRY_COMPARE polls until the new size is in place, so the panel position is read only after
    // the resize.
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
    // askedAt records the folder the output question opens at; the hook then returns the temporary
    // output folder.
    fs::path askedAt;
    bool messagePanelShownAfterQuestion = false;
    window.AskOutputFolder = [&](const fs::path& initial) -> std::optional<fs::path> {
        askedAt = initial;
        return output.Path();
    };
    window.show();

    // The watch exists before the click, so it records every message box the batch raises.
    MessageWatch watch;
    QTest::mouseClick(window.cmdProcessTemplates, Qt::LeftButton);
    // Read once the click has returned, when the whole batch has already run.
    messagePanelShownAfterQuestion = window.pnlMsg->isVisible();

    QCOMPARE(watch.Texts(), QStringList{"Completed processing all files\nWrote 2 of 2 pairs; 0 failed. Spreads in " +
                                        FromPath(output.Path())});
    // The output question opens at the install folder the window was built with.
    QCOMPARE(FromPath(askedAt), FolderText(install.Path()));
    QVERIFY(!messagePanelShownAfterQuestion);
    QVERIFY(window.cmdProcessTemplates->isEnabled());
    // Each pair is expected in its own subfolder: the first under 1_1 as 1_1, the second under 2_1
    // as 1_2, each with a CRLF list naming the left template, the right template and then paper.
    QCOMPARE(ReadFileBytes(output / "1_1" / "1_1.ini"), std::string("left_001_000\r\nr1_000_001\r\npaper\r\n"));
    QCOMPARE(ReadFileBytes(output / "2_1" / "1_2.ini"), std::string("left_001_000\r\nr2_001_001\r\npaper\r\n"));
    QVERIFY(fs::is_regular_file(output / "1_1" / "1_1.jpg"));
    QVERIFY(fs::is_regular_file(output / "2_1" / "1_2.jpg"));
    // The spread view keeps the last spread drawn.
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
    // Returning no folder is how the hook answers a cancelled question.
    window.AskOutputFolder = [](const fs::path&) -> std::optional<fs::path> { return std::nullopt; };

    MessageWatch watch;
    window.cmdProcessTemplates->click();

    // The cancel is reported in one box with the application title as its caption, and the message
    // panel is not left showing.
    QCOMPARE(watch.Texts(), QStringList{"Cannot continue Operation Cancelled by user"});
    QCOMPARE(watch.Captions(), QStringList{"Plateforge"});
    QVERIFY(window.pnlMsg->isHidden());
}

namespace {

// One left and three right templates, the window on them and its output folder.
struct ThreePairs {
    // The templates are written before SetFolder, so the folders already hold them when the
    // browsers open them.
    ThreePairs() {
        MakeInstallFolder(install.Path(), true);
        SaveTwoFrameTemplate(left / "left_001_000.psd");
        for (const char* name : {"r1_000_001.psd", "r2_000_001.psd", "r3_000_001.psd"}) {
            SaveTwoFrameTemplate(right / name);
        }
        window.dirLeftTemplates->SetFolder(FromPath(left.Path()));
        window.dirRightTemplates->SetFolder(FromPath(right.Path()));
        // The hook captures this; it lives in window, a member of the same object, so it cannot
        // outlive output.
        window.AskOutputFolder = [this](const fs::path&) -> std::optional<fs::path> { return output.Path(); };
        window.show();
    }
    // The tests below hand this to AtStatus, which acts when the panel shows a chosen status.
    QString Status() const { return window.pnlMsg->text(); }

    // Member order matters: install is built before window, whose initialiser reads its path, and
    // window is destroyed before the folders.
    test::TempDir install;
    test::TempDir left;
    test::TempDir right;
    test::TempDir output;
    TfrmProcessTemplates window{FolderText(install.Path())};
};

}  // namespace

void ProcessTemplatesWindowTest::StopButtonEndsThePairsAfterTheCurrentOne() {
    ThreePairs pairs;
    MessageWatch watch;
    QString caption;
    // When the panel announces the second of three pairs, the callback records the button's
    // caption and clicks it again, which should end the batch once that pair is done.
    AtStatus press([&] { return pairs.Status(); }, "Processing Template: left_001_000 and r2_000_001", [&] {
        caption = pairs.window.cmdProcessTemplates->text();
        QTest::mouseClick(pairs.window.cmdProcessTemplates, Qt::LeftButton);
    });
    // This click starts the batch; the click inside AtStatus arrives while it is still running.
    QTest::mouseClick(pairs.window.cmdProcessTemplates, Qt::LeftButton);

    // Done() shows the status was reached, so the stop really came mid-batch.
    QVERIFY(press.Done());
    QCOMPARE(caption, QString("Stop"));
    QCOMPARE(watch.Texts(), QStringList{"Stopped after pair 2 of 3.\nWrote 2 of 3 pairs; 0 failed; 1 not processed. "
                                        "Spreads in " +
                                        FromPath(pairs.output.Path())});
    // Pair 2 was finished and written; pair 3 left neither of its files.
    QVERIFY(fs::is_regular_file(pairs.output / "1_1" / "1_2.jpg"));
    QVERIFY(!fs::exists(pairs.output / "1_1" / "1_3.ini"));
    QVERIFY(!fs::exists(pairs.output / "1_1" / "1_3.jpg"));
    QCOMPARE(pairs.window.cmdProcessTemplates->text(), QString("Process Templates"));
    QVERIFY(pairs.window.cmdProcessTemplates->isEnabled());
}

// Escape (as closing) while the pairs run asks first; Yes ends the batch
// after the pair in hand and closes the window then.
void ProcessTemplatesWindowTest::EscapeDuringTheBatchAsksAndClosesAfterThePair() {
    ThreePairs pairs;
    MessageWatch watch;
    // Only the stop question is answered here; any other message is left to the watch.
    watch.onMessage = [&](const QString& text) {
        if (text != kStopBatchQuestion) return;
        qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Yes)->click();
    };
    // Escape comes while the first pair is in hand, so the summary should say it stopped after
    // pair 1 of 3.
    AtStatus escape([&] { return pairs.Status(); }, "Processing Template: left_001_000 and r1_000_001",
                    [&] { QTest::keyClick(&pairs.window, Qt::Key_Escape); });
    QTest::mouseClick(pairs.window.cmdProcessTemplates, Qt::LeftButton);

    QVERIFY(escape.Done());
    QCOMPARE(watch.Texts().size(), 2);
    QCOMPARE(watch.Texts()[0], QString(kStopBatchQuestion));
    QVERIFY(watch.Texts()[1].startsWith("Stopped after pair 1 of 3."));
    QVERIFY(!pairs.window.isVisible());
    // Pair 2 never started, so it wrote nothing.
    QVERIFY(!fs::exists(pairs.output / "1_1" / "1_2.ini"));
}

// Two of three pairs whose right template cannot be read: the first failure
// asks, the second comes only in the closing list, which names each pair.
void ProcessTemplatesWindowTest::SilencedFailuresAreListedByPair() {
    ThreePairs pairs;
    // Overwriting two right templates with plain text makes pairs 1 and 2 fail while pair 3 stays
    // readable.
    for (const char* name : {"r1_000_001.psd", "r2_000_001.psd"}) std::ofstream(pairs.right / name) << "not a template";
    MessageWatch watch;
    // This answer to the first failure silences later ones, so the second failure raises no box of
    // its own.
    watch.answer = kSilenceAnswer;
    QTest::mouseClick(pairs.window.cmdProcessTemplates, Qt::LeftButton);

    QCOMPARE(watch.Texts().size(), 2);
    QVERIFY2(watch.Texts()[0].contains("r1_000_001.psd"), qPrintable(watch.Texts()[0]));
    QVERIFY2(watch.Texts()[1].startsWith("Completed processing all files"), qPrintable(watch.Texts()[1]));
    QCOMPARE(watch.Icons(), (QList<int>{QMessageBox::Critical, QMessageBox::Critical}));
    // The summary's details start with one heading line; mid(1) drops it, leaving one line per
    // failed pair.
    const QStringList listed = watch.Details()[1].split('\n').mid(1);
    QCOMPARE(listed.size(), 2);
    QVERIFY2(listed[0].startsWith("left_001_000 and r1_000_001: ") && listed[0].contains("r1_000_001.psd"),
             qPrintable(listed[0]));
    QVERIFY2(listed[1].startsWith("left_001_000 and r2_000_001: "), qPrintable(listed[1]));
    // Pair 3 still ran after both failures.
    QVERIFY(fs::is_regular_file(pairs.output / "1_1" / "1_3.jpg"));
    QVERIFY(pairs.window.pnlMsg->isHidden());
}

}  // namespace pfg::apptest

// Runs every case of the class and returns QTest::qExec's result, zero when all pass.
int RunProcessTemplatesWindowTests(int argc, char** argv) {
    pfg::apptest::ProcessTemplatesWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "process_templates_window_test.moc"
