// Where the choosers open: the folder that held the last choice, kept in the user-defaults file
// across launches, else home; a cancelled choice keeps nothing.
#include "widgets/OpenPanelFolder.h"

#include "core/UserDefaults.h"
#include "support/TestSupport.h"
#include "widgets/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString key = QString::fromLatin1(OpenPanelFolder::key);

// A chooser as both of the application's are.
std::unique_ptr<FileChooser> chooser()
{
    return std::make_unique<FileChooser>(FileChooser::Folders::Taken, nullptr);
}

} // namespace

TEST(OpenPanelFolder, OpensWhereTheLastChoiceWasMadeWhileThatIsAFolderElseAtHome)
{
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString folder = QDir(place.path()).filePath(u"letters"_s);
    const QString removed = QDir(place.path()).filePath(u"gone"_s);
    const QString file = QDir(place.path()).filePath(u"memo.txt"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(TestSupport::writeFile(file, u"x"_s));
    struct Row {
        const char* name;
        std::optional<QString> kept;
        QString opens;
    };
    const QList<Row> rows{
        {"nothing kept", std::nullopt, QDir::homePath()},
        {"a folder kept", folder, folder},
        {"a folder kept and since removed", removed, QDir::homePath()},
        {"a file kept in its place", file, QDir::homePath()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.kept)
            UserDefaults::setString(key, *row.kept);
        else
            UserDefaults::remove(key);
        EXPECT_EQ(OpenPanelFolder::start().toStdString(), row.opens.toStdString());
        EXPECT_EQ(chooser()->directory().absolutePath().toStdString(), row.opens.toStdString());
    }
}

TEST(OpenPanelFolder, AConfirmedChoiceKeepsTheFolderHoldingItForTheNextLaunchAndACancelKeepsNothing)
{
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QDir root(place.path());
    ASSERT_TRUE(root.mkpath(u"first/inner"_s) && root.mkpath(u"second"_s));
    ASSERT_TRUE(TestSupport::writeFile(root.filePath(u"first/memo.txt"_s), u"x"_s));
    struct Row {
        const char* name;
        QString shown;    // the folder the chooser shows
        QString selected; // the entry selected there
        QString kept;
    };
    const QList<Row> rows{
        {"a file", root.filePath(u"first"_s), u"memo.txt"_s, root.filePath(u"first"_s)},
        {"a folder, held by the one above it", root.filePath(u"first"_s), u"inner"_s, root.filePath(u"first"_s)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserDefaults::remove(key);
        auto confirmed = chooser();
        confirmed->setDirectory(row.shown);
        confirmed->selectFile(row.selected);
        confirmed->accept();
        EXPECT_EQ(confirmed->result(), QDialog::Accepted);
        // On disk, where the next launch reads it.
        EXPECT_EQ(QSettings(UserDefaults::filePath(), QSettings::IniFormat).value(key).toString().toStdString(),
                  row.kept.toStdString());
        EXPECT_EQ(chooser()->directory().absolutePath().toStdString(), row.kept.toStdString());
    }

    auto cancelled = chooser();
    cancelled->setDirectory(root.filePath(u"second"_s));
    cancelled->selectFile(u"memo.txt"_s);
    cancelled->reject();
    EXPECT_EQ(OpenPanelFolder::start().toStdString(), root.filePath(u"first"_s).toStdString());
}
