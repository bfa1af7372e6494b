// The upload chooser used as a person uses it: it opens at home on a first use, and a name
// typed into its field and confirmed with Return is taken only when it names something there.
#include "onboarding/OpenPanel.h"

#include "core/UserDefaults.h"
#include "support/TestSupport.h"
#include "widgets/OpenPanelFolder.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString toolkit(const char* text)
{
    return QCoreApplication::translate("QFileDialog", text);
}

} // namespace

TEST(UploadChooser, OpensAtHomeTheFirstTimeNotInTheFolderTheProgramWasStartedIn)
{
    UserDefaults::remove(QString::fromLatin1(OpenPanelFolder::key));
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    OpenPanel panel(u"Text files (.txt), mail (.eml, .mbox)"_s);
    EXPECT_EQ(panel.directory().absolutePath().toStdString(), QDir::homePath().toStdString());
}

TEST(UploadChooser, ATypedNameIsTakenOnlyWhenItNamesAFileOrFolderThatIsThere)
{
    const QDir home = QDir::home();
    ASSERT_TRUE(TestSupport::writeFile(home.filePath(u"sent.mbox"_s), u"From a@example.com\n"_s));
    ASSERT_TRUE(home.mkpath(u"mail"_s));
    struct Row {
        const char* name;
        QString typed;
        QStringList chosen; // none: refused
    };
    const QList<Row> rows{
        {"a name that names nothing", u"nosuchfile.mbox"_s, {}},
        {"a file that is there", u"sent.mbox"_s, {home.filePath(u"sent.mbox"_s)}},
        {"a folder that is there", u"mail"_s, {home.filePath(u"mail"_s)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenPanel panel(u"Text files (.txt), mail (.eml, .mbox)"_s);
        panel.setDirectory(home.path());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy accepted(&panel, &QDialog::accepted);
        auto* field = panel.findChild<QLineEdit*>(u"fileNameEdit"_s);
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, row.typed);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        auto* refusal = panel.findChild<QMessageBox*>(u"open-panel-not-found"_s);
        if (row.chosen.isEmpty()) {
            EXPECT_EQ(accepted.count(), 0);
            EXPECT_TRUE(panel.isVisible()) << "the chooser went away";
            EXPECT_TRUE(panel.chosen().isEmpty());
            ASSERT_TRUE(refusal) << "nothing says why the name was not taken";
            EXPECT_TRUE(refusal->isVisible());
            const QString note = toolkit("%1\nFile not found.\nPlease verify the correct file name was given.");
            EXPECT_TRUE(refusal->text().contains(note.section(u'\n', 1, 1))) << refusal->text().toStdString();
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
