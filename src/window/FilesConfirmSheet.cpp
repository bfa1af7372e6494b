/*
 * Builds a dialog from one copied plan: a refusal text, or the totals and a scrolling list of
 * documents, then the buttons. attach() ties such dialogs to the file flow: on each model change
 * it puts away a sheet whose plan is gone or different and opens one for a plan that has none.
 * Both ways out go through the flow, start by calling it and reject() by clearing its plan, so the
 * flow's plan and the sheet on screen stay in step.
 */
#include "window/FilesConfirmSheet.h"

#include "core/FileKeys.h"
#include "core/Fmt.h"
#include "widgets/Typesetting.h"
#include "core/UnitsTable.h"
#include "engine/answers/FilesRules.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "window/ElidedName.h"
#include "window/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int outerSpacing = 12;
constexpr int outerInset = 24;
constexpr int entrySpacing = 6;
constexpr int entryInset = 10;
constexpr int lineSpacing = 2;
constexpr int figureSpacing = 12;
constexpr int listRadius = 6;
// The list's border: the secondary colour at a quarter opacity.
constexpr int borderAlpha = 64;
constexpr double titleScale = 1.4;

// Gives every note the same object name; a caller that needs to tell its note apart renames it
// afterwards.
QLabel* note(const QString& text, QWidget* parent)
{
    QLabel* label = TextStyles::wrapping(TextStyles::Style::Caption, parent);
    label->setObjectName(u"files-confirm-note"_s);
    TextStyles::secondary(label);
    label->setText(text);
    return label;
}

} // namespace

QString FilesConfirmSheet::unitForm(const QString& key, const QString& unit)
{
    return FileKeys::unitForm(key, unit);
}

FilesConfirmSheet::FilesConfirmSheet(AppModel& model, FilesPlan plan, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
    , m_plan(std::move(plan))
{
    setObjectName(u"files-confirm-sheet"_s);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    const Strings& strings = m_model.strings();
    const QString unit = m_model.limits().unit;
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(outerSpacing);
    outer->setContentsMargins(outerInset, outerInset, outerInset, outerInset);

    auto* title = new QLabel(strings.t(u"files_confirm_title"_s), this);
    title->setObjectName(u"files-confirm-title"_s);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * titleScale);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    outer->addWidget(title);

    const std::vector<FilesPlan::File> going = m_plan.going();
    // A refusal replaces the whole list. m_list then stays null, which fitList() has to allow for.
    if (m_plan.refusal) {
        QLabel* refusal = TextStyles::wrapping(TextStyles::Style::Callout, this);
        refusal->setObjectName(u"files-confirm-refusal"_s);
        refusal->setText(reasonText(*m_plan.refusal));
        outer->addWidget(refusal);
    } else {
        // Documents can be going without one being rewritten; the totals would then have nothing
        // to count, so the sentence is left out.
        if (!going.empty() && m_plan.rewritten() >= 1) {
            QLabel* body = TextStyles::wrapping(TextStyles::Style::Callout, this);
            body->setObjectName(u"files-confirm-body"_s);
            body->setText(strings.fill(unitForm(u"files_confirm_body"_s, unit),
                                       {{u"files"_s, Fmt::integer(m_plan.rewritten())},
                                        {u"chars"_s, Fmt::integer(m_plan.totalChars)},
                                        {u"presses"_s, Fmt::integer(m_plan.totalPresses)}}));
            outer->addWidget(body);
        }
        m_list = new QScrollArea(this);
        m_list->setObjectName(u"files-confirm-list"_s);
        m_list->setWidgetResizable(true);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The selector names the list itself; a bare rule would be inherited by the widgets inside
        // and draw a border round them as well.
        m_list->setStyleSheet(u"#files-confirm-list { background-color: palette(base); border: 1px solid rgba(128, 128, 128, %1);"
                              u" border-radius: %2px; }"_s.arg(borderAlpha).arg(listRadius));
        // Has no parent at first: setWidget() below hands it to the scroll area, which then owns
        // it.
        auto* entries = new QWidget;
        entries->setObjectName(u"files-confirm-entries"_s);
        entries->setAutoFillBackground(false);
        auto* column = new QVBoxLayout(entries);
        column->setSpacing(entrySpacing);
        column->setContentsMargins(entryInset, entryInset, entryInset, entryInset);
        for (const FilesPlan::File& row : m_plan.files)
            column->addWidget(buildRow(row));
        // Takes up spare height below the last row, so that short lists keep their rows together
        // at the top.
        column->addStretch(1);
        m_list->setWidget(entries);
        outer->addWidget(m_list);
        if (!going.empty()) {
            QLabel* save = note(strings.t(u"files_confirm_note_save"_s), this);
            save->setObjectName(u"files-confirm-note-save"_s);
            outer->addWidget(save);
            if (m_plan.hasPDF()) {
                QLabel* pdf = note(strings.t(u"files_confirm_note_pdf"_s), this);
                pdf->setObjectName(u"files-confirm-note-pdf"_s);
                outer->addWidget(pdf);
            }
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!going.empty()) {
        auto* cancel = new QPushButton(strings.t(u"files_confirm_cancel"_s), this);
        cancel->setObjectName(u"files-confirm-cancel"_s);
        // An auto-default button becomes the default when it gets the focus; switching that off
        // leaves Enter elsewhere in the dialog with the start button.
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, &FilesConfirmSheet::reject);
        buttons->addWidget(cancel);
        auto* start = new QPushButton(strings.t(u"files_confirm_start"_s), this);
        start->setObjectName(u"files-confirm-start"_s);
        start->setDefault(true);
        connect(start, &QPushButton::clicked, this, [this] {
            // The flow puts the plan away itself; the host then closes the sheet.
            m_model.files().start();
        });
        buttons->addWidget(start);
    } else {
        // Escape closes this form too: QDialog's reject.
        auto* ok = new QPushButton(strings.t(u"files_confirm_none_ok"_s), this);
        ok->setObjectName(u"files-confirm-ok"_s);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &FilesConfirmSheet::reject);
        buttons->addWidget(ok);
    }
    outer->addLayout(buttons);
    Typesetting::applyApp(this);

    // Measured last, when every row and its text is in place.
    fitList();
}

void FilesConfirmSheet::fitList()
{
    if (!m_list)
        return;
    // As tall as the entries at the list's width (the sheet's, inside its margins), never taller
    // than the limit; beyond it the list scrolls.
    QWidget* entries = m_list->widget();
    // With a frame 1 pixel wide, the entries get 540 - 48 - 2 = 490 pixels. If they need 100
    // there, the list is 102 high; if they need 300, the limit holds it at 220.
    const int frame = 2 * m_list->frameWidth();
    const int forWidth = entries->heightForWidth(sheetWidth - 2 * outerInset - frame);
    // heightForWidth() is -1 for a layout that doesn't depend on width; the minimum hint then
    // decides.
    const int wanted = std::max(forWidth, entries->minimumSizeHint().height()) + frame;
    m_list->setFixedHeight(std::min(wanted, listMaxHeight));
}

// Fonts and style sheets can be settled as late as the first showing, which may change how the
// rows wrap, so the height taken in the constructor is worked out again.
void FilesConfirmSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitList();
}

// Resolves the key in three steps: first the form for the counting unit, then the form for
// "draft", and last the text in the current strings.
QString FilesConfirmSheet::reasonText(const QString& key) const
{
    return m_model.strings().t(m_model.formKey(m_model.unitKey(key), u"draft"_s));
}

// Builds one document's entry: a line with its name and, if it will be rewritten, its figures,
// then any notes below. The entry is returned without a parent, and the caller's layout adopts it.
QWidget* FilesConfirmSheet::buildRow(const FilesPlan::File& row)
{
    const Strings& strings = m_model.strings();
    auto* entry = new QWidget;
    entry->setObjectName(u"files-confirm-row"_s);
    entry->setProperty("path", row.path);
    auto* lines = new QVBoxLayout(entry);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(lineSpacing);

    auto* first = new QHBoxLayout;
    first->setSpacing(figureSpacing);
    auto* name = new ElidedName(row.name, entry);
    name->setObjectName(u"files-confirm-row-name"_s);
    if (row.error)
        TextStyles::secondary(name);
    // Stretch 1 against 0 gives the name all the room the figures leave. The figures have a fixed
    // width, so in a tight row it is the name that gets cut.
    first->addWidget(name, 1, Qt::AlignLeft | Qt::AlignTop);
    if (!row.error && !row.unchanged) {
        auto* figures = new QLabel(strings.fill(unitForm(u"files_confirm_row_pattern"_s, m_model.limits().unit),
                                                {{u"chars"_s, Fmt::integer(row.chars)},
                                                 {u"presses"_s, Fmt::integer(row.presses)}}),
                                   entry);
        figures->setObjectName(u"files-confirm-row-figures"_s);
        TextStyles::secondary(figures);
        figures->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        first->addWidget(figures, 0, Qt::AlignRight | Qt::AlignTop);
    }
    lines->addLayout(first);

    // An error outranks the unchanged state, so at most one of these two notes appears. The page
    // note below is decided separately and can follow either.
    if (row.error) {
        lines->addWidget(note(strings.t(FilesRules::questionReason(*row.error)), entry));
    } else if (row.unchanged) {
        lines->addWidget(note(strings.t(u"files_state_unchanged"_s), entry));
    }
    if (const std::optional<qint64> pages = FilesRules::pdfCutLine(row))
        lines->addWidget(note(strings.fill(u"files_pdf_cut"_s, {{u"pages"_s, Fmt::integer(*pages)}}), entry));
    return entry;
}

void FilesConfirmSheet::reject()
{
    // Only this sheet's own plan goes: a newer one has a sheet of its own.
    FilesFlow& flow = m_model.files();
    // Clearing the plan may bring attach()'s handler round to this very sheet before the call
    // returns. That handler only hides it and defers its deletion, so the base call below still
    // has a living object.
    if (flow.plan() && *flow.plan() == m_plan)
        flow.setPlan(std::nullopt);
    QDialog::reject();
}

void FilesConfirmSheet::attach(AppModel& model, QWidget* host)
{
    // The handler is copied into the connection and outlives this call, so the pointer to the
    // current sheet sits in shared storage. The guarded pointer turns null by itself when a closed
    // sheet is deleted.
    auto sheet = std::make_shared<QPointer<FilesConfirmSheet>>();
    const auto follow = [&model, host, sheet] {
        FilesConfirmSheet* shown = sheet->data();
        const std::optional<FilesPlan>& plan = model.files().plan();
        // Plans are compared by value: a model change that leaves the plan equal keeps the open
        // sheet, with its scroll position and focus.
        if (shown && (!plan || !(*plan == shown->plan()))) {
            // Put away by the flow (a start, a sign-out) or replaced by a newer plan.
            sheet->clear();
            shown->hide();
            // The change can come from one of the sheet's own button handlers, such as start, so
            // it must not be deleted until control is back in the event loop.
            shown->deleteLater();
            shown = nullptr;
        }
        if (plan && !shown) {
            shown = new FilesConfirmSheet(model, *plan, host->window());
            // A sheet the user closes deletes itself, which empties the guarded pointer and leaves
            // room for the next plan's sheet.
            shown->setAttribute(Qt::WA_DeleteOnClose);
            *sheet = shown;
            // open() returns at once, so the model's change signal is not held up while the
            // question stands.
            shown->open();
        }
    };
    // The host is the connection's context: when it is destroyed the handler is disconnected, so
    // the captured host pointer is not used after that.
    QObject::connect(&model, &AppModel::changed, host, follow);
}
