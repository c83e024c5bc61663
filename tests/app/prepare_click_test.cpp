/*
 * Qt Test checks that the Prepare Templates button runs the batch over the listed templates from
 * start to end. They cover the previews written under Output/1_1, the summary box and status line,
 * stopping through the button, by closing or by Escape, and the prompt for each failed template.
 * The click returns only when the batch is over, so everything during the run happens from timers:
 * MessageWatch answers the message boxes, and AtStatus acts once the status line names a given
 * file. Source templates are compared byte for byte before and after the run, and ExpectReleased
 * checks that the window is usable again.
 */
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <fstream>
#include <map>

#include "app/batch_failures.h"
#include "app/main_window.h"
#include "app/message_box.h"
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
    void StopButtonEndsTheBatchAfterTheCurrentTemplate();
    void ClosingDuringTheBatchAsksFirst_data();
    void ClosingDuringTheBatchAsksFirst();
    void EnterStartsAndEscapeAsksToStop();
    void FailurePromptLetsTheUserChoose_data();
    void FailurePromptLetsTheUserChoose();
};

namespace {

// What the window must look like once any batch has ended.
void ExpectReleased(const TfrmMain& window) {
    // These are checked after every way the batch can end: completion, an empty folder, an error,
    // the stop button, closing the window and Escape.
    QVERIFY(window.cmdPrepareTemplates->isEnabled());
    QCOMPARE(window.cmdPrepareTemplates->text(), QString("Prepare Templates"));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!window.ivMain->IsUpdateLocked());
}

QColor PictureColor(const TfrmMain& window, int x, int y) { return window.ivMain->Picture().pixelColor(x, y); }

// The 24-per-channel tolerance allows for JPEG loss in both the photos and the previews.
bool Near(QColor got, QColor want) {
    return std::abs(got.red() - want.red()) <= 24 && std::abs(got.green() - want.green()) <= 24 &&
           std::abs(got.blue() - want.blue()) <= 24;
}

// Three templates in a fresh source folder, their bytes before the batch, and
// the window on them.
struct ThreeTemplates {
    // The install folder gets no background picture. Each template's bytes are kept by name so
    // they can be compared after the run.
    ThreeTemplates() {
        MakeInstallFolder(install.Path(), false);
        for (const char* name : {"a.psd", "b.psd", "c.psd"}) {
            SaveTwoFrameTemplate(source / name);
            before[name] = ReadFileBytes(source / name);
        }
        window.dirSrc->SetFolder(FromPath(source.Path()));
        window.show();
    }
    QString Status() const { return window.lblProcessStatus->text(); }
    QString Output() const { return FromPath(install.Path() / "Output"); }

    test::TempDir install;
    test::TempDir source;
    std::map<std::string, std::string> before;
    // Declared after the folders, so it is built once they exist and destroyed before they are
    // removed.
    TfrmMain window{FolderText(install.Path())};
};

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
    // Both templates are listed, even though their extensions differ in letter case.
    QCOMPARE(window.flbSrc->count(), 2);

    MessageWatch watch;
    bool buttonWasStopMeanwhile = false;
    QString statusMeanwhile;
    // The summary box comes up while the batch still counts as running, so the handler sees the
    // Stop caption and the status for the last file.
    watch.onMessage = [&](const QString&) {
        buttonWasStopMeanwhile = window.cmdPrepareTemplates->text() == "Stop";
        statusMeanwhile = window.lblProcessStatus->text();
    };
    QTest::mouseClick(window.cmdPrepareTemplates, Qt::LeftButton);

    const QString summary =
        "Prepared 2 of 2 templates; 0 failed. Previews in " + FromPath(install.Path() / "Output");
    QCOMPARE(watch.Texts(), QStringList{"Completed processing all files\n" + summary});
    QCOMPARE(watch.Captions(), QStringList{"Plateforge"});
    QVERIFY(watch.AllHadOneButton());
    QVERIFY(buttonWasStopMeanwhile);
    QCOMPARE(statusMeanwhile, QString("Processing File: 2 of 2"));
    // The status line keeps the summary alone, while the box adds the completion line above it.
    QCOMPARE(window.lblProcessStatus->text(), summary);
    QCOMPARE(window.ProgressBar1->value(), 0);
    ExpectReleased(window);

    // Each preview takes its template's name with a .jpg extension, so Second.PSD gives
    // Output/1_1/Second.jpg.
    QVERIFY(fs::is_regular_file(install / "Output" / "1_1" / "first.jpg"));
    QVERIFY(fs::is_regular_file(install / "Output" / "1_1" / "Second.jpg"));

    // The view shows the flattened preview of the last template: the template's
    // size, the green landscape photo in the landscape frame, the blue portrait
    // photo in the portrait frame, the white page elsewhere.
    QCOMPARE(window.ivMain->Picture().size(), QSize(60, 40));
    // (10, 10) lies inside the landscape frame, which covers x 4..33 and y 4..23. (48, 10) lies
    // inside the portrait frame, which covers x 44..53 and y 4..23. (30, 35) is below both frames.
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
    // Without Photos/Landscape the batch has no landscape photos, and its single error box must
    // name that folder.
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

// While the batch runs its button is Stop; a press finishes the template in
// hand, starts no other and ends the batch with where it stopped and the summary.
void PrepareClickTest::StopButtonEndsTheBatchAfterTheCurrentTemplate() {
    ThreeTemplates t;
    MessageWatch watch;
    QString caption;
    // When the status first reads file 2 of 3, the button is pressed from inside the running
    // batch. The caption read just before the press shows that the button was Stop.
    AtStatus press([&] { return t.Status(); }, "Processing File: 2 of 3", [&] {
        caption = t.window.cmdPrepareTemplates->text();
        QTest::mouseClick(t.window.cmdPrepareTemplates, Qt::LeftButton);
    });
    QTest::mouseClick(t.window.cmdPrepareTemplates, Qt::LeftButton);

    QVERIFY(press.Done());
    QCOMPARE(caption, QString("Stop"));
    const QString ended = "Stopped after template 2 of 3.";
    // Two templates were prepared and none failed; c.psd counts as not processed, so it has no
    // preview and its bytes are unchanged.
    const QString summary = "Prepared 2 of 3 templates; 0 failed; 1 not processed. Previews in " + t.Output();
    QCOMPARE(watch.Texts(), QStringList{ended + "\n" + summary});
    // The status line joins the two lines with a space where the box uses a line break.
    QCOMPARE(t.Status(), ended + " " + summary);
    QVERIFY(fs::is_regular_file(t.install / "Output" / "1_1" / "b.jpg"));
    QVERIFY(!fs::exists(t.install / "Output" / "1_1" / "c.jpg"));
    QCOMPARE(ReadFileBytes(t.source / "c.psd"), t.before.at("c.psd"));
    ExpectReleased(t.window);
}

void PrepareClickTest::ClosingDuringTheBatchAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes stops and closes") << true;
    QTest::newRow("no goes on") << false;
}

// Closing the window while the batch runs asks; Yes finishes the template in
// hand and closes the window after it, No lets the batch run to its end.
void PrepareClickTest::ClosingDuringTheBatchAsksFirst() {
    QFETCH(bool, yes);
    ThreeTemplates t;
    MessageWatch watch;
    watch.onMessage = [&](const QString& text) {
        // Only the stop question is answered here; the final message falls through to
        // MessageWatch's default accept.
        if (text != kStopBatchQuestion) return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    };
    // Closing the window at file 1 of 3 raises the question while the batch is still running.
    AtStatus close([&] { return t.Status(); }, "Processing File: 1 of 3", [&] { t.window.close(); });
    QTest::mouseClick(t.window.cmdPrepareTemplates, Qt::LeftButton);

    QVERIFY(close.Done());
    // Either way two boxes come up: the question, then the end-of-batch message.
    QCOMPARE(watch.Texts().size(), 2);
    QCOMPARE(watch.Texts()[0], QString(kStopBatchQuestion));
    if (yes) {
        QCOMPARE(watch.Texts()[1], "Stopped after template 1 of 3.\nPrepared 1 of 3 templates; 0 failed; 2 not "
                                   "processed. Previews in " +
                                       t.Output());
        // With Yes the window is gone once the batch stops, and the two templates it never reached
        // are byte for byte as before.
        QVERIFY(!t.window.isVisible());
        QCOMPARE(ReadFileBytes(t.source / "b.psd"), t.before.at("b.psd"));
        QCOMPARE(ReadFileBytes(t.source / "c.psd"), t.before.at("c.psd"));
    } else {
        QCOMPARE(watch.Texts()[1],
                 "Completed processing all files\nPrepared 3 of 3 templates; 0 failed. Previews in " + t.Output());
        QVERIFY(t.window.isVisible());
        // With No the batch runs to its end, so c.psd's preview exists and the window stays open.
        QVERIFY(fs::is_regular_file(t.install / "Output" / "1_1" / "c.jpg"));
    }
    ExpectReleased(t.window);
}

// From the keyboard alone: Enter on the focused button starts the batch,
// Escape asks to stop it, and Yes stops it after the template in hand.
void PrepareClickTest::EnterStartsAndEscapeAsksToStop() {
    ThreeTemplates t;
    t.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.window));
    MessageWatch watch;
    watch.onMessage = [&](const QString& text) {
        // Escape raises kStopOnlyQuestion rather than kStopBatchQuestion; answering Yes stops the
        // batch but leaves the window open, as checked below.
        if (text != kStopOnlyQuestion) return;
        qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Yes)->click();
    };
    AtStatus escape([&] { return t.Status(); }, "Processing File: 1 of 3",
                    [&] { QTest::keyClick(&t.window, Qt::Key_Escape); });
    // The button needs keyboard focus for Return to press it.
    t.window.cmdPrepareTemplates->setFocus();
    QTest::keyClick(t.window.cmdPrepareTemplates, Qt::Key_Return);

    QVERIFY(escape.Done());
    QCOMPARE(watch.Texts().size(), 2);
    QCOMPARE(watch.Texts()[0], QString(kStopOnlyQuestion));
    QVERIFY2(watch.Texts()[1].startsWith("Stopped after template 1 of 3."), qPrintable(watch.Texts()[1]));
    QVERIFY(t.window.isVisible());
    ExpectReleased(t.window);
}

void PrepareClickTest::FailurePromptLetsTheUserChoose_data() {
    // Each row gives the button pressed at every prompt, how many prompts come up, how the closing
    // message starts and which files its details list.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QString>("ended");
    QTest::addColumn<QStringList>("failures");
    const QString all = "Completed processing all files";
    QTest::newRow("continue asks again and collects") << QString(kContinueAnswer) << 3 << all
                                                      << QStringList{"a.psd", "b.psd", "c.psd"};
    // Stopping at the first failure leaves b.psd and c.psd unread, so only a.psd is listed.
    QTest::newRow("stop ends after the template") << QString(kStopBatchAnswer) << 1 << "Stopped after template 1 of 3."
                                                  << QStringList{"a.psd"};
    QTest::newRow("don't show collects silently") << QString(kSilenceAnswer) << 1 << all
                                                  << QStringList{"a.psd", "b.psd", "c.psd"};
}

// Three templates that cannot be read: each failure comes up with a choice,
// and the closing message lists every failure by file and reason.
void PrepareClickTest::FailurePromptLetsTheUserChoose() {
    QFETCH(QString, answer);
    QFETCH(int, prompts);
    QFETCH(QString, ended);
    QFETCH(QStringList, failures);
    ThreeTemplates t;
    // Overwriting the saved templates with plain text makes each one fail to load.
    for (const char* name : {"a.psd", "b.psd", "c.psd"}) std::ofstream(t.source / name) << "not a template";
    MessageWatch watch;
    watch.answer = answer;
    QTest::mouseClick(t.window.cmdPrepareTemplates, Qt::LeftButton);

    // One box for each prompt, plus the closing message.
    QCOMPARE(watch.Texts().size(), prompts + 1);
    for (int i = 0; i < prompts; ++i) {
        // failures.value(i) returns an empty string past the end of the list instead of reading
        // out of range.
        QVERIFY2(watch.Texts()[i].contains(failures.value(i)),
                 qPrintable(watch.Texts()[i]));
        QCOMPARE(watch.Icons()[i], int(QMessageBox::Critical));
    }
    QVERIFY2(watch.Texts().back().startsWith(ended), qPrintable(watch.Texts().back()));
    QCOMPARE(watch.Icons().back(), int(QMessageBox::Critical));
    // mid(1) drops the heading line of the details; each remaining line reads "file: reason".
    const QStringList listed = watch.Details().back().split('\n').mid(1);
    QCOMPARE(listed.size(), failures.size());
    for (int i = 0; i < listed.size(); ++i) {
        QVERIFY2(listed[i].startsWith(failures[i] + ": ") && listed[i].contains("not a PSD or PSB file"),
                 qPrintable(listed[i]));
    }
    // No template was prepared, so the preview folder is never created.
    QVERIFY(!fs::exists(t.install / "Output" / "1_1"));
    ExpectReleased(t.window);
}

}  // namespace pfg::apptest

int RunPrepareClickTests(int argc, char** argv) {
    pfg::apptest::PrepareClickTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "prepare_click_test.moc"
