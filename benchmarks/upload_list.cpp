// The upload screen's file and sender lists as the engine's answers change them: 200 files
// added one at a time, then each of 100 sender boxes clicked in turn. Each answer is adopted by
// the session model as the engine's would be, and the update is timed from the model holding it
// to the end of its layout and paint. "now" is the screen's own UploadMaterial; "before" makes
// every row afresh at each change, as the lists did before, in the same cards and column.
//
// usage: bench_upload_list [rounds]      (offscreen; a Release build gives the meaningful figures)
#include "WidgetTiming.h"
#include "core/Fmt.h"
#include "onboarding/Card.h"
#include "onboarding/OnbLook.h"
#include "onboarding/UploadMaterial.h"
#include "training/OnbCopy.h"
#include "training/TrainingTestSupport.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int files = 200;
constexpr int senders = 100;
// The files of the sender list's session: an mbox and what came with it.
constexpr int filesBesideSenders = 3;
constexpr int defaultRounds = 3;
constexpr int paneWidth = 720;
constexpr int paneHeight = 900;
constexpr int columnInset = 24;
// The longest the GUI thread may be busy with one answer. It is judged on the median of the
// rounds at each place in the list, so that a pause of the machine in one round is not taken for
// the program's; the slowest single update is printed beside it.
constexpr double goalMs = 16;
// Updates are compared ten at a time: those around the 10th and the 50th file, and the last.
constexpr int window = 10;
constexpr int early = 10;
constexpr int filled = 50;
// The last files may cost at most this factor of those around the 50th, where the rows already
// fill the pane; a cost that grew with the file count would be 4x. Around the 10th the rows do
// not fill the pane yet and no scroll bar shows, so that ratio is printed, not judged.
constexpr double growthGoal = 2.0;
// The rows of the old lists: apart within a row, and before the counts.
constexpr int fileApart = 10;
constexpr int fileSpace = 8;

// File n: most counted, some pasted text without a name, every 20th one the engine could not read.
OnbFile file(int n)
{
    if (n % 20 == 0)
        return OnbFile{n, u"scan-%1.pdf"_s.arg(n), u"pdf"_s, 0, 0, u"unsupported"_s};
    const std::optional<QString> name = n % 7 == 0 ? std::nullopt : std::optional(u"letters-%1.txt"_s.arg(n));
    return OnbFile{n, name, name ? u"txt"_s : u"paste"_s, 40 + n % 17, 400 + 13 * n, std::nullopt};
}

OnbSession session(OnbUpload upload)
{
    OnbSession out;
    out.sid = u"bench"_s;
    out.use = u"work_mail"_s;
    out.route = u"upload"_s;
    out.lang = u"en"_s;
    out.unit = u"words"_s;
    out.minAny = upload.minAny;
    for (const OnbFile& f : upload.files) {
        upload.units += f.units;
        upload.chars += f.chars;
    }
    upload.counted = upload.units;
    out.upload = std::move(upload);
    return out;
}

// No files, then one more at each answer.
std::vector<OnbSession> fileAnswers()
{
    std::vector<OnbSession> out{session(OnbUpload())};
    OnbUpload upload;
    for (int n = 1; n <= files; ++n) {
        upload.files.push_back(file(n));
        out.push_back(session(upload));
    }
    return out;
}

// The senders of an mbox, none picked, then the engine's answer to a click on each box in turn.
// The click's own refresh changes no row in either view (a box shows what the engine took), so
// the answer is what is timed.
std::vector<OnbSession> senderAnswers()
{
    OnbUpload upload;
    for (int n = 1; n <= filesBesideSenders; ++n)
        upload.files.push_back(file(n));
    for (int i = 0; i < senders; ++i)
        upload.senders.push_back(OnbSender{u"sender%1@example.com"_s.arg(i), senders - i, false});
    std::vector<OnbSession> out{session(upload)};
    for (OnbSender& sender : upload.senders) {
        sender.picked = true;
        out.push_back(session(upload));
    }
    return out;
}

// The two lists made as before: at each change of the files or the senders, every row is
// deleted and made afresh.
class RebuiltLists : public QWidget
{
public:
    explicit RebuiltLists(Onboarding& model)
        : m_model(model)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(UploadMaterial::rowsApart);
        m_files = new Card(this);
        column->addWidget(m_files);
        m_senders = new Card(this);
        m_sendersPrompt = OnbLook::label(OnbLook::Size::Headline, m_senders);
        m_senders->column()->addWidget(m_sendersPrompt);
        column->addWidget(m_senders);
        refresh();
    }

    void refresh()
    {
        const OnbUpload& upload = m_model.upload();
        const bool importing = m_model.importing();
        if (upload.files != m_shownFiles) {
            m_shownFiles = upload.files;
            rebuildFiles(upload.files);
        }
        if (upload.senders != m_shownSenders) {
            m_shownSenders = upload.senders;
            rebuildSenders(upload.senders);
        }
        for (int i = 0; i < m_senderBoxes.size(); ++i) {
            if (m_senderBoxes[i]->isChecked() != m_shownSenders[size_t(i)].picked)
                m_senderBoxes[i]->setChecked(m_shownSenders[size_t(i)].picked);
            ViewSync::enabled(m_senderBoxes[i], !importing);
        }
        for (QPushButton* remove : std::as_const(m_removeButtons))
            ViewSync::enabled(remove, !importing);
        ViewSync::visible(m_files, !upload.files.empty());
        ViewSync::visible(m_senders, upload.senders.size() >= 2);
        ViewSync::text(m_sendersPrompt, m_model.copy().t(u"upload_senders_prompt"_s));
    }

private:
    void rebuildFiles(const std::vector<OnbFile>& shown)
    {
        QLayoutItem* item = nullptr;
        while ((item = m_files->column()->takeAt(0)) != nullptr) {
            delete item->widget();
            delete item;
        }
        m_removeButtons.clear();
        const Strings& copy = m_model.copy();
        for (const OnbFile& f : shown) {
            auto* row = new QWidget(m_files);
            row->setObjectName(u"upload-file-"_s + QString::number(f.n));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(fileApart);
            QLabel* name = OnbLook::label(OnbLook::Size::Body, row, false);
            const QString text = f.name.value_or(copy.t(u"upload_paste_item"_s));
            name->setText(text);
            name->setToolTip(text);
            name->setMinimumWidth(0);
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(name, 1);
            line->addSpacing(fileSpace);
            QLabel* counts = OnbLook::label(OnbLook::Size::Caption, row, false);
            counts->setObjectName(u"upload-file-counts"_s);
            if (f.error) {
                counts->setText(copy.t(u"upload_file_error_"_s + *f.error));
                counts->setStyleSheet(u"color: red;"_s);
            } else {
                OnbLook::secondary(counts);
                counts->setText(copy.fill(unitKey(u"upload_file_pattern"_s),
                                          {{u"units"_s, Fmt::integer(f.units)}, {u"chars"_s, Fmt::integer(f.chars)}}));
            }
            line->addWidget(counts);
            QPushButton* remove = Badge::link(row);
            remove->setObjectName(u"upload-remove"_s);
            remove->setText(copy.t(u"upload_remove_button"_s));
            connect(remove, &QPushButton::clicked, this, [this, n = f.n] { m_model.removeFile(n); });
            line->addWidget(remove);
            m_removeButtons.append(remove);
            m_files->column()->addWidget(row);
        }
    }

    void rebuildSenders(const std::vector<OnbSender>& shown)
    {
        qDeleteAll(m_senderBoxes);
        m_senderBoxes.clear();
        for (const OnbSender& sender : shown) {
            auto* box = new QCheckBox(m_senders);
            box->setObjectName(u"upload-sender"_s);
            box->setText(m_model.copy().fill(u"upload_sender_pattern"_s,
                                             {{u"addr"_s, sender.addr}, {u"n"_s, Fmt::integer(sender.n)}}));
            box->setChecked(sender.picked);
            connect(box, &QCheckBox::clicked, this, [this, addr = sender.addr](bool on) {
                m_model.setSender(addr, on);
                refresh();
            });
            m_senders->column()->addWidget(box);
            m_senderBoxes.append(box);
        }
    }

    QString unitKey(const QString& key) const
    {
        return m_model.units().unit == u"words"_s ? key + u"_words"_s : key;
    }

    Onboarding& m_model;
    Card* m_files = nullptr;
    std::vector<OnbFile> m_shownFiles;
    QList<QPushButton*> m_removeButtons;
    Card* m_senders = nullptr;
    QLabel* m_sendersPrompt = nullptr;
    std::vector<OnbSender> m_shownSenders;
    QList<QCheckBox*> m_senderBoxes;
};

const Strings& catalogue()
{
    static const Strings copy(QStringLiteral(KIVO_SOURCE_DIR "/copy/onboarding_page.en.json"), u"bench"_s, u"en"_s,
                              OnbCopy::required());
    return copy;
}

// Milliseconds of each answer after the first, which the view is shown with untimed. The view
// stands in a scrolled column as on the upload screen.
template <typename View>
std::vector<double> feed(const std::vector<OnbSession>& answers)
{
    const std::unique_ptr<TrainingMonitor> monitor = TrainingMonitorTestAccess::make();
    const std::unique_ptr<Onboarding> model = OnboardingTestAccess::make(*monitor);
    model->apply(catalogue());
    OnboardingTestAccess::adopt(*model, answers.front());
    QScrollArea scroll;
    scroll.setFrameShape(QFrame::NoFrame);
    scroll.setWidgetResizable(true);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(columnInset, columnInset, columnInset, columnInset);
    column->setAlignment(Qt::AlignTop);
    auto* view = new View(*model);
    column->addWidget(view);
    scroll.setWidget(page);
    scroll.resize(paneWidth, paneHeight);
    scroll.show();
    QApplication::processEvents();
    std::vector<double> out;
    for (std::size_t i = 1; i < answers.size(); ++i) {
        OnboardingTestAccess::adopt(*model, answers[i]);
        out.push_back(WidgetTiming::update(scroll, [view] { view->refresh(); }));
    }
    return out;
}

using WidgetTiming::median;

// The updates [from, to) of every round.
std::vector<double> slice(const std::vector<double>& ms, std::size_t perRound, std::size_t from, std::size_t to)
{
    std::vector<double> out;
    for (std::size_t round = 0; round < ms.size() / perRound; ++round)
        out.insert(out.end(), ms.begin() + long(round * perRound + from), ms.begin() + long(round * perRound + to));
    return out;
}

struct Figures
{
    double min, median, max, early, filled, last, sum;
    // The slowest place: its median over the rounds.
    double slowest;
};

Figures figures(const std::vector<double>& ms, std::size_t perRound, int rounds)
{
    double sum = 0;
    for (double value : ms)
        sum += value;
    // The median of the ten updates around the nth, over all rounds.
    const auto around = [&](std::size_t n) {
        return median(slice(ms, perRound, n - 1 - window / 2, n - 1 + window / 2));
    };
    double slowest = 0;
    for (std::size_t place = 0; place < perRound; ++place)
        slowest = std::max(slowest, median(slice(ms, perRound, place, place + 1)));
    return Figures{*std::min_element(ms.begin(), ms.end()), median(ms), *std::max_element(ms.begin(), ms.end()),
                   around(early), around(filled), median(slice(ms, perRound, perRound - window, perRound)),
                   sum / rounds, slowest};
}

void print(const char* label, const Figures& f)
{
    std::printf("  %-8s %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %11.1f\n", label, f.min, f.median, f.max, f.early, f.filled,
                f.last, f.sum);
}

// Both views fed the same answers, each round in a fresh window; the order alternates so that
// neither always runs on a warmer cache. Returns the figures of now.
Figures compare(const QString& title, const std::vector<OnbSession>& answers, int rounds)
{
    std::vector<double> now;
    std::vector<double> before;
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const bool ours = (round + which) % 2 == 0;
            const std::vector<double> run = ours ? feed<UploadMaterial>(answers) : feed<RebuiltLists>(answers);
            std::vector<double>& into = ours ? now : before;
            into.insert(into.end(), run.begin(), run.end());
        }
    }
    const std::size_t perRound = answers.size() - 1;
    std::printf("%s, %d rounds; ms per update\n", qPrintable(title), rounds);
    std::printf("  %-8s %9s %9s %9s %9s %9s %9s %11s\n", "view", "min", "median", "max", "~10th", "~50th", "last 10",
                "total/round");
    const Figures ours = figures(now, perRound, rounds);
    const Figures old = figures(before, perRound, rounds);
    print("now", ours);
    print("before", old);
    std::printf("  before / now: %.1fx (totals), %.1fx (last updates)\n", old.sum / ours.sum, old.last / ours.last);
    return ours;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = WidgetTiming::rounds(argc, argv, defaultRounds);
    const std::vector<OnbSession> fileList = fileAnswers();
    const std::vector<OnbSession> senderList = senderAnswers();
    // The first rows the process lays out load the fonts and fill the glyph cache once; the
    // screen has shown its other rows in the same fonts before the first file comes.
    {
        const std::vector<OnbSession> first(fileList.begin(), fileList.begin() + window);
        feed<UploadMaterial>(first);
        feed<RebuiltLists>(first);
    }

    const Figures filesNow = compare(u"file list: %1 files added one at a time"_s.arg(files), fileList, rounds);
    const double growth = filesNow.last / filesNow.filled;
    const bool filesMet = growth <= growthGoal && filesNow.slowest < goalMs;
    std::printf("  now, the last %d files against those around the %dth: %.2fx, around the %dth: %.2fx (medians)\n",
                window, filled, growth, early, filesNow.last / filesNow.early);
    std::printf("  the last files at most %.0fx those around the %dth, no update over %.0f ms: %s "
                "(now: %.2fx, slowest place %.2f ms, slowest single update %.2f ms)\n\n",
                growthGoal, filled, goalMs, filesMet ? "met" : "NOT met", growth, filesNow.slowest, filesNow.max);

    const Figures sendersNow = compare(
        u"sender list: %1 senders, each box clicked in turn and the engine's answer shown"_s.arg(senders), senderList,
        rounds);
    std::printf("  no update over %.0f ms: %s (now: slowest place %.2f ms, slowest single update %.2f ms)\n", goalMs,
                sendersNow.slowest < goalMs ? "met" : "NOT met", sendersNow.slowest, sendersNow.max);
    TrainingTest::finish();
    return 0;
}
