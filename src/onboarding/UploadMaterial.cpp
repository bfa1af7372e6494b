/*
 * Shows what has been gathered for an upload, how far it is from the floor, and what was masked or
 * left out. The constructor builds the fixed parts, and refresh() reads the model and brings them
 * in line. File rows, sender boxes and excluded lines vary in number, so refresh() keeps copies of
 * what it last showed and touches these only on a difference. Clicks go to the model, and the row
 * and box handlers find their entry by position in those copies, which must therefore match the
 * widgets.
 */
#include "onboarding/UploadMaterial.h"

#include "core/Fmt.h"
#include "onboarding/Card.h"
#include "onboarding/OnbLook.h"
#include "training/Onboarding.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int countApart = 6;
constexpr int levelToButton = 12;
constexpr int fileApart = 10;
constexpr int fileSpace = 8;
constexpr int maskedApart = 10;
constexpr int maskedRowsApart = 4;
constexpr int useStoredNoteIndent = 20;
constexpr int useStoredNoteGap = 2;
constexpr int excludedApart = 4;

// The reasons with a line of their own, in the order shown.
const QList<std::pair<QString, QString>>& excludedReasons()
{
    // Built once, at the first call. A reason missing from this table gets no line in
    // excludedLines(), even if the engine counts it.
    static const QList<std::pair<QString, QString>> table{
        {u"short"_s, u"upload_ex_short_pattern"_s},   {u"not_ja"_s, u"upload_ex_not_ja_pattern"_s},
        {u"not_lang"_s, u"upload_ex_not_lang_pattern"_s}, {u"dup"_s, u"upload_ex_dup_pattern"_s},
        {u"sender"_s, u"upload_ex_sender_pattern"_s}, {u"over_cap"_s, u"upload_ex_over_cap_pattern"_s},
    };
    return table;
}

bool inWords(const Onboarding& model)
{
    return model.units().unit == u"words"_s;
}

QLabel* caption(QWidget* parent)
{
    QLabel* out = OnbLook::label(OnbLook::Size::Caption, parent);
    OnbLook::secondary(out);
    return out;
}

} // namespace

UploadMaterial::UploadMaterial(Onboarding& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"upload-material"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowsApart);
    buildMeter(column);

    // Starts empty: fileRow() appends the rows to this card's column as files arrive.
    m_files = new Card(this);
    m_files->setObjectName(u"upload-files"_s);
    column->addWidget(m_files);

    m_senders = new Card(this);
    m_senders->setObjectName(u"upload-senders"_s);
    // Added before any box, so the prompt stays above the boxes that syncSenders() appends.
    m_sendersPrompt = OnbLook::label(OnbLook::Size::Headline, m_senders);
    m_senders->column()->addWidget(m_sendersPrompt);
    column->addWidget(m_senders);

    m_masked = new QWidget(this);
    auto* masked = new QVBoxLayout(m_masked);
    masked->setContentsMargins(0, 0, 0, 0);
    masked->setSpacing(maskedRowsApart);
    auto* maskedLine = new QHBoxLayout;
    maskedLine->setSpacing(maskedApart);
    m_maskedCount = OnbLook::label(OnbLook::Size::Callout, m_masked);
    m_maskedCount->setObjectName(u"upload-masked-count"_s);
    OnbLook::semibold(m_maskedCount);
    m_maskedView = new QPushButton(m_masked);
    m_maskedView->setObjectName(u"upload-masked-view"_s);
    maskedLine->addWidget(m_maskedCount, 1);
    maskedLine->addWidget(m_maskedView);
    masked->addLayout(maskedLine);
    m_maskedNote = caption(m_masked);
    masked->addWidget(m_maskedNote);
    column->addWidget(m_masked);

    m_excluded = new QWidget(this);
    m_excluded->setObjectName(u"upload-excluded"_s);
    auto* excluded = new QVBoxLayout(m_excluded);
    excluded->setContentsMargins(0, 0, 0, 0);
    excluded->setSpacing(excludedApart);
    // The title is not part of m_excludedLines, so it survives when rebuildExcluded() clears the
    // lines below it.
    m_excludedTitle = OnbLook::label(OnbLook::Size::Callout, m_excluded);
    OnbLook::semibold(m_excludedTitle);
    excluded->addWidget(m_excludedTitle);
    column->addWidget(m_excluded);

    connect(m_maskedView, &QPushButton::clicked, this, [this] { m_model.setMaskSheetOpen(true); });
    // Last, because it reads and sets the widgets made above.
    refresh();
}

void UploadMaterial::buildMeter(QVBoxLayout* column)
{
    auto* card = new Card(this);
    card->setObjectName(u"upload-meter"_s);
    auto* countLine = new QHBoxLayout;
    countLine->setSpacing(countApart);
    m_count = OnbLook::label(OnbLook::Size::Headline, card, false);
    m_count->setObjectName(u"upload-count"_s);
    m_ready = OnbLook::label(OnbLook::Size::Callout, card, false);
    m_ready->setObjectName(u"upload-ready"_s);
    OnbLook::secondary(m_ready);
    // Two label sizes share this line; aligning them on the baseline keeps their texts level.
    countLine->addWidget(m_count, 0, Qt::AlignBaseline);
    countLine->addWidget(m_ready, 0, Qt::AlignBaseline);
    countLine->addStretch(1);
    card->column()->addLayout(countLine);

    m_bar = Badge::meter(card);
    m_bar->setObjectName(u"upload-bar"_s);
    card->column()->addWidget(m_bar);

    auto* startLine = new QHBoxLayout;
    m_level = OnbLook::label(OnbLook::Size::Callout, card);
    m_level->setObjectName(u"upload-level-line"_s);
    OnbLook::secondary(m_level);
    m_spinner = Badge::spinner(card, OnbLook::spinnerWidth);
    m_start = new QPushButton(card);
    m_start->setObjectName(u"upload-start"_s);
    startLine->addWidget(m_level, 1);
    startLine->addSpacing(levelToButton);
    startLine->addWidget(m_spinner);
    startLine->addWidget(m_start);
    card->column()->addLayout(startLine);

    m_useStored = new QCheckBox(card);
    m_useStored->setObjectName(u"upload-use-stored"_s);
    card->column()->addWidget(m_useStored);
    m_useStoredNote = caption(card);
    // The top margin is the wanted gap less the card's spacing. It goes negative when that spacing
    // is above 2, which draws the note nearer to its checkbox.
    m_useStoredNote->setContentsMargins(useStoredNoteIndent, useStoredNoteGap - Card::spacing, 0, 0);
    card->column()->addWidget(m_useStoredNote);
    column->addWidget(card);

    connect(m_start, &QPushButton::clicked, this, &UploadMaterial::start);
    // Works only while the keyboard focus is in the meter card or one of its children. It calls
    // the same start() as the button.
    auto* send = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), card);
    send->setContext(Qt::WidgetWithChildrenShortcut);
    connect(send, &QShortcut::activated, this, &UploadMaterial::start);
    // The clicked signal comes from the user alone, not from setChecked(), so refresh() can set
    // the box without writing back to the model.
    connect(m_useStored, &QCheckBox::clicked, this, [this](bool on) { m_model.setUseStored(on); });
}

// The check is needed here because the shortcut and outside callers do not pass through the
// button's enabled state.
void UploadMaterial::start()
{
    if (m_model.canStartUpload())
        m_model.reallyStartUpload();
}

// Texts that name an amount have a second key ending in "_words", used when the model counts in
// words.
QString UploadMaterial::unitKey(const QString& key) const
{
    return inWords(m_model) ? key + u"_words"_s : key;
}

// With a floor of 3000 and 2400 counted, the line says 600 remain. At 3000 it is empty, unless the
// model needs more than the last run. With nothing counted yet it is empty too, rather than naming
// the whole floor as missing.
QString UploadMaterial::levelLine(const Onboarding& model)
{
    const OnbUpload& upload = model.upload();
    if (upload.counted >= upload.minAny)
        return model.needsMoreThanLastRun() ? model.copy().t(u"upload_need_more_than_last"_s) : QString();
    if (upload.counted == 0)
        return {};
    return model.floorLine(u"upload_short_note"_s, {{u"remaining"_s, Fmt::integer(upload.minAny - upload.counted)}});
}

QStringList UploadMaterial::excludedLines(const Onboarding& model)
{
    const OnbUpload& upload = model.upload();
    const Strings& copy = model.copy();
    const bool words = inWords(model);
    QStringList lines;
    for (const auto& [reason, key] : excludedReasons()) {
        // A reason the engine did not send counts as 0 and is skipped like an explicit 0.
        const qint64 n = upload.excluded.value(reason, 0);
        if (n <= 0)
            continue;
        // Of the table's keys only the cap's has a words form, so the others must not go through
        // the suffix. Both values are passed to every pattern, though not each reason concerns the
        // cap.
        const QString shown = words && reason == u"over_cap"_s ? key + u"_words"_s : key;
        lines.append(copy.fill(shown, {{u"n"_s, Fmt::integer(n)}, {u"cap"_s, Fmt::integer(upload.cap)}}));
    }
    if (upload.mboxCapped > 0)
        lines.append(copy.fill(u"upload_note_mbox_capped_pattern"_s, {{u"n"_s, Fmt::integer(upload.mboxCapped)}}));
    // The amount is optional, so it is tested before it is read; the branch after this one covers
    // lines without an amount.
    if (upload.boilerLines > 0 && upload.boilerUnits) {
        const QHash<QString, QString> values{{u"n"_s, Fmt::integer(upload.boilerLines)},
                                             {u"chars"_s, Fmt::integer(*upload.boilerUnits)}};
        lines.append(words ? copy.fill(u"upload_boiler_pattern_words"_s, values)
                           : copy.fill(u"upload_boiler_pattern"_s, values));
    } else if (upload.boilerLines > 0) {
        // An engine that does not say what the lines held: the lines alone, no amount guessed
        // from the other figures (they count what was taken, not what was left out).
        lines.append(copy.fill(u"upload_boiler_lines_pattern"_s, {{u"n"_s, Fmt::integer(upload.boilerLines)}}));
    }
    return lines;
}

// Must run while m_shownFiles still holds the previous list, since that is what tells which rows
// can be skipped. From A, B, C to A, C: the last row is deleted, row 0 is skipped as unchanged,
// and row 1 is rewritten from B to C.
void UploadMaterial::syncFiles(const std::vector<OnbFile>& files, bool reshaped)
{
    // Rows stay and take the values of the file now at their place: a change costs the rows
    // that differ, not every row made afresh.
    const std::size_t kept = reshaped ? 0 : std::min(m_fileRows.size(), m_shownFiles.size());
    // Rows go from the end only, because each remove link keeps the index it was made with.
    // Deleting the row widget takes its labels and link along.
    while (m_fileRows.size() > files.size()) {
        delete m_fileRows.back().row;
        m_fileRows.pop_back();
    }
    while (m_fileRows.size() < files.size())
        m_fileRows.push_back(fileRow(int(m_fileRows.size())));
    const Strings& copy = m_model.copy();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const OnbFile& file = files[i];
        if (i < kept && m_shownFiles[i] == file)
            continue;
        const FileRow& row = m_fileRows[i];
        // The name follows the file's own number, not the place, so a row is renamed when another
        // file moves into it.
        const QString name = u"upload-file-"_s + QString::number(file.n);
        if (row.row->objectName() != name)
            row.row->setObjectName(name);
        // An entry without a file name is shown as pasted text.
        const QString shown = file.name.value_or(copy.t(u"upload_paste_item"_s));
        ViewSync::text(row.name, shown);
        ViewSync::toolTip(row.name, shown);
        // An error line is red; the counts line takes the secondary colour.
        const QString colour = file.error ? u"color: red;"_s : QString();
        // Setting a style sheet makes Qt restyle the label, so it is done only on a change. A new
        // row without an error already matches the empty sheet and keeps the secondary look from
        // fileRow().
        if (row.counts->styleSheet() != colour) {
            row.counts->setStyleSheet(colour);
            row.counts->setForegroundRole(file.error ? QPalette::WindowText : QPalette::PlaceholderText);
        }
        ViewSync::text(row.counts, file.error ? copy.t(u"upload_file_error_"_s + *file.error)
                                              : copy.fill(unitKey(u"upload_file_pattern"_s),
                                                          {{u"units"_s, Fmt::integer(file.units)},
                                                           {u"chars"_s, Fmt::integer(file.chars)}}));
        ViewSync::text(row.remove, copy.t(u"upload_remove_button"_s));
    }
}

// Makes an empty row at the end of the card; syncFiles() fills in the texts. The index must be the
// row's place in m_fileRows, as the link uses it to look up the file.
UploadMaterial::FileRow UploadMaterial::fileRow(int index)
{
    FileRow out;
    out.row = new QWidget(m_files);
    auto* line = new QHBoxLayout(out.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(fileApart);
    out.name = OnbLook::label(OnbLook::Size::Body, out.row, false);
    out.name->setMinimumWidth(0);
    // The label's own text width is ignored, so a long name cannot widen the row; syncFiles() puts
    // the full name in the tooltip.
    out.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(out.name, 1);
    line->addSpacing(fileSpace);
    out.counts = OnbLook::label(OnbLook::Size::Caption, out.row, false);
    out.counts->setObjectName(u"upload-file-counts"_s);
    OnbLook::secondary(out.counts);
    line->addWidget(out.counts);
    out.remove = Badge::link(out.row);
    out.remove->setObjectName(u"upload-remove"_s);
    // The row removes the file shown in it when clicked, whichever that is by then.
    connect(out.remove, &QPushButton::clicked, this, [this, index] {
        if (std::size_t(index) >= m_shownFiles.size())
            return;
        // Sent before the model changes, so directly connected listeners still find the list at
        // its old length.
        emit removing();
        m_model.removeFile(m_shownFiles[std::size_t(index)].n);
    });
    line->addWidget(out.remove);
    m_files->column()->addWidget(out.row);
    return out;
}

// Adjusts the number of boxes and rewrites their labels. The ticks are left to refresh(), which
// sets them from m_shownSenders.
void UploadMaterial::syncSenders(const std::vector<OnbSender>& senders)
{
    // Boxes stay, so the one just clicked keeps the keyboard focus.
    while (m_senderBoxes.size() > qsizetype(senders.size()))
        delete m_senderBoxes.takeLast();
    while (m_senderBoxes.size() < qsizetype(senders.size())) {
        auto* box = new QCheckBox(m_senders);
        box->setObjectName(u"upload-sender"_s);
        // Taken before the box is appended, so it equals the box's place in the list.
        const std::size_t index = std::size_t(m_senderBoxes.size());
        connect(box, &QCheckBox::clicked, this, [this, index](bool on) {
            if (index >= m_shownSenders.size())
                return;
            m_model.setSender(m_shownSenders[index].addr, on);
            // The box shows what the engine took, not the click.
            refresh();
        });
        m_senders->column()->addWidget(box);
        m_senderBoxes.append(box);
    }
    for (std::size_t i = 0; i < senders.size(); ++i)
        ViewSync::text(m_senderBoxes[qsizetype(i)], m_model.copy().fill(u"upload_sender_pattern"_s,
                                                                        {{u"addr"_s, senders[i].addr},
                                                                         {u"n"_s, Fmt::integer(senders[i].n)}}));
}

// Makes all lines afresh, which is acceptable since refresh() calls it only when the texts or the
// shape change. Deleting a label also removes it from the layout.
void UploadMaterial::rebuildExcluded(const QStringList& lines)
{
    qDeleteAll(m_excludedLines);
    m_excludedLines.clear();
    for (const QString& text : lines) {
        QLabel* line = caption(m_excluded);
        line->setText(text);
        m_excluded->layout()->addWidget(line);
        m_excludedLines.append(line);
    }
}

// Safe to repeat at any time: fixed texts are set through ViewSync or compared first, and the
// varying lists are synced against the remembered copies.
void UploadMaterial::refresh()
{
    const Strings& copy = m_model.copy();
    const OnbUpload& upload = m_model.upload();
    const bool importing = m_model.importing();

    ViewSync::text(m_count, copy.fill(unitKey(u"upload_count_pattern"_s), {{u"chars"_s, Fmt::integer(upload.counted)}}));
    ViewSync::visible(m_ready, upload.counted >= upload.minAny && !m_model.needsMoreThanLastRun());
    ViewSync::text(m_ready, copy.t(u"upload_ready"_s));
    // Kept at 1 or more because a progress bar with the range 0 to 0 turns into a busy indicator.
    const int floor = static_cast<int>(qMax<qint64>(upload.minAny, 1));
    if (m_bar->maximum() != floor)
        m_bar->setRange(0, floor);
    // Capped at the floor: QProgressBar ignores a value beyond its range, so 5000 against a floor
    // of 3000 must be given as 3000 to show a full bar. The range is set first so that the value
    // fits.
    m_bar->setValue(static_cast<int>(qMin(upload.counted, upload.minAny)));
    ViewSync::text(m_level, levelLine(m_model));
    ViewSync::visible(m_spinner, m_model.sending());
    ViewSync::text(m_start, copy.t(u"upload_start_button"_s));
    ViewSync::enabled(m_start, m_model.canStartUpload());
    const bool offersStored = m_model.offersUseStored();
    ViewSync::visible(m_useStored, offersStored);
    ViewSync::visible(m_useStoredNote, offersStored);
    ViewSync::text(m_useStored, copy.t(u"upload_use_stored"_s));
    ViewSync::text(m_useStoredNote, copy.t(u"upload_use_stored_note"_s));
    if (m_useStored->isChecked() != m_model.useStored())
        m_useStored->setChecked(m_model.useStored());
    ViewSync::enabled(m_useStored, !m_model.sending());

    // Stands for everything that changes texts without changing data: the catalogue's origin, its
    // language and the unit. A new shape forces files, senders and excluded lines to be written
    // again.
    const QString shape = copy.origin() + copy.language() + m_model.units().unit;
    const bool reshaped = shape != m_shownShape;
    m_shownShape = shape;
    if (reshaped || upload.files != m_shownFiles) {
        // The old list is replaced only after the call, because syncFiles() compares against it.
        syncFiles(upload.files, reshaped);
        m_shownFiles = upload.files;
    }
    if (reshaped || upload.senders != m_shownSenders) {
        m_shownSenders = upload.senders;
        syncSenders(upload.senders);
    }
    // Runs on every refresh, not just when the list changed: a click flips the box on its own, and
    // if the model did not take it the list is unchanged but the box is wrong. Boxes and
    // m_shownSenders have equal length here, so one index serves both.
    for (int i = 0; i < m_senderBoxes.size(); ++i) {
        if (m_senderBoxes[i]->isChecked() != m_shownSenders[size_t(i)].picked)
            m_senderBoxes[i]->setChecked(m_shownSenders[size_t(i)].picked);
        ViewSync::enabled(m_senderBoxes[i], !importing);
    }
    // Removing is blocked during an import, as are the sender boxes and the masked view button.
    for (const FileRow& row : m_fileRows)
        ViewSync::enabled(row.remove, !importing);
    ViewSync::visible(m_files, !upload.files.empty());
    // A single sender leaves nothing to choose between, so the card appears from two on.
    ViewSync::visible(m_senders, upload.senders.size() >= 2);
    ViewSync::text(m_sendersPrompt, copy.t(u"upload_senders_prompt"_s));

    ViewSync::visible(m_masked, !upload.files.empty());
    const QString summary = upload.maskedPlaces < 1
                                ? copy.t(u"upload_masked_none"_s)
                                : copy.fill(u"upload_masked_pattern"_s, {{u"n"_s, Fmt::integer(upload.maskedPlaces)}});
    ViewSync::text(m_maskedCount, summary);
    ViewSync::text(m_maskedView, copy.t(u"upload_masked_view"_s));
    // Joins the count with the button's text, so a screen reader hears what the button refers to.
    // It reads the text back from the button and so must follow the line that sets it.
    ViewSync::accessibleName(m_maskedView, OnbLook::joined(copy.language(), summary, m_maskedView->text()));
    ViewSync::enabled(m_maskedView, !importing);
    ViewSync::text(m_maskedNote, copy.t(u"upload_masked_note"_s));

    // The finished texts are compared, not the counts, so a changed figure or cap that appears in
    // a line also triggers the rebuild.
    const QStringList excluded = excludedLines(m_model);
    if (reshaped || excluded != m_shownExcluded) {
        m_shownExcluded = excluded;
        rebuildExcluded(excluded);
    }
    ViewSync::visible(m_excluded, !excluded.isEmpty());
    ViewSync::text(m_excludedTitle, copy.t(u"upload_excluded_title"_s));
}
