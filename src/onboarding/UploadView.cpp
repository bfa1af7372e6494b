/*
 * Builds the upload page once and from then on brings the widgets in line with the model. The
 * constructor makes the card, the reading line and the material list and ends with enter(), which
 * takes the source and the open state of the paste box from the model and calls refresh(). Drops,
 * chosen files and pasted text go to the model, while a click on a source or on the paste toggle
 * changes a local choice, m_source or m_pasteOpen, and refreshes. The source buttons are arranged
 * by width, and the numbered steps are built again only when what they were built for has changed.
 */
#include "onboarding/UploadView.h"

#include "onboarding/Card.h"
#include "onboarding/DropZone.h"
#include "onboarding/OnbEditor.h"
#include "onboarding/OnbLook.h"
#include "onboarding/OpenPanel.h"
#include "onboarding/PanelButton.h"
#include "onboarding/UploadMaterial.h"
#include "training/GuideRules.h"
#include "training/Onboarding.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int chooserRowsApart = 8;
constexpr int gridApart = 8;
constexpr int sourceInsetX = 10;
constexpr int sourceInsetY = 7;
constexpr int sourceRadius = 7;
constexpr int stepsInset = 12;
constexpr int stepsRowsApart = 6;
constexpr int stepNumberApart = 8;
constexpr int openPasteGap = 2;
constexpr int dropRowsApart = 10;
constexpr int dropRoom = 22;
constexpr int pasteRowsApart = 8;
constexpr int pasteBelowLabel = 6;
constexpr int readingApart = 8;

// The engine reads no PDF: its place is not offered.
const QStringList& unreadSources()
{
    static const QStringList ids{u"pdf"_s};
    return ids;
}

QLabel* caption(QWidget* parent, bool readable = false)
{
    QLabel* out = OnbLook::label(OnbLook::Size::Caption, parent);
    if (!readable)
        OnbLook::secondary(out);
    return out;
}

// Looks an id up among the shown sources and hands back a copy of its entry. No id, or one that
// offeredSources() leaves out, gives none: "pdf" is refused here even when shownSources() lists
// it, so a source coming from the model opens no steps for a place that has no button.
std::optional<GuideRules::SourceChoice> offered(const std::optional<QString>& id)
{
    if (!id || !UploadView::offeredSources().contains(*id))
        return std::nullopt;
    for (const GuideRules::SourceChoice& choice : GuideRules::shownSources()) {
        if (choice.id == *id)
            return choice;
    }
    return std::nullopt;
}

} // namespace

// Widgets are added in the order they stand on the page, so buildChooser() has to run before the
// drop zone is added and buildPasteBox() after the notes. Whatever refresh() touches, the material
// list included, must exist before the closing enter().
UploadView::UploadView(Onboarding& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"onb-upload"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowsApart);

    auto* card = new Card(this);
    card->setObjectName(u"upload-top"_s);
    m_useLine = OnbLook::label(OnbLook::Size::Callout, card);
    m_useLine->setObjectName(u"upload-use-line"_s);
    OnbLook::semibold(m_useLine);
    m_mixNote = OnbLook::label(OnbLook::Size::Callout, card);
    OnbLook::secondary(m_mixNote);
    m_ownOnly = OnbLook::label(OnbLook::Size::Callout, card);
    m_floorNote = OnbLook::label(OnbLook::Size::Callout, card);
    m_floorNote->setObjectName(u"upload-floor-note"_s);
    // Gone once something is counted, it leaves its room: the drop zone and its button stay
    // where the first choice was made.
    ViewSync::keepsRoom(m_floorNote, true);
    for (QLabel* line : {m_useLine, m_mixNote, m_ownOnly, m_floorNote})
        card->column()->addWidget(line);
    buildChooser(card);

    m_drop = new DropZone([this](const QList<QUrl>& urls) { m_model.addFiles(urls); }, card);
    m_drop->setObjectName(u"upload-drop"_s);
    auto* drop = new QVBoxLayout(m_drop);
    drop->setContentsMargins(dropRoom, dropRoom, dropRoom, dropRoom);
    drop->setSpacing(dropRowsApart);
    m_dropHint = OnbLook::label(OnbLook::Size::Callout, m_drop);
    m_dropHint->setAlignment(Qt::AlignCenter);
    OnbLook::secondary(m_dropHint);
    m_choose = new QPushButton(m_drop);
    m_choose->setObjectName(u"upload-choose"_s);
    drop->addWidget(m_dropHint);
    drop->addWidget(m_choose, 0, Qt::AlignHCenter);
    card->column()->addWidget(m_drop);

    m_formats = caption(card);
    m_mailHint = caption(card);
    m_privacy = caption(card, true);
    m_privacy->setObjectName(u"upload-privacy"_s);
    for (QLabel* line : {m_formats, m_mailHint, m_privacy})
        card->column()->addWidget(line);
    buildPasteBox(card);
    column->addWidget(card);

    m_reading = new QWidget(this);
    m_reading->setObjectName(u"upload-reading"_s);
    auto* reading = new QHBoxLayout(m_reading);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->setSpacing(readingApart);
    reading->addWidget(Badge::spinner(m_reading, OnbLook::spinnerWidth));
    m_readingText = OnbLook::label(OnbLook::Size::Callout, m_reading);
    OnbLook::secondary(m_readingText);
    reading->addWidget(m_readingText, 1);
    column->addWidget(m_reading);

    m_material = new UploadMaterial(model, this);
    column->addWidget(m_material);

    connect(m_choose, &QPushButton::clicked, this, &UploadView::choose);
    connect(m_material, &UploadMaterial::removing, this, &UploadView::removing);
    enter();
}

// Makes one button for each offered source, in the order of offeredSources(). refresh() later
// pairs the buttons with that list by index, so the two have to keep the same length and order for
// as long as the view lives.
void UploadView::buildChooser(Card* card)
{
    m_chooser = new QWidget(card);
    m_chooser->setObjectName(u"upload-sources"_s);
    auto* rows = new QVBoxLayout(m_chooser);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(chooserRowsApart);
    m_sourcePrompt = OnbLook::label(OnbLook::Size::Callout, m_chooser);
    OnbLook::semibold(m_sourcePrompt);
    rows->addWidget(m_sourcePrompt);
    m_sourceGrid = new QGridLayout;
    m_sourceGrid->setSpacing(gridApart);
    rows->addLayout(m_sourceGrid);
    for (const QString& id : offeredSources()) {
        auto* button = new PanelButton(sourceInsetX, sourceInsetY, sourceRadius, m_chooser);
        button->setObjectName(u"upload-source-"_s + id);
        QLabel* name = OnbLook::label(OnbLook::Size::Callout, button);
        name->setText(m_model.copy().t(u"source_"_s + id + u"_name"_s));
        button->addToFace(name);
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            // A click on the chosen source takes the choice back, and a click on another one
            // replaces it. The id is captured by value because the loop's variable is gone by the
            // time of the click.
            m_source = m_source == id ? std::nullopt : std::optional<QString>(id);
            refresh();
        });
        m_sourceButtons.append(button);
    }
    m_steps = new QWidget(m_chooser);
    m_steps->setObjectName(u"upload-source-steps"_s);
    m_steps->setAttribute(Qt::WA_StyledBackground);
    m_steps->setStyleSheet(u"#upload-source-steps { background: rgba(128, 128, 128, 18); border-radius: 8px; }"_s);
    auto* steps = new QVBoxLayout(m_steps);
    steps->setContentsMargins(stepsInset, stepsInset, stepsInset, stepsInset);
    steps->setSpacing(stepsRowsApart);
    rows->addWidget(m_steps);
    m_skipNote = caption(m_chooser);
    m_otherNote = caption(m_chooser);
    rows->addWidget(m_skipNote);
    rows->addWidget(m_otherNote);
    card->column()->addWidget(m_chooser);
    // m_sourceColumns starts at 0 and the computed count is at least 1, so this first call does
    // place the buttons; without it they would be in no layout until a resize.
    layOutSources();
}

void UploadView::buildPasteBox(Card* card)
{
    m_pasteToggle = new QToolButton(card);
    m_pasteToggle->setObjectName(u"upload-paste-toggle"_s);
    m_pasteToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pasteToggle->setAutoRaise(true);
    m_pasteToggle->setCheckable(true);
    OnbLook::setSize(m_pasteToggle, OnbLook::Size::Callout);
    OnbLook::semibold(m_pasteToggle);
    card->column()->addWidget(m_pasteToggle);

    m_pasteBody = new QWidget(card);
    m_pasteBody->setObjectName(u"upload-paste-box"_s);
    auto* rows = new QVBoxLayout(m_pasteBody);
    // The top margin is the wanted gap less Card::spacing, so that a gap of that size already left
    // by the card brings the total to pasteBelowLabel, which is 6.
    rows->setContentsMargins(0, pasteBelowLabel - Card::spacing, 0, 0);
    rows->setSpacing(pasteRowsApart);
    m_paste = new OnbEditor([this] { return m_model.pasteText(); },
                            [this](const QString& text) { m_model.setPasteText(text); },
                            [this] { m_model.pasteChanged(); }, pasteHeight, m_pasteBody);
    m_paste->setObjectName(u"upload-paste-editor"_s);
    rows->addWidget(m_paste);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_pasteButton = new QPushButton(m_pasteBody);
    m_pasteButton->setObjectName(u"upload-paste-add"_s);
    buttonRow->addWidget(m_pasteButton);
    rows->addLayout(buttonRow);
    card->column()->addWidget(m_pasteBody);

    // The signal is clicked and not toggled because refresh() calls setChecked() itself: that
    // emits toggled but not clicked, so the view's own correction does not come back as a wish of
    // the user.
    connect(m_pasteToggle, &QToolButton::clicked, this, [this](bool open) { setPasteOpen(open); });
    connect(m_pasteButton, &QPushButton::clicked, this, [this] {
        // The same condition sets the button's enabled state in refresh(); it is tested again here
        // since the model can have changed after the last refresh. Text of nothing but spaces and
        // line breaks counts as empty.
        if (!m_model.importing() && !m_model.pasteText().trimmed().isEmpty())
            m_model.addPaste();
    });
}

QStringList UploadView::offeredSources()
{
    QStringList ids;
    for (const GuideRules::SourceChoice& choice : GuideRules::shownSources()) {
        if (!unreadSources().contains(choice.id))
            ids.append(choice.id);
    }
    return ids;
}

QList<QUrl> UploadView::fileUrls(const QMimeData& data)
{
    QList<QUrl> out;
    // The test goes by the scheme of the URL alone and looks nothing up on the disk: a file: URL
    // is kept even when nothing is there, and an https: one is dropped.
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            out.append(url);
    }
    return out;
}

// Noting the model's source as seen while taking it keeps refresh() from treating it as a change.
// The paste box opens for any text that is not empty, spaces included, although the add button
// stays off until there is something besides white space.
void UploadView::enter()
{
    m_seenShotsSource = m_model.shotsSource();
    m_source = m_model.shotsSource();
    m_pasteOpen = !m_model.pasteText().isEmpty();
    refresh();
}

void UploadView::setPasteOpen(bool open)
{
    m_pasteOpen = open;
    refresh();
}

// Opens a panel that does not block: it is shown, the function returns, and the files arrive in
// the accepted handler. While an import is running the call does nothing.
void UploadView::choose()
{
    if (m_model.importing())
        return;
    auto* panel = new OpenPanel(m_model.copy().t(u"upload_formats"_s), this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::NonModal);
    panel->setWindowFlag(Qt::Window);
    const QPointer<UploadView> self(this);
    // The handler can still read the panel: deletion on close is put off until control is back in
    // the event loop, which is after accepted has been emitted.
    connect(panel, &QDialog::accepted, this, [self, panel] {
        if (self)
            self->m_model.addFiles(panel->chosen());
    });
    panel->show();
}

// Fits in as many columns of at least sourceColumnMin as the width allows. The gap is added on
// both sides of the division because n columns have only n - 1 gaps between them: at 480 wide,
// (480 + 8) / (150 + 8) gives 3, while at 465 it is 473 / 158, so 2.
void UploadView::layOutSources()
{
    const int available = qMax(m_chooser->width(), sourceColumnMin);
    const int columns = qMax(1, (available + gridApart) / (sourceColumnMin + gridApart));
    if (columns == m_sourceColumns)
        return;
    m_sourceColumns = columns;
    for (PanelButton* button : std::as_const(m_sourceButtons))
        m_sourceGrid->removeWidget(button);
    // Filled row by row: with 3 columns, the button at index 4 goes to row 1, column 1.
    for (int i = 0; i < m_sourceButtons.size(); ++i)
        m_sourceGrid->addWidget(m_sourceButtons[i], i / columns, i % columns);
}

void UploadView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutSources();
}

// Shows the steps of the chosen source and keeps the rows from one refresh to the next. m_stepsFor
// records what they were built for: the id together with origin and language, so the same source
// is built again when either of those changes. Clearing the choice only hides the box, and
// choosing the same source again shows the rows already there.
void UploadView::refreshSteps()
{
    const auto choice = offered(m_source);
    ViewSync::visible(m_steps, choice.has_value());
    const QString shape = choice ? choice->id + m_model.copy().origin() + m_model.copy().language() : QString();
    if (!choice || shape == m_stepsFor)
        return;
    m_stepsFor = shape;
    QLayoutItem* item = nullptr;
    while ((item = m_steps->layout()->takeAt(0)) != nullptr) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    const Strings& copy = m_model.copy();
    auto* rows = static_cast<QVBoxLayout*>(m_steps->layout());
    QLabel* name = OnbLook::label(OnbLook::Size::Callout, m_steps);
    OnbLook::semibold(name);
    name->setText(copy.t(choice->nameKey()));
    rows->addWidget(name);
    const QStringList keys = choice->stepKeys();
    for (int i = 0; i < keys.size(); ++i) {
        auto* row = new QWidget(m_steps);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(stepNumberApart);
        QLabel* number = OnbLook::label(OnbLook::Size::Callout, row, false);
        number->setText(QString::number(i + 1) + u'.');
        OnbLook::secondary(number);
        number->setAccessibleName(QString());
        QLabel* text = OnbLook::label(OnbLook::Size::Callout, row);
        text->setText(copy.t(keys[i]));
        line->addWidget(number, 0, Qt::AlignTop);
        line->addWidget(text, 1);
        rows->addWidget(row);
    }
    if (choice->pasteRedirect) {
        rows->addSpacing(openPasteGap);
        auto* open = new QPushButton(copy.t(u"upload_source_open_paste"_s), m_steps);
        open->setObjectName(u"upload-source-open-paste"_s);
        // This only opens the box; unlike the toggle, a second press does not close it.
        connect(open, &QPushButton::clicked, this, [this] { setPasteOpen(true); });
        auto* line = new QHBoxLayout;
        line->addWidget(open);
        line->addStretch(1);
        rows->addLayout(line);
    }
}

void UploadView::refresh()
{
    // The user's pick is local to the view and survives a refresh; only a source that has changed
    // in the model since it was last seen replaces it. While the model stays at none, a picked
    // source stays too, and once the model names one, that one is shown.
    if (m_model.shotsSource() != m_seenShotsSource) {
        m_seenShotsSource = m_model.shotsSource();
        m_source = m_model.shotsSource();
    }
    const Strings& copy = m_model.copy();
    const OnbUpload& upload = m_model.upload();
    const auto useLine = m_model.useLine();
    ViewSync::visible(m_useLine, useLine.has_value());
    ViewSync::visible(m_mixNote, useLine.has_value());
    ViewSync::text(m_useLine, useLine.value_or(QString()));
    ViewSync::text(m_mixNote, copy.t(u"upload_mix_note"_s));
    ViewSync::text(m_ownOnly, copy.t(u"upload_own_only"_s));
    ViewSync::visible(m_floorNote, upload.counted == 0);
    ViewSync::text(m_floorNote, m_model.floorLine(u"upload_floor_note"_s, {}));

    ViewSync::visible(m_chooser, !m_sourceButtons.isEmpty());
    ViewSync::text(m_sourcePrompt, copy.t(u"upload_source_prompt"_s));
    const QStringList ids = offeredSources();
    for (int i = 0; i < m_sourceButtons.size(); ++i) {
        m_sourceButtons[i]->setChosen(m_source == ids[i]);
        if (auto* name = m_sourceButtons[i]->findChild<QLabel*>())
            ViewSync::text(name, copy.t(u"source_"_s + ids[i] + u"_name"_s));
    }
    refreshSteps();
    ViewSync::text(m_skipNote, copy.t(u"upload_source_skip_note"_s));
    ViewSync::text(m_otherNote, copy.t(u"upload_source_other_note"_s));

    ViewSync::text(m_dropHint, copy.t(u"upload_drop_hint"_s));
    ViewSync::text(m_choose, copy.t(u"upload_choose_button"_s));
    ViewSync::enabled(m_choose, !m_model.importing());
    ViewSync::text(m_formats, copy.t(u"upload_formats"_s));
    const QString mailHint = copy.t(u"upload_mail_hint"_s);
    ViewSync::visible(m_mailHint, !mailHint.isEmpty());
    ViewSync::text(m_mailHint, mailHint);
    ViewSync::text(m_privacy, copy.t(u"upload_privacy_note"_s));

    ViewSync::text(m_pasteToggle, copy.t(u"upload_paste_label"_s));
    m_pasteToggle->setArrowType(m_pasteOpen ? Qt::DownArrow : Qt::RightArrow);
    // The button flips its own checked state on a click, but a change from elsewhere, such as
    // enter() or the button under the steps, has to be carried over here.
    if (m_pasteToggle->isChecked() != m_pasteOpen)
        m_pasteToggle->setChecked(m_pasteOpen);
    ViewSync::visible(m_pasteBody, m_pasteOpen);
    ViewSync::typeset(m_paste, m_model.lang());
    const QString placeholder = copy.t(u"upload_paste_placeholder"_s);
    if (m_paste->placeholderText() != placeholder)
        m_paste->setPlaceholderText(placeholder);
    ViewSync::accessibleName(m_paste, copy.t(u"upload_paste_label"_s));
    m_paste->refresh();
    ViewSync::text(m_pasteButton, copy.t(u"upload_paste_button"_s));
    ViewSync::enabled(m_pasteButton, !m_model.importing() && !m_model.pasteText().trimmed().isEmpty());

    ViewSync::visible(m_reading, m_model.importing());
    ViewSync::text(m_readingText, copy.t(u"upload_reading"_s));
    m_material->refresh();
}
