// The file chooser at its opening size in English and German, over a folder of documents, as the
// upload chooser (its filters) and the files chooser (its title above the folder box) set it up:
// the Size and Type columns whole, and the folder box whole beside the long German title.
// Pictures go to <build>/test-output/choosers/.
#include "widgets/ChooserLayout.h"

#include "core/ToolkitTranslation.h"
#include "support/TestSupport.h"
#include "widgets/FileChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString catalogueText(const QString& code, const QString& key)
{
    QFile file(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.") + code + u".json"_s);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object().value(key).toString()
                                          : QString();
}

// Every entry the model lists in `folder` has its type (the column the toolkit fills last).
bool described(const QFileSystemModel& files, const QString& folder)
{
    constexpr int typeColumn = 2;
    const QModelIndex parent = files.index(folder);
    for (int row = 0; row < files.rowCount(parent); ++row) {
        if (files.index(row, typeColumn, parent).data().toString().isEmpty())
            return false;
    }
    return true;
}

// Shown over `folder` at its opening size, once listed and fitted; a picture kept.
void showListed(QFileDialog& chooser, const QString& folder, const QString& picture)
{
    chooser.setDirectory(folder);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    const auto* files = chooser.findChild<QFileSystemModel*>();
    ASSERT_TRUE(files);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return files->rowCount(files->index(folder)) >= 3; }));
    // The model describes its entries (size, type) in batches after listing them; the columns are
    // fitted on the change that the last description brings.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return described(*files, folder); }))
        << "the entries of " << folder.toStdString() << " were never described";
    QApplication::processEvents();
    const QString out = QStringLiteral(KIVO_BINARY_DIR "/test-output/choosers");
    QDir().mkpath(out);
    chooser.grab().save(QDir(out).filePath(picture + u".png"_s));
}

// A folder a person keeps their documents in, its user name a long one: of a length the test owns,
// and long enough that the German title, were it not wrapped to its share, would squeeze the box
// too narrow for it.
const QString personsFolder = u"/home/friederike.mustermann/Dokumente/Korrespondenz 2024"_s;

} // namespace

TEST(ChooserLayout, TheColumnsAndTheFolderBoxAreWholeAtTheOpeningSizeInEnglishAndGerman)
{
    const QDir home = QDir::home();
    ASSERT_TRUE(home.mkpath(u"Dokumente/Archiv"_s));
    const QString folder = home.filePath(u"Dokumente"_s);
    for (const QString& name : {u"Quartalsbericht 2024.docx"_s, u"Notizen.txt"_s, u"Gliederung.md"_s,
                                u"Vortrag.pdf"_s, u"Gesendet.mbox"_s})
        ASSERT_TRUE(TestSupport::writeFile(QDir(folder).filePath(name), u"x"_s));
    const QLocale before;
    for (const QString& code : {u"en"_s, u"de"_s}) {
        SCOPED_TRACE(code.toStdString());
        const std::unique_ptr<QTranslator> toolkit =
            ToolkitTranslation::load(QStringLiteral(KIVO_BUNDLE_DIR "/resources"), code);
        // Without its translation the row would measure the English columns again.
        ASSERT_TRUE(toolkit) << "the bundle has no toolkit translation for " << code.toStdString()
                             << " (scripts/setup installs qt6-translations-l10n)";
        QApplication::installTranslator(toolkit.get());
        QLocale::setDefault(QLocale(code));
        if (code != u"en"_s) {
            ASSERT_NE(FileChooser::toolkitText("Look in:"), u"Look in:"_s) << "the chooser would speak English";
        }

        FileChooser upload(FileChooser::Folders::Taken, nullptr);
        upload.setNameFilters({u"Text files (.txt), mail (.eml, .mbox) (*.txt *.eml *.mbox)"_s, u"All Files (*)"_s});
        showListed(upload, folder, code + u"-upload-chooser"_s);
        EXPECT_EQ(ChooserLayout::cutColumns(upload).join(u'\n').toStdString(), "");

        const QString title = catalogueText(code, u"files_pick_title"_s);
        ASSERT_FALSE(title.isEmpty());
        FileChooser files(FileChooser::Folders::Opened, nullptr);
        files.setNameFilter(u"*.docx *.txt *.md *.pdf"_s);
        files.setMessage(title);
        showListed(files, folder, code + u"-files-chooser"_s);
        EXPECT_EQ(ChooserLayout::cutColumns(files).join(u'\n').toStdString(), "");
        // The box shows the sandbox's path, as long as the developer's TMPDIR makes it: the box is
        // measured against the person's folder put in its place.
        auto* box = files.findChild<QComboBox*>(u"lookInCombo"_s);
        ASSERT_TRUE(box);
        box->setItemText(box->currentIndex(), personsFolder);
        ASSERT_EQ(box->currentText().toStdString(), personsFolder.toStdString());
        EXPECT_EQ(ChooserLayout::squeezedFolderBox(files).join(u'\n').toStdString(), "");

        QApplication::removeTranslator(toolkit.get());
        QLocale::setDefault(before);
    }
}
