#include "window/FilesResultView.h"

#include "core/Fmt.h"
#include "engine/answers/FilesRules.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "platform/FileReveal.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"
#include "window/ElidedName.h"
#include "window/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int partSpacing = 10;
constexpr int entrySpacing = 10;
constexpr int lineSpacing = 2;
constexpr int stateSpacing = 6;
constexpr int spinnerWidth = 24;

QLabel* caption(const QString& objectName, const QString& text, bool secondary, QWidget* parent)
{
    QLabel* label = TextStyles::wrapping(TextStyles::Style::Caption, parent);
    label->setObjectName(objectName);
    if (secondary)
        TextStyles::secondary(label);
    label->setText(text);
    return label;
}

} // namespace

FilesResultView::FilesResultView(AppModel& model, ExitView exit, QWidget* parent)
    : QWidget(parent)
    , reveal([](const QString& path) { FileReveal::reveal(path); })
    , m_model(model)
    , m_exit(std::move(exit))
{
    setObjectName(u"files-list"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(partSpacing);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"files-list-scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_entries = new QWidget;
    m_entriesLayout = new QVBoxLayout(m_entries);
    m_entriesLayout->setContentsMargins(0, 0, 0, 0);
    m_entriesLayout->setSpacing(entrySpacing);
    m_entriesLayout->addStretch(1);
    scroll->setWidget(m_entries);
    column->addWidget(scroll, 1);

    m_end = new QWidget(this);
    auto* end = new QVBoxLayout(m_end);
    end->setContentsMargins(0, 0, 0, 0);
    end->setSpacing(partSpacing);
    m_reason = TextStyles::wrapping(TextStyles::Style::Callout, m_end);
    m_reason->setObjectName(u"files-job-reason"_s);
    end->addWidget(m_reason);
    m_summary = TextStyles::wrapping(TextStyles::Style::Callout, m_end);
    m_summary->setObjectName(u"files-summary"_s);
    end->addWidget(m_summary);
    column->addWidget(m_end);

    auto* buttons = new QHBoxLayout;
    m_stop = new QPushButton(this);
    m_stop->setObjectName(u"files-stop"_s);
    m_stop->setAutoDefault(false);
    buttons->addWidget(m_stop);
    m_close = new QPushButton(this);
    m_close->setObjectName(u"files-close"_s);
    m_close->setAutoDefault(false);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    column->addLayout(buttons);

    FilesFlow& flow = m_model.files();
    connect(m_stop, &QPushButton::clicked, &flow, &FilesFlow::stop);
    connect(m_close, &QPushButton::clicked, &flow, &FilesFlow::close);
}

QString FilesResultView::reasonText(const QString& key) const
{
    return m_model.strings().t(m_model.formKey(m_model.unitKey(key), u"draft"_s));
}

void FilesResultView::clearRows()
{
    while (m_entriesLayout->count() > 1) {
        QLayoutItem* item = m_entriesLayout->takeAt(0);
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
}

void FilesResultView::show(const FilesJob& job)
{
    const Strings& strings = m_model.strings();
    if (!m_shown || !(*m_shown == job) || m_shownLanguage != strings.language()) {
        m_shown = job;
        m_shownLanguage = strings.language();
        clearRows();
        int at = 0;
        for (const FilesJob::File& row : job.files)
            m_entriesLayout->insertWidget(at++, buildRow(row, job));

        const bool end = FilesRules::ended(job);
        ViewSync::visible(m_end, end);
        const bool jobReason = end && job.state == u"error"_s && job.error;
        ViewSync::visible(m_reason, jobReason);
        ViewSync::text(m_reason, jobReason ? reasonText(*job.error) : QString());
        if (m_exitView) {
            m_exitView->hide();
            m_exitView->deleteLater();
            m_exitView = nullptr;
        }
        if (jobReason && m_exit) {
            m_exitView = m_exit(*job.error);
            if (m_exitView)
                static_cast<QVBoxLayout*>(m_end->layout())->insertWidget(1, m_exitView);
        }
        const FilesRules::Line summary = FilesRules::summary(job);
        ViewSync::text(m_summary, strings.fill(summary.key, summary.vars));
    }
    refresh();
}

void FilesResultView::refresh()
{
    if (!m_shown)
        return;
    const Strings& strings = m_model.strings();
    const bool running = m_shown->state == u"running"_s;
    ViewSync::visible(m_stop, running);
    ViewSync::visible(m_close, !running);
    ViewSync::text(m_stop, strings.t(u"files_stop"_s));
    ViewSync::text(m_close, strings.t(u"files_close"_s));
    ViewSync::enabled(m_stop, m_model.files().canStop());
}

QWidget* FilesResultView::buildRow(const FilesJob::File& row, const FilesJob& job)
{
    const Strings& strings = m_model.strings();
    auto* entry = new QWidget;
    entry->setObjectName(u"files-row"_s);
    entry->setProperty("path", row.path);
    auto* line = new QHBoxLayout(entry);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(partSpacing);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(lineSpacing);
    auto* name = new ElidedName(row.name, entry);
    name->setObjectName(u"files-row-name"_s);
    if (row.state == u"skipped"_s || row.state == u"stopped"_s)
        TextStyles::secondary(name);
    texts->addWidget(name);

    auto* state = new QHBoxLayout;
    state->setSpacing(stateSpacing);
    if (row.state == u"running"_s) {
        QProgressBar* spinner = Badge::spinner(entry, spinnerWidth);
        spinner->setObjectName(u"files-row-spinner"_s);
        spinner->setAccessibleName(strings.t(u"status_busy"_s));
        state->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    const auto has = [&strings](const QString& key) { return strings.values().contains(key); };
    const FilesRules::Line stateLine = FilesRules::stateLine(row, job, has);
    state->addWidget(caption(u"files-row-state"_s,
                             stateLine.vars.isEmpty() ? strings.t(stateLine.key) : strings.fill(stateLine.key, stateLine.vars),
                             true, entry),
                     1);
    texts->addLayout(state);
    if (const std::optional<QString> reason = FilesRules::rowReason(row, job))
        texts->addWidget(caption(u"files-row-reason"_s, reasonText(*reason), false, entry));
    const bool notWritten = FilesRules::notWritten(row);
    if (const std::optional<qint64> pages = FilesRules::pdfCutLine(row))
        texts->addWidget(caption(u"files-row-pdf-cut"_s,
                                 strings.fill(u"files_pdf_cut"_s, {{u"pages"_s, Fmt::integer(*pages)}}), true,
                                 entry));
    // What the engine did differently from a plain save, said under the saved row.
    if (row.keptParagraphs && !notWritten)
        texts->addWidget(caption(u"files-row-kept-paragraphs"_s,
                                 strings.fill(u"files_kept_paragraphs"_s,
                                              {{u"paragraphs"_s, Fmt::integer(*row.keptParagraphs)}}),
                                 true, entry));
    if (row.outEncoding && !notWritten)
        texts->addWidget(caption(u"files-row-out-encoding"_s,
                                 strings.fill(u"files_out_encoding"_s, {{u"encoding"_s, row.outEncoding->toUpper()}}),
                                 true, entry));
    line->addLayout(texts, 1);

    if (FilesRules::reveals(row, job)) {
        auto* show = new QPushButton(strings.t(u"files_reveal_mac"_s), entry);
        show->setObjectName(u"files-reveal"_s);
        show->setAutoDefault(false);
        show->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        const std::optional<QString> out = row.outPath;
        connect(show, &QPushButton::clicked, this, [this, out] {
            if (out && reveal)
                reveal(*out);
        });
        line->addWidget(show, 0, Qt::AlignVCenter);
    }
    return entry;
}
