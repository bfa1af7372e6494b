// A person walks the style-training tab to a finished training against the reference engine.
// The write route: picks a use and the route with the mouse, composes each piece through the
// input method, sends it with Next or Ctrl+Return, and watches the training end; every step is
// pictured in <build>/test-output/onboarding-live/. The upload route: chooses a folder and a file
// in one selection of the file chooser, pastes a text, picks the senders, masks a word and starts;
// pictured in <build>/test-output/onboarding-live-upload/.
#include "ScreensFixture.h"

#include "core/Fmt.h"
#include "engine/LiveEngine.h"
#include "onboarding/MaskedSheet.h"
#include "onboarding/OnbEditor.h"
#include "onboarding/OpenPanel.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeView>

using namespace ScreensTesting;
using namespace std::chrono_literals;
using Live::waitUntil;

namespace {

// The monitor looks often so the finished run shows soon after the engine ends it.
constexpr auto trainingPoll = 100ms;
// One step of the walk: an engine answer or the training's end, on a loaded machine.
constexpr auto stepLimit = 20s;
// Sentences composed per piece: 13 × 31 characters clears the task minimum of 180.
constexpr int sentencesPerPiece = 13;
// Below the warm-up's minimum of 150 characters.
constexpr int sentencesTooFew = 3;
// The blog's third task (after the warm-up) is the first with another topic.
constexpr int swapAtPiece = 2;

const QStringList sentences{
    u"今日は朝から雨が降っていて、駅までの道がとても長く感じられた。"_s,
    u"会議の資料は昨日のうちにまとめておいたので、朝は落ち着いていた。"_s,
    u"帰りに本屋へ寄って、前から気になっていた料理の本を一冊買った。"_s,
};

// Lines of one kind of writing, numbered so that no two texts are the same.
QString notes(const QString& line, int lines)
{
    QStringList out;
    for (int n = 0; n < lines; ++n)
        out << line.arg(n);
    return out.join(u'\n');
}

// The file chooser the choose button opened.
OpenPanel* openPanel()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<OpenPanel*>(window); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

class OnboardingLiveWalk : public Live::LiveEngine
{
protected:
    void SetUp() override
    {
        Live::LiveEngine::SetUp();
        if (HasFatalFailure())
            return;
        TrainingTest::clearStore();
        // Pictures of an earlier walk would mix with this one's.
        QDir(QStringLiteral(KIVO_BINARY_DIR "/test-output/onboarding-live")).removeRecursively();
        monitor = TrainingMonitorTestAccess::make();
        monitor->host = TrainingTest::hostFor(s_backend);
        monitor->host.appStrings = [] { return appCatalogue(u"ja"_s); };
        monitor->pollEvery = trainingPoll;
        model = Access::make(*monitor);
        model->host = monitor->host;
        model->apply(onbCatalogue(u"ja"_s));
        view = std::make_unique<OnboardingView>(*model, *monitor, [] { ADD_FAILURE() << "the consent page opened"; });
        view->resize(900, 1400);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    void TearDown() override
    {
        view.reset();
        model.reset();
        monitor.reset();
        TrainingTest::finish();
    }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }

    bool shows(const QString& name) const { return ScreensTesting::shows(*view, name); }

    // Numbered in the order taken, so the folder reads as the walk.
    void picture(const QString& name, QWidget* window = nullptr)
    {
        const QString step = QString::number(++shots).rightJustified(2, u'0');
        savePicture(window ? *window : *view, pictures, step + u'-' + name);
    }

    // The model has no call under way and the tab shows its state.
    bool settled() const { return !model->connecting() && !model->sending(); }

    // A person clicks what they see: the button is scrolled into view first.
    void click(const QString& name)
    {
        auto* button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        ASSERT_TRUE(button->isVisibleTo(view.get())) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        find<QScrollArea>(u"onb-scroll"_s)->ensureWidgetVisible(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // One sentence through the input method: its reading grows in the editor, which keeps it
    // and the keyboard through redraws while the model keeps the text without it; the commit
    // hands the whole sentence over.
    void compose(OnbEditor* editor, const QString& sentence)
    {
        const QString before = model->text();
        for (const qsizetype length : {qsizetype(1), sentence.size() / 3, sentence.size() / 2}) {
            const QString reading = sentence.left(length);
            QInputMethodEvent growing(reading, {});
            QCoreApplication::sendEvent(editor, &growing);
            view->refresh();
            ASSERT_EQ(editor->textCursor().block().layout()->preeditAreaText(), reading);
            ASSERT_EQ(editor->toPlainText(), before) << "the reading was written back";
            ASSERT_EQ(model->text(), before) << "the reading reached the model";
            ASSERT_TRUE(editor->hasFocus());
        }
        QInputMethodEvent commit;
        commit.setCommitString(sentence);
        QCoreApplication::sendEvent(editor, &commit);
        ASSERT_TRUE(editor->textCursor().block().layout()->preeditAreaText().isEmpty());
        ASSERT_EQ(model->text(), before + sentence);
        ASSERT_EQ(editor->toPlainText(), model->text());
    }

    std::unique_ptr<TrainingMonitor> monitor;
    std::unique_ptr<Onboarding> model;
    std::unique_ptr<OnboardingView> view;
    int shots = 0;
    QString pictures = u"onboarding-live"_s;
};

TEST_F(OnboardingLiveWalk, TheWriteRouteEndsInAFinishedTraining)
{
    const Strings app = appCatalogue(u"ja"_s);
    model->open();
    ASSERT_TRUE(waitUntil([&] { return settled() && shows(u"use-blog"_s); }, stepLimit))
        << Onboarding::toText(model->phase()).toStdString();
    EXPECT_FALSE(shows(u"onb-connecting"_s));
    picture(u"intro"_s);

    click(u"use-blog"_s);
    ASSERT_TRUE(waitUntil([&] { return settled() && shows(u"route-write"_s); }, stepLimit));
    ASSERT_EQ(model->refusalKey(), std::nullopt);
    EXPECT_EQ(model->use(), u"blog"_s);
    picture(u"route"_s);

    click(u"route-write"_s);
    ASSERT_TRUE(waitUntil([&] { return settled() && shows(u"write-editor"_s); }, stepLimit));
    ASSERT_EQ(model->phase(), Phase::Write);
    auto* editor = find<OnbEditor>(u"write-editor"_s);
    auto* next = find<QPushButton>(u"write-next"_s);
    auto* count = find<QLabel>(u"write-count"_s);
    auto* progress = find<QProgressBar>(u"write-progress"_s);
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    EXPECT_FALSE(next->isEnabled());
    picture(u"write"_s);

    // Too little for the warm-up: Next stays off and Ctrl+Return sends nothing nor breaks the line.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    ASSERT_TRUE(editor->hasFocus());
    for (int n = 0; n < sentencesTooFew; ++n)
        ASSERT_NO_FATAL_FAILURE(compose(editor, sentences.at(n % sentences.size())));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(count->text(), model->countLine());
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->pieces(), 0);
    EXPECT_FALSE(editor->toPlainText().contains(u'\n')) << "Ctrl+Return broke the line";
    picture(u"write-short"_s);

    // A plain Return is a line break within the piece.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(model->text().endsWith(u'\n'));

    for (int piece = 0; model->phase() == Phase::Write; ++piece) {
        SCOPED_TRACE(piece);
        ASSERT_LT(piece, 10) << "the target was never reached";
        int first = piece == 0 ? sentencesTooFew : 0;
        // The third task has another topic: one sentence in, the person swaps to it and writes on.
        if (piece == swapAtPiece) {
            ASSERT_TRUE(shows(u"write-swap"_s));
            ASSERT_NO_FATAL_FAILURE(compose(editor, sentences.at(0)));
            const QString prompt = find<QLabel>(u"write-prompt"_s)->text();
            click(u"write-swap"_s);
            EXPECT_NE(find<QLabel>(u"write-prompt"_s)->text(), prompt);
            EXPECT_EQ(find<QLabel>(u"write-prompt"_s)->text(), model->task(model->pieces()).prompt);
            EXPECT_EQ(model->variant(model->pieces()), 1);
            EXPECT_EQ(editor->toPlainText(), sentences.at(0));
            EXPECT_TRUE(editor->hasFocus()) << "the swap took the keyboard from the editor";
            picture(u"write-swapped"_s);
            first = 1;
        }
        for (int n = first; n < sentencesPerPiece; ++n)
            ASSERT_NO_FATAL_FAILURE(compose(editor, sentences.at(n % sentences.size())));
        EXPECT_EQ(editor->toPlainText(), model->text());
        EXPECT_EQ(count->text(), model->countLine());
        EXPECT_EQ(progress->value(), progress->maximum());
        ASSERT_TRUE(next->isEnabled());
        if (piece == 0)
            picture(u"write-ready"_s);

        // Pieces go alternately with the button and the keys.
        if (piece % 2 == 0) {
            click(u"write-next"_s);
        } else {
            QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
            EXPECT_FALSE(editor->toPlainText().endsWith(u'\n')) << "Ctrl+Return broke the line";
        }
        ASSERT_TRUE(waitUntil([&] { return settled(); }, stepLimit));
        ASSERT_EQ(model->refusalKey(), std::nullopt) << model->refusalKey()->toStdString();
        ASSERT_EQ(model->pieces(), piece + 1) << "the piece was not sent";
        if (model->phase() != Phase::Write)
            break;
        // The next task opens on an empty editor that kept the keyboard, also after a click on Next.
        EXPECT_TRUE(editor->toPlainText().isEmpty());
        EXPECT_EQ(count->text(), model->countLine());
        EXPECT_FALSE(next->isEnabled());
        EXPECT_TRUE(editor->hasFocus());
        picture(u"piece-%1-sent"_s.arg(piece + 1));
    }
    EXPECT_GE(model->chars(), model->target());
    ASSERT_EQ(model->phase(), Phase::Done);
    ASSERT_TRUE(shows(u"onb-training"_s));
    EXPECT_FALSE(shows(u"write-editor"_s));
    picture(u"training-started"_s);

    ASSERT_TRUE(waitUntil([&] { return monitor->isDone() || monitor->isFailed(); }, stepLimit));
    ASSERT_TRUE(monitor->isDone()) << monitor->failureKey().value_or(QString()).toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QLabel>(u"training-headline"_s)->text(), app.t(u"training_done"_s));
    EXPECT_EQ(find<QLabel>(u"training-note"_s)->text(), app.t(u"training_done_note"_s));
    EXPECT_FALSE(shows(u"training-elapsed"_s));
    EXPECT_FALSE(shows(u"training-retry"_s));
    EXPECT_FALSE(shows(u"onb-refusal"_s));
    EXPECT_TRUE(shows(u"selection-summary"_s));
    picture(u"training-done"_s);
}

TEST_F(OnboardingLiveWalk, TheUploadRouteTakesAFolderAFileAPasteSendersAndAMaskedWordToAFinishedTraining)
{
    pictures = u"onboarding-live-upload"_s;
    QDir(QStringLiteral(KIVO_BINARY_DIR "/test-output/") + pictures).removeRecursively();
    const Strings app = appCatalogue(u"ja"_s);
    QTemporaryDir root;
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath(u"mail"_s));
    ASSERT_TRUE(TestSupport::writeFile(top.filePath(u"mail/notes.txt"_s),
                          notes(u"記録の方法を変えてから二週間がたった。朝の確認にかかる時間は短くなった。(%1日目)"_s, 130)));
    ASSERT_TRUE(TestSupport::writeFile(top.filePath(u"mail/report.eml"_s),
                          u"From: Sato <sato@example.com>\r\nTo: team@example.com\r\nSubject: 週報\r\n"
                          "Date: Mon, 1 Jun 2026 09:00:00 +0900\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                          "今週は資料の見直しを終え、来週の打ち合わせの準備に入りました。\r\n"
                          "確認が必要な点はまとめて共有します。\r\n"_s));
    ASSERT_TRUE(TestSupport::writeFile(top.filePath(u"mail/plan.eml"_s),
                          u"From: Suzuki <suzuki@example.com>\r\nTo: team@example.com\r\nSubject: 予定\r\n"
                          "Date: Tue, 2 Jun 2026 10:00:00 +0900\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                          "来月の予定を共有します。出張が二件あるので、会議の日程を調整させてください。\r\n"
                          "ご都合の悪い日があれば、今週中にお知らせいただけると助かります。\r\n"_s));
    ASSERT_TRUE(TestSupport::writeFile(top.filePath(u"diary.txt"_s),
                          notes(u"週末は近くの公園まで歩いて、季節の花を見てから家に帰った。(%1回目)"_s, 130)));
    // A mailbox of the person's sent mail, as a mail program exports it: 24 messages.
    QString mailbox;
    for (int n = 0; n < 24; ++n)
        mailbox += u"From sato@example.com Mon Jun  1 09:00:00 2026\n"
                   "From: Sato <sato@example.com>\nTo: team@example.com\nSubject: %1\n"
                   "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n"
                   "第%1週の作業をまとめました。資料の確認が終わったので、来週は打ち合わせの準備を進めます。\n"
                   "気になる点があれば、金曜までに知らせてください。\n\n"_s.arg(n + 1);
    ASSERT_TRUE(TestSupport::writeFile(top.filePath(u"sent.mbox"_s), mailbox));

    model->open();
    ASSERT_TRUE(waitUntil([&] { return settled() && shows(u"use-blog"_s); }, stepLimit));
    click(u"use-blog"_s);
    ASSERT_TRUE(waitUntil([&] { return settled() && shows(u"route-upload"_s); }, stepLimit));
    click(u"route-upload"_s);
    ASSERT_TRUE(waitUntil([&] { return settled() && shows(u"upload-choose"_s); }, stepLimit));
    ASSERT_EQ(model->phase(), Phase::Upload);
    EXPECT_FALSE(find<QPushButton>(u"upload-start"_s)->isEnabled());
    picture(u"upload"_s);

    // The file chooser: the folder and a file beside it, chosen together with Ctrl.
    click(u"upload-choose"_s);
    ASSERT_TRUE(waitUntil([&] { return openPanel() != nullptr; }, stepLimit));
    OpenPanel* panel = openPanel();
    panel->setDirectory(root.path());
    auto* files = panel->findChild<QFileSystemModel*>();
    ASSERT_TRUE(files);
    // The person clicks in whichever view the chooser shows, the list or the details.
    QAbstractItemView* shown = nullptr;
    for (QAbstractItemView* view : panel->findChildren<QAbstractItemView*>()) {
        if ((qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view)) && view->isVisible()
            && view->model() == files)
            shown = view;
    }
    ASSERT_TRUE(shown);
    const QModelIndex rootIndex = files->index(root.path());
    ASSERT_TRUE(waitUntil([&] { return shown->rootIndex() == rootIndex && files->rowCount(rootIndex) == 3; }, stepLimit));
    // The chooser reads as the desktop's open dialog, not as a folder finder, and its filter
    // names what the engine reads, with every file still a choice.
    const auto toolkit = [](const char* text) { return QCoreApplication::translate("QFileDialog", text); };
    EXPECT_EQ(panel->windowTitle(), toolkit("Open"));
    EXPECT_EQ(panel->labelText(QFileDialog::FileName), toolkit("File &name:"));
    EXPECT_EQ(panel->labelText(QFileDialog::FileType), toolkit("Files of type:"));
    const QStringList filters = panel->nameFilters();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].endsWith(u"(*.txt *.md *.docx *.eml *.mbox)"_s)) << filters[0].toStdString();
    EXPECT_EQ(filters[1], toolkit("All Files (*)"));
    EXPECT_TRUE(panel->findChild<QComboBox*>(u"fileTypeCombo"_s)->isEnabled());
    const QModelIndex folderRow = files->index(top.filePath(u"mail"_s));
    const QModelIndex fileRow = files->index(top.filePath(u"diary.txt"_s));
    const QModelIndex mailboxRow = files->index(top.filePath(u"sent.mbox"_s));
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::NoModifier, shown->visualRect(folderRow).center());
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::ControlModifier, shown->visualRect(fileRow).center());
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::ControlModifier, shown->visualRect(mailboxRow).center());
    ASSERT_EQ(shown->selectionModel()->selectedRows().size(), 3);
    QPushButton* choose = nullptr;
    for (QAbstractButton* button : panel->findChild<QDialogButtonBox*>()->buttons()) {
        if (panel->findChild<QDialogButtonBox*>()->buttonRole(button) == QDialogButtonBox::AcceptRole)
            choose = qobject_cast<QPushButton*>(button);
    }
    ASSERT_TRUE(choose);
    ASSERT_TRUE(choose->isEnabled()) << "a folder and a file together cannot be confirmed";
    picture(u"chooser"_s, panel);
    LogTail log;
    QTest::mouseClick(choose, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !model->importing() && !model->upload().files.empty(); }, stepLimit));
    ASSERT_EQ(model->refusalKey(), std::nullopt);
    EXPECT_EQ(openPanel(), nullptr);
    EXPECT_EQ(log.starting(u"onb: import add 3 file(s)"_s).size(), 1) << log.lines().join(u'\n').toStdString();
    const std::size_t chosenRows = model->upload().files.size();
    ASSERT_TRUE(shows(u"upload-senders"_s));
    // Each row tells its length in the session's unit: the mailbox its characters, not its 24
    // mails, and the rows add up to what is collected.
    qint64 rowsTotal = 0;
    const OnbFile* mailboxFile = nullptr;
    for (const OnbFile& file : model->upload().files) {
        rowsTotal += file.units;
        if (file.name == u"sent.mbox"_s)
            mailboxFile = &file;
    }
    ASSERT_TRUE(mailboxFile);
    EXPECT_GT(mailboxFile->units, 24 * 40);
    EXPECT_EQ(rowsTotal, model->upload().counted);
    QStringList counts;
    for (const QLabel* label : view->findChildren<QLabel*>(u"upload-file-counts"_s))
        counts << label->text();
    EXPECT_TRUE(counts.contains(model->copy().fill(u"upload_file_pattern"_s, {{u"units"_s, Fmt::integer(mailboxFile->units)}})))
        << counts.join(u" | "_s).toStdString();
    picture(u"files-added-with-a-mailbox"_s);

    // A pasted text, put in through the input method and added with the button.
    click(u"upload-paste-toggle"_s);
    auto* paste = find<OnbEditor>(u"upload-paste-editor"_s);
    ASSERT_TRUE(paste && paste->isVisibleTo(view.get()));
    QTest::mouseClick(paste->viewport(), Qt::LeftButton);
    QInputMethodEvent commit;
    commit.setCommitString(notes(u"電車の中で読んだ本の感想を、忘れないうちに書き留めておく。(%1)"_s, 20));
    QCoreApplication::sendEvent(paste, &commit);
    ASSERT_FALSE(model->pasteText().isEmpty());
    picture(u"paste"_s);
    click(u"upload-paste-add"_s);
    ASSERT_TRUE(waitUntil([&] { return !model->importing() && model->upload().files.size() == chosenRows + 1; }, stepLimit));
    EXPECT_TRUE(model->pasteText().isEmpty());
    EXPECT_TRUE(paste->toPlainText().isEmpty());

    // One mail's sender is left out and taken back.
    const auto senderBox = [&] {
        for (QCheckBox* box : view->findChildren<QCheckBox*>(u"upload-sender"_s)) {
            if (box->text().contains(u"sato@example.com"_s))
                return box;
        }
        return static_cast<QCheckBox*>(nullptr);
    };
    const auto satoPicked = [&] {
        for (const OnbSender& sender : model->upload().senders) {
            if (sender.addr == u"sato@example.com"_s)
                return sender.picked;
        }
        return false;
    };
    // A box reaches across the card; the person clicks its tick box at the left.
    const auto clickSender = [&] {
        QCheckBox* box = senderBox();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
    };
    ASSERT_TRUE(senderBox() && senderBox()->isChecked());
    const qint64 counted = model->upload().counted;
    find<QScrollArea>(u"onb-scroll"_s)->ensureWidgetVisible(senderBox());
    clickSender();
    ASSERT_TRUE(waitUntil([&] { return !model->importing() && !satoPicked(); }, stepLimit));
    EXPECT_LT(model->upload().counted, counted);
    EXPECT_FALSE(senderBox()->isChecked());
    picture(u"sender-left-out"_s);
    clickSender();
    ASSERT_TRUE(waitUntil([&] { return !model->importing() && satoPicked(); }, stepLimit));
    EXPECT_EQ(model->upload().counted, counted);

    // A word to hide, typed in the sheet and added as a company.
    click(u"upload-masked-view"_s);
    ASSERT_TRUE(waitUntil([&] { return model->maskSheetOpen() && find<MaskedSheet>(u"masked-sheet"_s)->isVisible(); }));
    auto* sheet = find<MaskedSheet>(u"masked-sheet"_s);
    auto* word = sheet->findChild<QLineEdit*>(u"masked-word-field"_s);
    QTest::mouseClick(word, Qt::LeftButton);
    QTest::keyClicks(word, u"Kivo Lab"_s);
    QTest::mouseClick(sheet->findChild<QPushButton*>(u"masked-kind-company"_s), Qt::LeftButton);
    QTest::mouseClick(sheet->findChild<QPushButton*>(u"masked-word-add"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !model->maskBusy() && model->upload().maskWords.size() == 1; }, stepLimit));
    EXPECT_EQ(model->upload().maskWords.front().w, u"Kivo Lab"_s);
    EXPECT_TRUE(word->text().isEmpty());
    picture(u"masked-word"_s, sheet);
    QTest::mouseClick(sheet->findChild<QPushButton*>(u"masked-close"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !model->maskSheetOpen() && !sheet->isVisible(); }));

    ASSERT_GE(model->upload().counted, model->upload().minAny);
    click(u"upload-start"_s);
    ASSERT_TRUE(waitUntil([&] { return settled() && model->phase() == Phase::Done; }, stepLimit));
    ASSERT_EQ(model->refusalKey(), std::nullopt);
    ASSERT_TRUE(shows(u"onb-training"_s));
    picture(u"training-started"_s);
    ASSERT_TRUE(waitUntil([&] { return monitor->isDone() || monitor->isFailed(); }, stepLimit));
    ASSERT_TRUE(monitor->isDone()) << monitor->failureKey().value_or(QString()).toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QLabel>(u"training-headline"_s)->text(), app.t(u"training_done"_s));
    EXPECT_TRUE(shows(u"selection-summary"_s));
    picture(u"training-done"_s);
}

} // namespace
