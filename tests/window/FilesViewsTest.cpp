// The views of file rewriting, offscreen: the confirmation sheet's two forms, the result list's
// rows and buttons, the files button, and drops on the draft editor.
#include "window/DraftPane.h"
#include "window/ElidedName.h"
#include "window/FileDropCatcher.h"
#include "window/FilesButton.h"
#include "window/FilesConfirmSheet.h"
#include "window/FilesOpenPanel.h"
#include "window/FilesResultView.h"
#include "window/WindowFixture.h"

#include "core/UserDefaults.h"
#include "files/FilesFlow.h"
#include "widgets/ButtonPadding.h"
#include "widgets/OpenPanelFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

namespace {

using namespace WindowTesting;
using TestSupport::waitUntil;

QJsonObject filesOffered()
{
    return {{u"files"_s, QJsonObject{{u"enabled"_s, true}}}};
}

FilesPlan::File planRow(const QString& path, qint64 chars, qint64 presses)
{
    FilesPlan::File row;
    row.path = path;
    row.name = path.mid(path.lastIndexOf(u'/') + 1);
    row.ext = row.name.mid(row.name.lastIndexOf(u'.'));
    row.chars = chars;
    row.presses = presses;
    return row;
}

FilesJob::File jobRow(const QString& path, const QString& state)
{
    FilesJob::File row;
    row.path = path;
    row.name = path.mid(path.lastIndexOf(u'/') + 1);
    row.state = state;
    return row;
}

template <typename T>
QList<T*> visibleChildren(QWidget* parent, const QString& name)
{
    QList<T*> out;
    for (T* w : parent->findChildren<T*>(name)) {
        if (w->isVisibleTo(parent))
            out.append(w);
    }
    return out;
}

class FilesViews : public ModelWithStub
{
protected:
    void SetUp() override
    {
        ModelWithStub::SetUp();
        engine.setStatus(filesOffered());
        readStatus();
    }

    void TearDown() override
    {
        model->files().showJobForSelftest(std::nullopt);
        model->files().setPlan(std::nullopt);
        ModelWithStub::TearDown();
    }

    FilesFlow& flow() { return model->files(); }
};

TEST_F(FilesViews, ConfirmSheetAsksWithFiguresNotesAndStart)
{
    FilesPlan plan;
    plan.files = {planRow(u"/x/report.docx"_s, 1234, 3), planRow(u"/x/notes.txt"_s, 40, 0),
                  planRow(u"/x/scan.pdf"_s, 0, 0)};
    plan.files[1].unchanged = true;
    plan.files[2].error = u"input_not_writing_lang"_s;
    plan.totalChars = 1274;
    plan.totalPresses = 3;
    flow().setPlan(plan);
    FilesConfirmSheet sheet(*model, plan);
    sheet.show();
    const QLabel* body = sheet.findChild<QLabel*>(u"files-confirm-body"_s);
    ASSERT_TRUE(body);
    // One document needs a press; the English catalogue counts words for "en".
    EXPECT_TRUE(body->text().startsWith(u"1 file with 1,274 words"_s)) << body->text().toStdString();
    const QList<QLabel*> figures = visibleChildren<QLabel>(&sheet, u"files-confirm-row-figures"_s);
    ASSERT_EQ(figures.size(), 1);
    EXPECT_TRUE(figures[0]->text().startsWith(u"1,234 words"_s));
    QStringList notes;
    for (const QLabel* note : visibleChildren<QLabel>(&sheet, u"files-confirm-note"_s))
        notes << note->text();
    const Strings& copy = model->strings();
    EXPECT_TRUE(notes.contains(copy.t(u"files_state_unchanged"_s)));
    EXPECT_TRUE(notes.contains(copy.t(u"files_error_not_writing_lang"_s)));
    EXPECT_TRUE(sheet.findChild<QLabel*>(u"files-confirm-note-save"_s));
    EXPECT_FALSE(sheet.findChild<QLabel*>(u"files-confirm-note-pdf"_s)) << "the PDF has a reason: it does not go";
    QPushButton* start = sheet.findChild<QPushButton*>(u"files-confirm-start"_s);
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isDefault());
    EXPECT_TRUE(sheet.findChild<QPushButton*>(u"files-confirm-cancel"_s));
    EXPECT_FALSE(sheet.findChild<QPushButton*>(u"files-confirm-ok"_s));
    EXPECT_EQ(sheet.width(), FilesConfirmSheet::sheetWidth);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet.findChild<QScrollArea*>(u"files-confirm-list"_s)->verticalScrollBar()->isVisible())
        << "three entries fit";
    picture(sheet, u"files-confirm-start"_s);

    // Cancel: the plan goes and nothing is sent.
    sheet.findChild<QPushButton*>(u"files-confirm-cancel"_s)->click();
    EXPECT_FALSE(flow().plan());
    EXPECT_TRUE(requests(u"/api/files/start"_s).isEmpty());
}

TEST_F(FilesViews, ConfirmSheetOfARefusalHasOnlyOK)
{
    FilesPlan plan;
    plan.refusal = u"files_error_too_many"_s;
    flow().setPlan(plan);
    FilesConfirmSheet sheet(*model, plan);
    sheet.show();
    const QLabel* refusal = sheet.findChild<QLabel*>(u"files-confirm-refusal"_s);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text(), model->strings().t(u"files_error_too_many"_s));
    EXPECT_FALSE(sheet.findChild<QScrollArea*>(u"files-confirm-list"_s));
    EXPECT_FALSE(sheet.findChild<QPushButton*>(u"files-confirm-start"_s));
    QPushButton* ok = sheet.findChild<QPushButton*>(u"files-confirm-ok"_s);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), model->strings().t(u"files_confirm_none_ok"_s));
    picture(sheet, u"files-confirm-refused"_s);
    // Escape closes it like OK.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(flow().plan());
}

TEST_F(FilesViews, ConfirmSheetListScrollsWithinItsLimit)
{
    FilesPlan two;
    two.files = {planRow(u"/x/a.txt"_s, 10, 1), planRow(u"/x/b.txt"_s, 10, 1)};
    FilesPlan forty;
    for (int i = 0; i < 40; ++i)
        forty.files.push_back(planRow(u"/x/doc-"_s + QString::number(i) + u".txt"_s, 10, 1));
    FilesConfirmSheet small(*model, two);
    FilesConfirmSheet large(*model, forty);
    const int smallHeight = small.findChild<QScrollArea*>(u"files-confirm-list"_s)->height();
    EXPECT_GT(smallHeight, 20);
    EXPECT_LT(smallHeight, FilesConfirmSheet::listMaxHeight);
    EXPECT_EQ(large.findChild<QScrollArea*>(u"files-confirm-list"_s)->height(), FilesConfirmSheet::listMaxHeight);
}

TEST_F(FilesViews, TheHostShowsTheSheetAndStartPutsItAway)
{
    QMainWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    FilesConfirmSheet::attach(*model, content);
    window.show();
    FilesPlan plan;
    plan.files = {planRow(u"/x/a.txt"_s, 10, 1)};
    flow().setPlan(plan);
    const auto shown = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<FilesConfirmSheet*>(w); sheet && sheet->isVisible())
                return sheet;
        }
        return static_cast<FilesConfirmSheet*>(nullptr);
    };
    ASSERT_TRUE(shown());
    shown()->findChild<QPushButton*>(u"files-confirm-start"_s)->click();
    EXPECT_FALSE(flow().plan());
    EXPECT_TRUE(flow().startPending());
    EXPECT_TRUE(waitUntil([&] { return !shown(); }));
    EXPECT_TRUE(waitUntil([&] { return requests(u"/api/files/start"_s).size() == 1; }));
}

// The sheet as the app opens it over the window, with enough rows that the list scrolls: every
// row fits beside the scroll bar, a long name gives way, a name with room shows whole and the
// figures stay whole.
TEST_F(FilesViews, ShownSheetRowsFitBesideTheScrollBar)
{
    QMainWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    window.resize(800, 600);
    FilesConfirmSheet::attach(*model, content);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString longName = u"quarterly-report-for-the-board-with-every-appendix-and-all-the-tables-final-version.docx"_s;
    FilesPlan plan;
    plan.files = {planRow(u"/x/"_s + longName, 987654, 123)};
    for (int i = 0; i < 12; ++i)
        plan.files.push_back(planRow(u"/x/chapter-"_s + QString::number(i) + u"-the-introduction.docx"_s, 123456, 12));
    plan.totalChars = 987654 + 12 * 123456;
    plan.totalPresses = 123 + 12 * 12;
    flow().setPlan(plan);
    FilesConfirmSheet* sheet = window.findChild<FilesConfirmSheet*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QCoreApplication::processEvents();
    auto* list = sheet->findChild<QScrollArea*>(u"files-confirm-list"_s);
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->verticalScrollBar()->isVisible()) << "thirteen entries scroll";
    picture(*sheet, u"files-confirm-shown-scrolling"_s);

    // Rows below the fold are out of view by design; across, each lies inside the viewport.
    QWidget* viewport = list->viewport();
    const QList<QLabel*> figures = sheet->findChildren<QLabel*>(u"files-confirm-row-figures"_s);
    ASSERT_EQ(figures.size(), int(plan.files.size()));
    for (const QLabel* label : figures) {
        const QRect inViewport(label->mapTo(viewport, QPoint(0, 0)), label->size());
        EXPECT_GE(inViewport.left(), viewport->rect().left()) << label->text().toStdString();
        EXPECT_LE(inViewport.right(), viewport->rect().right()) << label->text().toStdString();
        EXPECT_GE(label->width(), label->sizeHint().width()) << "figures are never cut";
    }
    for (const ElidedName* name : sheet->findChildren<ElidedName*>(u"files-confirm-row-name"_s)) {
        const QLabel* beside = name->parentWidget()->findChild<QLabel*>(u"files-confirm-row-figures"_s);
        ASSERT_TRUE(beside);
        EXPECT_LT(name->mapTo(viewport, QPoint(name->width(), 0)).x(), beside->mapTo(viewport, QPoint(0, 0)).x());
        if (name->name() == longName)
            EXPECT_TRUE(name->text().contains(u'\u2026')) << name->text().toStdString();
        else
            EXPECT_EQ(name->text().toStdString(), name->name().toStdString()) << "a name with room shows whole";
    }
}

TEST_F(FilesViews, ResultListWhileRunningAndAfterTheEnd)
{
    FilesJob::File running = jobRow(u"/x/b.docx"_s, u"running"_s);
    running.piece = 1;
    running.pieces = 3;
    FilesJob::File saved = jobRow(u"/x/a.docx"_s, u"saved"_s);
    saved.outPath = u"/x/a_rewritten.docx"_s;
    flow().showJobForSelftest(FilesJob(u"running"_s, std::nullopt, {saved, running, jobRow(u"/x/c.md"_s, u"waiting"_s)}, false));
    FilesResultView view(*model, {});
    QStringList revealed;
    view.reveal = [&](const QString& path) { revealed << path; };
    view.resize(460, 400);
    view.show(*flow().job());
    view.QWidget::show();
    EXPECT_EQ(visibleChildren<QProgressBar>(&view, u"files-row-spinner"_s).size(), 1);
    EXPECT_TRUE(visibleChildren<QPushButton>(&view, u"files-reveal"_s).isEmpty());
    QPushButton* stop = view.findChild<QPushButton*>(u"files-stop"_s);
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->isVisibleTo(&view));
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(view.findChild<QPushButton*>(u"files-close"_s)->isVisibleTo(&view));
    EXPECT_FALSE(view.findChild<QLabel*>(u"files-summary"_s)->isVisibleTo(&view));
    picture(view, u"files-list-running"_s);

    // Stop pressed: the button stays but is disabled while the flow is stopping.
    stop->click();
    view.refresh();
    EXPECT_TRUE(flow().stopping());
    EXPECT_FALSE(stop->isEnabled());

    FilesJob::File other = jobRow(u"/x/b.docx"_s, u"saved"_s);
    other.outPath = u"/x/b_rewritten.docx"_s;
    FilesJob::File failed = jobRow(u"/x/c.md"_s, u"failed"_s);
    failed.error = u"files_error_save_failed"_s;
    flow().showJobForSelftest(FilesJob(u"done"_s, std::nullopt, {saved, other, failed}, false));
    view.show(*flow().job());
    // Rows added to a list on screen show from the event loop.
    QCoreApplication::processEvents();
    const QList<QPushButton*> reveals = visibleChildren<QPushButton>(&view, u"files-reveal"_s);
    ASSERT_EQ(reveals.size(), 2);
    reveals[0]->click();
    EXPECT_EQ(revealed, QStringList{u"/x/a_rewritten.docx"_s});
    const QList<QLabel*> reasons = visibleChildren<QLabel>(&view, u"files-row-reason"_s);
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_EQ(reasons[0]->text(), model->strings().t(u"files_error_save_failed"_s));
    const QLabel* summary = view.findChild<QLabel*>(u"files-summary"_s);
    EXPECT_TRUE(summary->isVisibleTo(&view));
    EXPECT_EQ(summary->text(), model->strings().fill(u"files_done_summary"_s, {{u"total"_s, u"3"_s}, {u"saved"_s, u"2"_s}}));
    picture(view, u"files-list-done"_s);
    QPushButton* close = view.findChild<QPushButton*>(u"files-close"_s);
    ASSERT_TRUE(close->isVisibleTo(&view));
    close->click();
    EXPECT_FALSE(flow().job());
}

TEST_F(FilesViews, ARunningRowInOnePieceReadsAsAState)
{
    FilesJob::File running = jobRow(u"/x/a.docx"_s, u"running"_s);
    running.pieces = 1;
    running.parts = 1;
    flow().showJobForSelftest(FilesJob(u"running"_s, std::nullopt, {running}, false));
    FilesResultView view(*model, {});
    view.resize(460, 400);
    view.show(*flow().job());
    view.QWidget::show();
    const QLabel* state = view.findChild<QLabel*>(u"files-row-state"_s);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->text(), model->strings().t(u"rewriting"_s));
    EXPECT_NE(state->text(), model->strings().t(u"status_busy"_s));
    picture(view, u"files-list-running-one-piece"_s);
}

TEST_F(FilesViews, ASavedRowSaysWhatTheEngineKeptAndTheEncodingItWroteIn)
{
    // The job as the engine answers it: a .docx with paragraphs left as they were, a .txt that
    // its own encoding could not hold, a plain save, and a failure that carries stray figures.
    const std::optional<FilesJob> job = FilesJob::fromJson(QJsonObject{
        {u"state"_s, u"done"_s},
        {u"files"_s,
         QJsonArray{
             QJsonObject{{u"path"_s, u"/x/report.docx"_s}, {u"state"_s, u"saved"_s},
                         {u"out_path"_s, u"/x/report_rewritten.docx"_s}, {u"kept_paragraphs"_s, 2}},
             QJsonObject{{u"path"_s, u"/x/notes.txt"_s}, {u"state"_s, u"partial"_s},
                         {u"out_path"_s, u"/x/notes_partial.txt"_s}, {u"out_encoding"_s, u"utf-8"_s}},
             QJsonObject{{u"path"_s, u"/x/plain.md"_s}, {u"state"_s, u"saved"_s}, {u"out_path"_s, u"/x/plain_r.md"_s}},
             QJsonObject{{u"path"_s, u"/x/broken.docx"_s}, {u"state"_s, u"failed"_s},
                         {u"error"_s, u"files_error_save_failed"_s}, {u"kept_paragraphs"_s, 1},
                         {u"out_encoding"_s, u"utf-8"_s}},
         }},
    });
    ASSERT_TRUE(job.has_value());
    flow().showJobForSelftest(*job);
    FilesResultView view(*model, {});
    view.resize(460, 400);
    view.show(*flow().job());
    view.QWidget::show();
    QCoreApplication::processEvents();
    const Strings& strings = model->strings();
    struct Row {
        const char* path;
        QStringList notes;
    };
    const QList<Row> rows{
        {"/x/report.docx", {strings.fill(u"files_kept_paragraphs"_s, {{u"paragraphs"_s, u"2"_s}})}},
        {"/x/notes.txt", {strings.fill(u"files_out_encoding"_s, {{u"encoding"_s, u"UTF-8"_s}})}},
        {"/x/plain.md", {}},
        {"/x/broken.docx", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        QWidget* entry = nullptr;
        for (QWidget* candidate : view.findChildren<QWidget*>(u"files-row"_s)) {
            if (candidate->property("path").toString() == QString::fromLatin1(row.path))
                entry = candidate;
        }
        ASSERT_TRUE(entry);
        QStringList notes;
        for (const QString& name : {u"files-row-kept-paragraphs"_s, u"files-row-out-encoding"_s}) {
            for (const QLabel* note : visibleChildren<QLabel>(entry, name))
                notes << note->text();
        }
        EXPECT_EQ(notes, row.notes);
    }
    EXPECT_FALSE(strings.t(u"files_out_encoding"_s).startsWith(u"\u3014copy:"_s));
    picture(view, u"files-list-kept-and-encoding"_s);
}

TEST_F(FilesViews, TheDocumentChooserNamesTheDocumentsItOffers)
{
    QTemporaryDir dir;
    for (const QString& name : {u"a.docx"_s, u"B.PDF"_s, u"notes.py"_s, u"README"_s})
        ASSERT_TRUE(TestSupport::writeFile(QDir(dir.path()).filePath(name), u"x"_s));
    QMainWindow window;
    window.resize(900, 700);
    window.show();
    QObject* shown = FilesOpenPanel::shower(&window)(FilesPickFilter({u".docx"_s, u".txt"_s, u".md"_s, u".pdf"_s}),
                                                     u"Choose documents"_s, [](bool, QList<QUrl>) {});
    auto* panel = qobject_cast<QFileDialog*>(shown);
    ASSERT_TRUE(panel);
    panel->setDirectory(dir.path());
    // The filter line says what the list holds: the documents offered, not "All Files".
    EXPECT_EQ(panel->nameFilters(), QStringList{u"*.docx *.txt *.md *.pdf"_s});
    auto* types = panel->findChild<QComboBox*>(u"fileTypeCombo"_s);
    ASSERT_TRUE(types);
    EXPECT_EQ(types->currentText(), u"*.docx *.txt *.md *.pdf"_s);
    auto* list = panel->findChild<QListView*>(u"listView"_s);
    ASSERT_TRUE(list);
    QStringList listed;
    ASSERT_TRUE(waitUntil([&] {
        listed.clear();
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
        return listed.size() >= 2;
    }));
    listed.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, (QStringList{u"a.docx"_s, u"B.PDF"_s}));
    picture(*panel, u"files-chooser"_s);
    panel->reject();
}

TEST_F(FilesViews, TheDocumentChooserOpensAtHomeThenWhereTheLastDocumentsWereChosen)
{
    UserDefaults::remove(QString::fromLatin1(OpenPanelFolder::key));
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    QTemporaryDir dir;
    const QString letters = QDir(dir.path()).filePath(u"letters"_s);
    ASSERT_TRUE(QDir().mkpath(letters));
    ASSERT_TRUE(TestSupport::writeFile(QDir(letters).filePath(u"a.docx"_s), u"x"_s));
    QMainWindow window;
    window.resize(900, 700);
    window.show();
    const FilesPickFilter filter({u".docx"_s, u".txt"_s, u".md"_s, u".pdf"_s});
    QList<QUrl> picked;
    const auto show = [&] {
        return qobject_cast<QFileDialog*>(FilesOpenPanel::shower(&window)(filter, u"Choose documents"_s,
                                                                         [&](bool ok, QList<QUrl> urls) {
                                                                             if (ok)
                                                                                 picked = urls;
                                                                         }));
    };
    QFileDialog* first = show();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->directory().absolutePath().toStdString(), QDir::homePath().toStdString())
        << "not at home the first time";
    first->setDirectory(letters);
    first->selectFile(u"a.docx"_s);
    static_cast<QDialog*>(first)->accept();
    ASSERT_EQ(picked, QList<QUrl>{QUrl::fromLocalFile(QDir(letters).filePath(u"a.docx"_s))});
    QFileDialog* next = show();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->directory().absolutePath().toStdString(), letters.toStdString());
    next->reject();
}

TEST_F(FilesViews, TheDocumentChooserOpensATypedFolderAndKeepsTheFolderOfADocumentTypedByItsPath)
{
    UserDefaults::remove(QString::fromLatin1(OpenPanelFolder::key));
    QTemporaryDir dir;
    const QString letters = QDir(dir.path()).filePath(u"letters"_s);
    const QString other = QDir(dir.path()).filePath(u"other"_s);
    ASSERT_TRUE(QDir().mkpath(letters) && QDir().mkpath(other));
    ASSERT_TRUE(TestSupport::writeFile(QDir(other).filePath(u"b.docx"_s), u"x"_s));
    QMainWindow window;
    window.resize(900, 700);
    window.show();
    const FilesPickFilter filter({u".docx"_s, u".txt"_s, u".md"_s, u".pdf"_s});
    std::optional<QList<QUrl>> picked;
    const auto show = [&] {
        return qobject_cast<QFileDialog*>(FilesOpenPanel::shower(&window)(filter, u"Choose documents"_s,
                                                                         [&](bool ok, QList<QUrl> urls) {
                                                                             if (ok)
                                                                                 picked = urls;
                                                                         }));
    };
    const auto typeAndReturn = [](QFileDialog* panel, const QString& text) {
        auto* field = panel->findChild<QLineEdit*>(u"fileNameEdit"_s);
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
    };
    QFileDialog* panel = show();
    ASSERT_TRUE(panel);
    // The person types into the panel they are looking at: it has the keyboard.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    // A folder's path with its slash goes into the folder; nothing is picked.
    typeAndReturn(panel, letters + u'/');
    EXPECT_FALSE(picked.has_value()) << "the typed folder was picked";
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->directory().absolutePath().toStdString(), letters.toStdString());
    // A document elsewhere, by its full path: picked, and its folder is where the next opens.
    typeAndReturn(panel, QDir(other).filePath(u"b.docx"_s));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, QList<QUrl>{QUrl::fromLocalFile(QDir(other).filePath(u"b.docx"_s))});
    QFileDialog* next = show();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->directory().absolutePath().toStdString(), other.toStdString());
    next->reject();
}

TEST_F(FilesViews, ResultListOfAFailedJobSaysItsReasonOnceWithTheExit)
{
    FilesJob::File failed = jobRow(u"/x/a.docx"_s, u"failed"_s);
    failed.error = u"files_error_failed"_s;
    flow().showJobForSelftest(FilesJob(u"error"_s, u"files_error_failed"_s, {failed}, false));
    QStringList exits;
    FilesResultView view(*model, [&](const QString& key) {
        exits << key;
        auto* w = new QLabel(u"exit"_s);
        w->setObjectName(u"test-exit"_s);
        return w;
    });
    view.show(*flow().job());
    EXPECT_EQ(view.findChild<QLabel*>(u"files-job-reason"_s)->text(), model->strings().t(u"files_error_failed"_s));
    EXPECT_TRUE(visibleChildren<QLabel>(&view, u"files-row-reason"_s).isEmpty());
    EXPECT_EQ(view.findChild<QLabel*>(u"files-row-state"_s)->text(), model->strings().t(u"files_state_not_written"_s));
    EXPECT_EQ(exits, QStringList{u"files_error_failed"_s});
    EXPECT_TRUE(view.findChild<QLabel*>(u"test-exit"_s));
}

TEST_F(FilesViews, FilesButtonForms)
{
    FilesButton button(*model);
    QPushButton* pick = button.findChild<QPushButton*>(u"files-button"_s);
    ASSERT_TRUE(pick);
    EXPECT_TRUE(button.isVisibleTo(nullptr) || !button.isHidden());
    EXPECT_TRUE(pick->isEnabled());
    EXPECT_EQ(pick->text(), model->strings().t(u"files_button"_s));
    flow().setPlanPending(true);
    button.refresh();
    EXPECT_TRUE(pick->isHidden());
    EXPECT_FALSE(button.findChild<QPushButton*>(u"files-plan-cancel"_s)->isHidden());
    EXPECT_FALSE(button.findChild<QProgressBar*>(u"files-planning"_s)->isHidden());
    flow().setPlanPending(false);
    model->setWorking(true);
    button.refresh();
    EXPECT_FALSE(pick->isHidden());
    EXPECT_FALSE(pick->isEnabled());
    model->setWorking(false);
    // Key points: the button is absent.
    model->setSelftestInputForm(u"keypoints"_s);
    button.refresh();
    EXPECT_TRUE(button.isHidden());
    model->setSelftestInputForm(std::nullopt);
}

// The draft pane's buttons with the application's padding, in German, the longest labels: side by
// side at the right end of the count's line while the pane holds them, else one above the
// other, never squeezed into their frames.
TEST_F(FilesViews, TheDraftPanesButtonsKeepTheirPaddingAtEveryWidthOfThePane)
{
    // The application's style for this test only, as the application installs it.
    struct Style
    {
        const QString before = QApplication::style()->name();
        Style() { ButtonPadding::install(); }
        ~Style() { QApplication::setStyle(QStyleFactory::create(before)); }
    } style;
    const QString german = QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.de.json");
    A::setStrings(*model, Strings(german, german, u"de"_s, Strings::required()));
    {
        DraftPane pane(*model);
        pane.show();
        const QLabel* count = pane.findChild<QLabel*>(u"input-count"_s);
        const QPushButton* files = pane.findChild<QPushButton*>(u"files-button"_s);
        const QPushButton* rewrite = pane.findChild<QPushButton*>(u"rewrite-button"_s);
        ASSERT_TRUE(count && files && rewrite);
        ASSERT_TRUE(files->isVisibleTo(&pane));
        const auto in = [&pane](const QWidget* w) { return QRect(w->mapTo(&pane, QPoint()), w->size()); };
        for (const int width : {DraftPane::narrowest, 380, DraftPane::idealWidth}) {
            pane.resize(width, 600);
            QCoreApplication::processEvents();
            for (const QPushButton* button : {files, rewrite})
                EXPECT_GE(ButtonPadding::textRoom(button), ButtonPadding::textInset)
                    << button->text().toStdString() << " at " << width;
            EXPECT_LE(in(rewrite).right(), pane.width()) << width;
            // One above the other, both stand at the right end.
            if (in(files).center().y() != in(rewrite).center().y()) {
                EXPECT_EQ(in(files).right(), in(rewrite).right()) << width;
            }
        }
        // At its usual width the count and both buttons stand in one line.
        EXPECT_EQ(in(files).center().y(), in(rewrite).center().y());
        EXPECT_EQ(in(count).center().y(), in(rewrite).center().y());
        EXPECT_LT(in(count).right(), in(files).left());
        picture(pane, u"draft-pane-buttons-german"_s);
    }
}

// Synthetic drags over the draft editor: documents go to the flow, text to the editor.
TEST_F(FilesViews, DropsOnTheDraftEditor)
{
    DraftPane pane(*model);
    pane.resize(460, 400);
    pane.show();
    auto* editor = pane.findChild<QPlainTextEdit*>(u"input-editor"_s);
    ASSERT_TRUE(editor);
    QWidget* viewport = editor->viewport();
    const QPoint at = viewport->rect().center();

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/x/a.docx"_s), QUrl::fromLocalFile(u"/x/b.txt"_s)});
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(flow().dropTargeted());
    QWidget* hint = pane.findChild<QWidget*>(u"files-drop-hint"_s);
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisibleTo(&pane));
    picture(pane, u"files-drop-hint"_s);
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(flow().dropTargeted());
    EXPECT_TRUE(flow().planPending());
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return requests(u"/api/files/plan"_s).size() == 1; }));
    QStringList sent;
    for (const QJsonValue& v : requests(u"/api/files/plan"_s)[0].jsonBody().value(u"paths"_s).toArray())
        sent << v.toString();
    EXPECT_EQ(sent, (QStringList{u"/x/a.docx"_s, u"/x/b.txt"_s}));
    ASSERT_TRUE(waitUntil([&] { return !flow().planPending(); }));
    flow().setPlan(std::nullopt);

    // Documents while nothing can start: refused, no hint, nothing in the editor.
    model->setWorking(true);
    QDragEnterEvent refused(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(flow().dropTargeted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    model->setWorking(false);

    // Text reaches the editor as before.
    QMimeData text;
    text.setText(u"dragged words"_s);
    QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &textEnter);
    EXPECT_FALSE(flow().dropTargeted());
    QDragMoveEvent textMove(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &textMove);
    QDropEvent textDrop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &textDrop);
    EXPECT_EQ(editor->toPlainText(), u"dragged words"_s);
    EXPECT_EQ(requests(u"/api/files/plan"_s).size(), 1);
}

TEST_F(FilesViews, DragDestinationAtTheEditorsCentre)
{
    DraftPane pane(*model);
    pane.resize(460, 400);
    pane.show();
    auto* editor = pane.findChild<QPlainTextEdit*>(u"input-editor"_s);
    ASSERT_TRUE(editor);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/x/a.docx"_s)});
    QMimeData text;
    text.setText(u"dragged words"_s);

    const QObject* fileTarget = FileDropCatcher::destination(&pane, editor, &files);
    EXPECT_TRUE(qobject_cast<const FileDropCatcher*>(fileTarget));
    EXPECT_EQ(FileDropCatcher::destination(&pane, editor, &text), editor);
    // Asking leaves no drop mark and puts nothing in the box.
    EXPECT_FALSE(flow().dropTargeted());
    EXPECT_TRUE(editor->toPlainText().isEmpty());

    // While nothing can start the catcher refuses the files, and they never fall to the box.
    model->setWorking(true);
    EXPECT_EQ(FileDropCatcher::destination(&pane, editor, &files), nullptr);
    model->setWorking(false);
    EXPECT_EQ(FileDropCatcher::destination(nullptr, editor, &files), nullptr);
}

TEST(FileDropCatcher, OnlyLocalFileUrlsCount)
{
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(u"/x/a.txt"_s), QUrl(u"https://example.com/b.txt"_s)});
    EXPECT_TRUE(FileDropCatcher::fileUrls(&mixed).isEmpty());
    QMimeData text;
    text.setText(u"/x/a.txt"_s);
    EXPECT_TRUE(FileDropCatcher::fileUrls(&text).isEmpty());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/x/b.txt"_s), QUrl::fromLocalFile(u"/x/a.txt"_s)});
    EXPECT_EQ(FileDropCatcher::fileUrls(&files).size(), 2);
    EXPECT_EQ(FileDropCatcher::fileUrls(&files)[0].toLocalFile(), u"/x/b.txt"_s);
}

} // namespace
