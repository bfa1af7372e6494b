// The application's file chooser as a person uses it: a path typed into its field and confirmed
// opens when it names a folder and is taken when it names files; a folder selected in the list is
// taken or opened as the chooser meets folders; a name that names nothing is refused; the folder
// holding what was chosen is kept for the next chooser; with nothing selected or named, Return
// and Open take nothing (not the folder shown) and the chooser stays, and Open is greyed while
// nothing is chosen.
#include "widgets/FileChooser.h"

#include "core/UserDefaults.h"
#include "support/TestSupport.h"
#include "widgets/OpenPanelFolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// home/letters/{a.txt, writing/{b.txt}} and home/other/c.txt, in a folder of the test's own.
class FileChooserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.isValid());
        root = QDir(place.path());
        ASSERT_TRUE(root.mkpath(u"letters/writing"_s) && root.mkpath(u"other"_s));
        for (const QString& file : {u"letters/a.txt"_s, u"letters/writing/b.txt"_s, u"other/c.txt"_s})
            ASSERT_TRUE(TestSupport::writeFile(root.filePath(file), u"x"_s));
        UserDefaults::remove(QString::fromLatin1(OpenPanelFolder::key));
    }

    QString at(const QString& name) const { return QDir::cleanPath(root.filePath(name)); }

    // The chooser shown in `folder`, once its entries are listed.
    static void show(FileChooser& chooser, const QString& folder)
    {
        chooser.setDirectory(folder);
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
        const auto* files = chooser.findChild<QFileSystemModel*>();
        ASSERT_TRUE(files);
        ASSERT_TRUE(waitUntil([&] { return files->rowCount(files->index(folder)) >= 2; }));
    }

    // Typed key by key into the field, then Return.
    static void typeAndReturn(FileChooser& chooser, const QString& text)
    {
        auto* field = chooser.findChild<QLineEdit*>(u"fileNameEdit"_s);
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
    }

    static QPushButton* openButton(FileChooser& chooser)
    {
        auto* buttons = chooser.findChild<QDialogButtonBox*>(u"buttonBox"_s);
        return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    }

    static QStringList paths(const QList<QUrl>& urls)
    {
        QStringList out;
        for (const QUrl& url : urls)
            out << url.toLocalFile();
        return out;
    }

    QTemporaryDir place;
    QDir root;
};

} // namespace

TEST_F(FileChooserTest, ATypedFolderOpensTypedFilesAreTakenAndAMissingNameIsRefused)
{
    struct Row {
        const char* name;
        QString typed;
        QString opens;       // the folder shown after, when it opens one
        QStringList taken;   // what was taken, when it closes
        QString kept;        // the folder kept for the next chooser, when it closes
    };
    const QList<Row> rows{
        {"a folder by its name", u"writing"_s, at(u"letters/writing"_s), {}, {}},
        {"a folder by its full path with a slash", at(u"letters/writing"_s) + u'/', at(u"letters/writing"_s), {}, {}},
        {"a folder elsewhere by its full path", at(u"other"_s), at(u"other"_s), {}, {}},
        {"the folder above", u".."_s, QDir::cleanPath(place.path()), {}, {}},
        {"a file by its name", u"a.txt"_s, {}, {at(u"letters/a.txt"_s)}, at(u"letters"_s)},
        {"a file elsewhere by its full path", at(u"other/c.txt"_s), {}, {at(u"other/c.txt"_s)}, at(u"other"_s)},
        {"a name that names nothing", u"nosuchfile.txt"_s, {}, {}, {}},
    };
    for (const FileChooser::Folders folders : {FileChooser::Folders::Taken, FileChooser::Folders::Opened}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (folders == FileChooser::Folders::Taken ? " (taken)" : " (opened)"));
            UserDefaults::remove(QString::fromLatin1(OpenPanelFolder::key));
            FileChooser chooser(folders, nullptr);
            show(chooser, at(u"letters"_s));
            QSignalSpy accepted(&chooser, &QDialog::accepted);
            typeAndReturn(chooser, row.typed);
            auto* refusal = chooser.findChild<QMessageBox*>(u"open-panel-not-found"_s);
            if (!row.taken.isEmpty()) {
                EXPECT_EQ(accepted.count(), 1);
                EXPECT_EQ(paths(chooser.chosen()), row.taken);
                EXPECT_EQ(OpenPanelFolder::start().toStdString(), row.kept.toStdString()) << "the wrong folder kept";
                continue;
            }
            EXPECT_EQ(accepted.count(), 0) << "the chooser closed on " << row.typed.toStdString();
            EXPECT_TRUE(chooser.isVisible());
            EXPECT_TRUE(chooser.chosen().isEmpty());
            if (row.opens.isEmpty()) {
                ASSERT_TRUE(refusal) << "nothing says why the name was not taken";
                EXPECT_TRUE(refusal->text().contains(u"nosuchfile.txt"_s)) << refusal->text().toStdString();
                refusal->accept();
            } else {
                EXPECT_EQ(refusal, nullptr);
                EXPECT_EQ(chooser.directory().absolutePath().toStdString(), row.opens.toStdString());
                EXPECT_TRUE(chooser.findChild<QLineEdit*>(u"fileNameEdit"_s)->text().isEmpty());
            }
            EXPECT_EQ(OpenPanelFolder::start().toStdString(), QDir::homePath().toStdString()) << "a folder kept";
        }
    }
}

TEST_F(FileChooserTest, WithNothingSelectedOrNamedReturnAndOpenTakeNothingAndTheChooserStays)
{
    // How the person confirms: Return in the empty field, or a click on Open.
    struct Way {
        const char* name;
        std::function<void(FileChooser&)> confirm;
    };
    const QList<Way> ways{
        {"Return in the empty field", [](FileChooser& chooser) {
             auto* field = chooser.findChild<QLineEdit*>(u"fileNameEdit"_s);
             field->setFocus();
             QTest::keyClick(field, Qt::Key_Return);
         }},
        {"a click on Open", [](FileChooser& chooser) {
             QPushButton* open = openButton(chooser);
             ASSERT_TRUE(open);
             QTest::mouseClick(open, Qt::LeftButton);
         }},
    };
    // What went before: a typed folder opened, or an entry picked and then let go with Ctrl.
    struct Before {
        const char* name;
        std::function<void(FileChooser&)> lead;
    };
    const QList<Before> befores{
        {"after a typed folder opened", [this](FileChooser& chooser) { typeAndReturn(chooser, at(u"other"_s) + u'/'); }},
        {"after an entry was picked and let go", [](FileChooser& chooser) {
             auto* tree = chooser.findChild<QTreeView*>(u"treeView"_s);
             ASSERT_TRUE(tree);
             const QModelIndex first = tree->model()->index(0, 0, tree->rootIndex());
             const QPoint at = tree->visualRect(first).center();
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
             if (auto* field = chooser.findChild<QLineEdit*>(u"fileNameEdit"_s))
                 field->clear();
         }},
    };
    for (const FileChooser::Folders folders : {FileChooser::Folders::Taken, FileChooser::Folders::Opened}) {
        for (const Before& before : befores) {
            for (const Way& way : ways) {
                SCOPED_TRACE(std::string(way.name) + " " + before.name
                             + (folders == FileChooser::Folders::Taken ? " (taken)" : " (opened)"));
                FileChooser chooser(folders, nullptr);
                show(chooser, at(u"letters"_s));
                QSignalSpy accepted(&chooser, &QDialog::accepted);
                before.lead(chooser);
                const QString shown = chooser.directory().absolutePath();
                EXPECT_FALSE(openButton(chooser)->isEnabled()) << "Open is on with nothing chosen";
                way.confirm(chooser);
                QApplication::processEvents();
                EXPECT_EQ(accepted.count(), 0) << "the chooser closed";
                EXPECT_TRUE(chooser.isVisible());
                EXPECT_EQ(paths(chooser.chosen()).join(u' ').toStdString(), "");
                EXPECT_EQ(chooser.directory().absolutePath().toStdString(), shown.toStdString());
                EXPECT_EQ(chooser.findChild<QMessageBox*>(u"open-panel-not-found"_s), nullptr);
            }
        }
    }
}

TEST_F(FileChooserTest, OpenIsOnExactlyWhileSomethingIsChosen)
{
    // Steps in the order a person takes them, each with whether Open is on after it.
    struct Step {
        const char* name;
        std::function<void(FileChooser&)> act;
        bool on;
    };
    const auto field = [](FileChooser& chooser) { return chooser.findChild<QLineEdit*>(u"fileNameEdit"_s); };
    const auto firstRow = [](FileChooser& chooser) {
        auto* tree = chooser.findChild<QTreeView*>(u"treeView"_s);
        return tree->visualRect(tree->model()->index(0, 0, tree->rootIndex())).center();
    };
    const auto tree = [](FileChooser& chooser) { return chooser.findChild<QTreeView*>(u"treeView"_s)->viewport(); };
    const QList<Step> steps{
        {"opened, nothing selected", [](FileChooser&) {}, false},
        {"a name typed", [&](FileChooser& chooser) {
             field(chooser)->setFocus();
             QTest::keyClicks(field(chooser), u"a.txt"_s);
         }, true},
        {"the typed name taken back", [&](FileChooser& chooser) {
             field(chooser)->selectAll();
             QTest::keyClick(field(chooser), Qt::Key_Backspace);
         }, false},
        {"a typed folder opened", [this](FileChooser& chooser) { typeAndReturn(chooser, at(u"letters/writing"_s) + u'/'); },
         false},
        {"an entry clicked", [&](FileChooser& chooser) {
             QTest::mouseClick(tree(chooser), Qt::LeftButton, {}, firstRow(chooser));
         }, true},
        {"the entry let go with Ctrl", [&](FileChooser& chooser) {
             QTest::mouseClick(tree(chooser), Qt::LeftButton, Qt::ControlModifier, firstRow(chooser));
         }, false},
    };
    for (const FileChooser::Folders folders : {FileChooser::Folders::Taken, FileChooser::Folders::Opened}) {
        FileChooser chooser(folders, nullptr);
        show(chooser, at(u"letters"_s));
        QPushButton* open = openButton(chooser);
        ASSERT_TRUE(open);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (folders == FileChooser::Folders::Taken ? " (taken)" : " (opened)"));
            step.act(chooser);
            QApplication::processEvents();
            EXPECT_EQ(open->isEnabled(), step.on);
        }
    }
}

TEST_F(FileChooserTest, AFolderSelectedInTheListIsTakenOrOpenedAsTheChooserMeetsFolders)
{
    for (const FileChooser::Folders folders : {FileChooser::Folders::Taken, FileChooser::Folders::Opened}) {
        const bool taken = folders == FileChooser::Folders::Taken;
        SCOPED_TRACE(taken ? "taken" : "opened");
        FileChooser chooser(folders, nullptr);
        show(chooser, at(u"letters"_s));
        QSignalSpy accepted(&chooser, &QDialog::accepted);
        // The field first names something typed, then the person turns to the list.
        typeAndReturn(chooser, u"nosuch"_s);
        if (auto* refusal = chooser.findChild<QMessageBox*>(u"open-panel-not-found"_s))
            refusal->accept();
        auto* tree = chooser.findChild<QTreeView*>(u"treeView"_s);
        ASSERT_TRUE(tree);
        const QModelIndex writing = tree->model()->index(0, 0, tree->rootIndex());
        ASSERT_EQ(writing.data().toString(), u"writing"_s);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(writing).center());
        static_cast<QDialog&>(chooser).accept();
        if (taken) {
            EXPECT_EQ(accepted.count(), 1);
            EXPECT_EQ(paths(chooser.chosen()), QStringList{at(u"letters/writing"_s)});
            EXPECT_EQ(OpenPanelFolder::start().toStdString(), at(u"letters"_s).toStdString())
                << "not the folder holding the one taken";
        } else {
            EXPECT_EQ(accepted.count(), 0);
            EXPECT_EQ(chooser.directory().absolutePath().toStdString(), at(u"letters/writing"_s).toStdString());
        }
    }
}
