// Where the choosers open: the folder last chosen in, kept in the user-defaults file across
// launches, else home; a cancelled choice keeps nothing.
#include "widgets/OpenPanelFolder.h"

#include "core/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString key = QString::fromLatin1(OpenPanelFolder::key);

// A chooser as both of the application's are: the toolkit's own dialog. In folder mode, its
// Open confirms the folder it shows.
std::unique_ptr<QFileDialog> chooser()
{
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(QFileDialog::Directory);
    OpenPanelFolder::follow(*dialog);
    return dialog;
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

TEST(OpenPanelFolder, AConfirmedChoiceKeepsItsFolderForTheNextLaunchAndACancelKeepsNothing)
{
    UserDefaults::remove(key);
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString first = QDir(place.path()).filePath(u"first"_s);
    const QString second = QDir(place.path()).filePath(u"second"_s);
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));

    auto confirmed = chooser();
    confirmed->setDirectory(first);
    static_cast<QDialog&>(*confirmed).accept();
    // On disk, where the next launch reads it.
    EXPECT_EQ(QSettings(UserDefaults::filePath(), QSettings::IniFormat).value(key).toString().toStdString(),
              first.toStdString());
    EXPECT_EQ(chooser()->directory().absolutePath().toStdString(), first.toStdString());

    auto cancelled = chooser();
    cancelled->setDirectory(second);
    cancelled->reject();
    EXPECT_EQ(OpenPanelFolder::start().toStdString(), first.toStdString());
}
