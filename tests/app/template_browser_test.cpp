#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <fstream>

#include "app/main_window.h"
#include "app/path_text.h"
#include "app/template_browser.h"
#include "app_fixtures.h"
#include "app_suites.h"
#include "support/temp_dir.h"

namespace pfg::apptest {

namespace fs = std::filesystem;

class TemplateBrowserTest : public QObject {
    Q_OBJECT
private slots:
    void TypedPathOpensTheFolder_data();
    void TypedPathOpensTheFolder();
    void TypedPathThatIsNoFolderSaysSo_data();
    void TypedPathThatIsNoFolderSaysSo();
    void CtrlLPutsTheKeyboardIntoThePath();
    void TypingFindsAFolderByItsName();
    void ListsShareTheHeightOfASmallWindow();
};

namespace {

QString Canonical(const QString& folder) { return QFileInfo(folder).canonicalFilePath(); }

// A folder with an album below it holding one template.
struct Tree {
    Tree() {
        fs::create_directories(dir / "album" / "pages");
        std::ofstream(dir / "album" / "pages" / "p.psd") << "x";
        std::ofstream(dir / "plain.txt") << "x";
    }
    test::TempDir dir;
};

}  // namespace

void TemplateBrowserTest::TypedPathOpensTheFolder_data() {
    QTest::addColumn<bool>("trailingSeparatorAndBlanks");
    QTest::newRow("as shown") << false;
    QTest::newRow("pasted with a slash and blanks") << true;
}

// The folder typed is opened as if the user had walked to it: the list, the
// files and the path field follow.
void TemplateBrowserTest::TypedPathOpensTheFolder() {
    QFETCH(bool, trailingSeparatorAndBlanks);
    Tree tree;
    TemplateBrowser browser("Template Source");
    browser.SetFolder(FromPath(tree.dir.Path()));
    const QString target = FromPath(tree.dir / "album" / "pages");
    browser.Path()->setText(trailingSeparatorAndBlanks ? "  " + target + "/ " : target);
    QTest::keyClick(browser.Path(), Qt::Key_Return);

    QCOMPARE(Canonical(browser.Folder()), Canonical(target));
    QCOMPARE(browser.Files()->count(), 1);
    QCOMPARE(browser.Path()->text(), QDir::toNativeSeparators(browser.Folder()));
}

void TemplateBrowserTest::TypedPathThatIsNoFolderSaysSo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << "no such folder" << "it does not exist";
    QTest::newRow("a file") << "plain.txt" << "it is not a folder";
}

// A bad path names itself and the reason, and leaves the browser where it was
// with the text there to correct.
void TemplateBrowserTest::TypedPathThatIsNoFolderSaysSo() {
    QFETCH(QString, name);
    QFETCH(QString, why);
    Tree tree;
    TemplateBrowser browser("Template Source");
    browser.SetFolder(FromPath(tree.dir / "album"));
    const QString before = browser.Folder();
    const QString typed = FromPath(tree.dir.Path()) + "/" + name;
    browser.Path()->setText(typed);

    MessageWatch watch;
    QTest::keyClick(browser.Path(), Qt::Key_Return);

    QCOMPARE(watch.Texts(), QStringList{"Cannot open the folder '" + typed + "': " + why});
    QCOMPARE(watch.Icons(), QList<int>{QMessageBox::Critical});
    QCOMPARE(browser.Folder(), before);
    QCOMPARE(browser.Path()->text(), typed);
}

void TemplateBrowserTest::CtrlLPutsTheKeyboardIntoThePath() {
    TfrmMain window("/nonexistent/");
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.flbSrc->setFocus();
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.edtSrc));
    QCOMPARE(window.edtSrc->selectedText(), window.edtSrc->text());
}

// Typing the first letters of a folder selects it, and Enter opens it.
void TemplateBrowserTest::TypingFindsAFolderByItsName() {
    test::TempDir dir;
    for (const char* name : {"Alpha", "Photos", "Pictures"}) fs::create_directory(dir / name);
    TemplateBrowser browser("Template Source");
    browser.SetFolder(FromPath(dir.Path()));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    browser.Folders()->setFocus();
    QTest::keyClicks(browser.Folders(), "Pho");
    QVERIFY(browser.Folders()->currentItem());
    QCOMPARE(browser.Folders()->currentItem()->text(), QString("Photos"));
    QTest::keyClick(browser.Folders(), Qt::Key_Return);
    QCOMPARE(QFileInfo(browser.Folder()).fileName(), QString("Photos"));
}

// A short window keeps several rows of both lists; the folder list gives way
// before the file list drops to its minimum.
void TemplateBrowserTest::ListsShareTheHeightOfASmallWindow() {
    TfrmMain window("/nonexistent/");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(773, 330);
    QTRY_COMPARE(window.height(), 330);
    QTRY_VERIFY(window.flbSrc->height() >= 88);
    QVERIFY(window.dirSrc->height() >= 64);
    QVERIFY(window.flbSrc->geometry().bottom() < window.pnlSource->height());

    // The user may give the folders more room.
    QSplitter* lists = window.pnlSource->Lists();
    const int total = lists->sizes().value(0) + lists->sizes().value(1);
    lists->setSizes({total - 88, 88});
    QCOMPARE(lists->sizes().value(1), 88);
}

}  // namespace pfg::apptest

int RunTemplateBrowserTests(int argc, char** argv) {
    pfg::apptest::TemplateBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "template_browser_test.moc"
