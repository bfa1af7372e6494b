// The upload chooser used as a person uses it: it opens at home on a first use; a name typed into
// its field and confirmed with Return is taken only when it names a file there, and a folder's
// name opens that folder; files and folders clicked in its list are taken by a click on Open.
#include "onboarding/OpenPanel.h"

#include "core/UserDefaults.h"
#include "support/TestSupport.h"
#include "widgets/OpenPanelFolder.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QTreeView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Looks the text up in the QFileDialog context, so an expected message follows the language of the
// installed translator; with no translator the source text comes back unchanged.
QString toolkit(const char* text)
{
    return QCoreApplication::translate("QFileDialog", text);
}

} // namespace

TEST(UploadChooser, OpensAtHomeTheFirstTimeNotInTheFolderTheProgramWasStartedIn)
{
    // Removing the remembered folder puts the chooser back to a first use, whatever an earlier run
    // has stored under the key.
    UserDefaults::remove(QString::fromLatin1(OpenPanelFolder::key));
    // If the tests were started from the home folder, the two candidates would be the same and the
    // last check could not tell them apart.
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    OpenPanel panel(u"Text files (.txt), mail (.eml, .mbox)"_s);
    EXPECT_EQ(panel.directory().absolutePath().toStdString(), QDir::homePath().toStdString());
}

TEST(UploadChooser, ATypedNameIsTakenWhenItNamesAFileThatIsThereAndATypedFolderOpens)
{
    const QDir home = QDir::home();
    ASSERT_TRUE(TestSupport::writeFile(home.filePath(u"sent.mbox"_s), u"From a@example.com\n"_s));
    ASSERT_TRUE(home.mkpath(u"mail"_s));
    struct Row {
        const char* name;
        QString typed;
        QStringList chosen; // none: refused, or opened when `opens` is given
        QString opens = {};
    };
    const QList<Row> rows{
        {"a name that names nothing", u"nosuchfile.mbox"_s, {}},
        {"a file that is there", u"sent.mbox"_s, {home.filePath(u"sent.mbox"_s)}},
        {"a folder that is there opens", u"mail"_s, {}, home.filePath(u"mail"_s)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenPanel panel(u"Text files (.txt), mail (.eml, .mbox)"_s);
        // The rows type bare names, which are meant relative to the folder shown, so the panel has
        // to stand in home, where sent.mbox and mail were made.
        panel.setDirectory(home.path());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // The spy must exist before Return is pressed, because it counts only signals sent after
        // it was made.
        QSignalSpy accepted(&panel, &QDialog::accepted);
        auto* field = panel.findChild<QLineEdit*>(u"fileNameEdit"_s);
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, row.typed);
        QTest::keyClick(field, Qt::Key_Return);
        // Lets work queued by the key press run, so that the message box, the new folder or the
        // acceptance is there to be looked at.
        QApplication::processEvents();
        auto* refusal = panel.findChild<QMessageBox*>(u"open-panel-not-found"_s);
        // This case is tested first because a folder row has an empty `chosen` too; with the order
        // turned round, "mail" would be checked as a refusal.
        if (!row.opens.isEmpty()) {
            EXPECT_EQ(accepted.count(), 0);
            EXPECT_EQ(refusal, nullptr);
            EXPECT_EQ(panel.directory().absolutePath().toStdString(), row.opens.toStdString());
        } else if (row.chosen.isEmpty()) {
            EXPECT_EQ(accepted.count(), 0);
            EXPECT_TRUE(panel.isVisible()) << "the chooser went away";
            EXPECT_TRUE(panel.chosen().isEmpty());
            ASSERT_TRUE(refusal) << "nothing says why the name was not taken";
            EXPECT_TRUE(refusal->isVisible());
            // The toolkit's message has three lines and the typed name goes into the first.
            // Section 1 to 1 picks the second line, "File not found." in English, so the check
            // needs neither the name nor the rest of the wording.
            const QString note = toolkit("%1\nFile not found.\nPlease verify the correct file name was given.");
            EXPECT_TRUE(refusal->text().contains(note.section(u'\n', 1, 1))) << refusal->text().toStdString();
            // Closes the message box before the panel that owns it goes out of scope at the end of
            // the row.
            refusal->accept();
        } else {
            EXPECT_EQ(accepted.count(), 1);
            EXPECT_EQ(refusal, nullptr);
            QStringList chosen;
            for (const QUrl& url : panel.chosen())
                chosen << url.toLocalFile();
            EXPECT_EQ(chosen.join(u'|').toStdString(), row.chosen.join(u'|').toStdString());
        }
    }
}

TEST(UploadChooser, OpenIsOnForFilesFoldersOrBothClickedInTheListAndAClickOnItTakesThem)
{
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QDir dir(place.path());
    ASSERT_TRUE(dir.mkpath(u"writing"_s));
    for (const QString& name : {u"a.txt"_s, u"b.txt"_s})
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(name), u"x"_s));
    struct Row {
        const char* name;
        QStringList clicked; // the first plainly, the rest with Ctrl held
    };
    const QList<Row> rows{
        {"one file", {u"a.txt"_s}},
        {"a folder", {u"writing"_s}},
        {"two files and a folder", {u"a.txt"_s, u"b.txt"_s, u"writing"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenPanel panel(u"Text files (.txt), mail (.eml, .mbox)"_s);
        panel.setDirectory(dir.path());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        auto* tree = panel.findChild<QTreeView*>(u"treeView"_s);
        auto* box = panel.findChild<QDialogButtonBox*>();
        ASSERT_TRUE(tree && box);
        QPushButton* open = box->button(QDialogButtonBox::Open);
        ASSERT_TRUE(open);
        // Searches the direct children of the folder shown by their displayed name and gives an
        // invalid index when there is none, which lets the same lookup serve the wait below and
        // the clicks.
        const auto rowOf = [&](const QString& name) {
            for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r) {
                const QModelIndex index = tree->model()->index(r, 0, tree->rootIndex());
                if (index.data().toString() == name)
                    return index;
            }
            return QModelIndex();
        };
        // The file system model reads a folder in the background, so the rows may come after the
        // window does.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return rowOf(u"b.txt"_s).isValid(); }));
        QStringList expected;
        for (const QString& name : row.clicked) {
            // `expected` grows by one with each click, so it is empty just for the first. In the
            // third row a.txt gets a plain click, which starts a new selection, and b.txt and
            // writing get Ctrl clicks, which add to it.
            const Qt::KeyboardModifiers keys = expected.isEmpty() ? Qt::NoModifier : Qt::ControlModifier;
            // visualRect() gives viewport coordinates, so the click goes to the viewport and not
            // to the tree. The index is looked up afresh for each click, since the model may
            // change in between.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, keys, tree->visualRect(rowOf(name)).center());
            expected << dir.filePath(name);
        }
        EXPECT_TRUE(open->isEnabled()) << "Open is off";
        // Made after the list clicks, so an acceptance counted here comes from the click on Open
        // and not from choosing a row.
        QSignalSpy accepted(&panel, &QDialog::accepted);
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_EQ(accepted.count(), 1) << "a click on Open took nothing";
        QStringList chosen;
        for (const QUrl& url : panel.chosen())
            chosen << url.toLocalFile();
        // Joined text is compared, so order counts: the third row must give a.txt, b.txt and
        // writing in that order, and a mismatch prints both lists whole.
        EXPECT_EQ(chosen.join(u'|').toStdString(), expected.join(u'|').toStdString());
    }
}
