/*
 * Shows the model's masked items and the user's own mask words, and passes each wish to change
 * them on to the model. refresh() carries everything from the model to the widgets and rebuilds a
 * list only when its entries or the language moved. Typing takes its own path: wordEdited()
 * restarts a timer, the timer runs askLeft(), and the answer comes back into m_leftCount and
 * refresh(). The sheet does not close itself: the close button and reject() only lower a flag in
 * the model.
 */
#include "onboarding/MaskedSheet.h"

#include "core/DetachedTask.h"
#include "core/Fmt.h"
#include "onboarding/Capsule.h"
#include "onboarding/OnbLook.h"
#include "training/Onboarding.h"
#include "widgets/ViewSync.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int badgeInsetX = 9;
constexpr int badgeInsetY = 3;
constexpr int itemApart = 10;
constexpr int itemLinesApart = 3;
constexpr int itemDetailsApart = 8;
constexpr int itemsApart = 8;
constexpr int wordsApart = 6;
constexpr int sectionApart = 8;
constexpr int twoLines = 2;

// Any kind other than "company" is labelled as a name.
QString kindKey(const QString& kind)
{
    return kind == u"company"_s ? u"upload_masked_kind_company"_s : u"upload_masked_kind_name"_s;
}

QLabel* caption(QWidget* parent)
{
    QLabel* out = OnbLook::label(OnbLook::Size::Caption, parent);
    OnbLook::secondary(out);
    return out;
}

// A word shown in at most two lines.
QLabel* wordLabel(const QString& word, QWidget* parent)
{
    QLabel* out = OnbLook::label(OnbLook::Size::Callout, parent);
    out->setText(word);
    // The cap comes from the font the label has at this moment: with a line spacing of 18 it is
    // 36. Text beyond it is cut off, not scrolled.
    out->setMaximumHeight(out->fontMetrics().lineSpacing() * twoLines);
    return out;
}

// Returns the area and hands its inner column out through `column`, which the rebuild methods
// fill. The inner widget follows the area's width, so rows never need the horizontal bar that is
// switched off.
QScrollArea* scrolling(QVBoxLayout** column, int spacing, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inside = new QWidget(area);
    *column = new QVBoxLayout(inside);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    (*column)->setAlignment(Qt::AlignTop);
    // The layout has to be on the inner widget before this call, or the widget would not show.
    // From here the area owns it.
    area->setWidget(inside);
    return area;
}

// takeAt() passes the item to the caller, and an item does not own its widget, so both are
// deleted, the widget first because it is reached through the item. Pointers kept to buttons in
// the rows dangle afterwards; the callers empty their button lists at once.
void clear(QVBoxLayout* column)
{
    QLayoutItem* item = nullptr;
    while ((item = column->takeAt(0)) != nullptr) {
        delete item->widget();
        delete item;
    }
}

} // namespace

MaskedSheet::MaskedSheet(Onboarding& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(u"masked-sheet"_s);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    OnbLook::setSize(this, OnbLook::Size::Callout);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(rowsApart);

    m_title = OnbLook::label(OnbLook::Size::Headline, this);
    m_intro = OnbLook::label(OnbLook::Size::Body, this);
    m_storedNote = caption(this);
    column->addWidget(m_title);
    column->addWidget(m_intro);
    column->addWidget(m_storedNote);
    m_itemsArea = scrolling(&m_items, itemsApart, this);
    column->addWidget(m_itemsArea);
    m_more = caption(this);
    m_more->setObjectName(u"masked-more"_s);
    column->addWidget(m_more);
    m_empty = OnbLook::label(OnbLook::Size::Body, this);
    m_empty->setObjectName(u"masked-empty"_s);
    OnbLook::secondary(m_empty);
    column->addWidget(m_empty);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* words = new QVBoxLayout;
    words->setSpacing(sectionApart);
    m_wordsTitle = OnbLook::label(OnbLook::Size::Headline, this);
    m_wordsHint = caption(this);
    words->addWidget(m_wordsTitle);
    words->addWidget(m_wordsHint);
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(sectionApart);
    m_word = new QLineEdit(this);
    m_word->setObjectName(u"masked-word-field"_s);
    auto* kinds = new QWidget(this);
    kinds->setObjectName(u"masked-kind"_s);
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the other, and
    // kind() need only look at one of them.
    m_kinds = new QButtonGroup(kinds);
    m_kindName = new QPushButton(kinds);
    m_kindName->setObjectName(u"masked-kind-name"_s);
    m_kindCompany = new QPushButton(kinds);
    m_kindCompany->setObjectName(u"masked-kind-company"_s);
    for (QPushButton* segment : {m_kindName, m_kindCompany}) {
        segment->setCheckable(true);
        // Push buttons in a dialog are auto-default unless told otherwise, and would take Return
        // over from the close button when focused.
        segment->setAutoDefault(false);
        m_kinds->addButton(segment);
        kindRow->addWidget(segment);
    }
    m_add = new QPushButton(this);
    m_add->setObjectName(u"masked-word-add"_s);
    m_add->setAutoDefault(false);
    addRow->addWidget(m_word, 1);
    addRow->addWidget(kinds);
    addRow->addWidget(m_add);
    words->addLayout(addRow);
    m_left = caption(this);
    m_left->setObjectName(u"masked-word-left"_s);
    words->addWidget(m_left);
    m_wordsArea = scrolling(&m_words, wordsApart, this);
    words->addWidget(m_wordsArea);
    m_noWords = caption(this);
    m_noWords->setObjectName(u"masked-words-none"_s);
    words->addWidget(m_noWords);
    column->addLayout(words);

    m_refusal = OnbLook::label(OnbLook::Size::Callout, this);
    m_refusal->setObjectName(u"masked-refusal"_s);
    OnbLook::secondary(m_refusal);
    column->addWidget(m_refusal);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    m_close = new QPushButton(this);
    m_close->setObjectName(u"masked-close"_s);
    m_close->setDefault(true);
    closeRow->addWidget(m_close);
    column->addLayout(closeRow);

    m_leftWait.setSingleShot(true);
    m_leftWait.setInterval(leftDelay);
    connect(&m_leftWait, &QTimer::timeout, this, &MaskedSheet::askLeft);
    connect(m_word, &QLineEdit::textChanged, this, &MaskedSheet::wordEdited);
    // Return in the field adds the word; it does not close the sheet.
    m_word->installEventFilter(this);
    connect(m_add, &QPushButton::clicked, this, &MaskedSheet::add);
    connect(m_close, &QPushButton::clicked, this, [this] { m_model.setMaskSheetOpen(false); });
    connect(m_kinds, &QButtonGroup::buttonClicked, this, [this] { refresh(); });
    // Needs all widgets and connections in place, as it ends in refresh().
    reset();
}

// Walks the cluster boundaries and cuts at the one numbered `limit`. With a limit of 2, "abc" has
// boundaries at 1 and 2, so "ab" is returned. A letter with a combining accent counts once though
// it takes two code units. The limit must be at least 1, because the count is raised before it is
// compared.
QString MaskedSheet::cutToGraphemes(const QString& text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == limit)
            return text.left(finder.position());
    }
    return text;
}

// Return is swallowed even when add() does nothing, for an empty field or a busy model; passed on,
// it would reach the dialog and press the default button, which is close.
bool MaskedSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_word && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            add();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The base method is not called, so the dialog neither hides nor sends its rejected signal here.
void MaskedSheet::reject()
{
    m_model.setMaskSheetOpen(false);
}

QString MaskedSheet::kind() const
{
    return m_kindCompany->isChecked() ? u"company"_s : u"name"_s;
}

// Clearing the field runs wordEdited() only if there was text in it. The timer, the ask number and
// the count are therefore reset here as well, which covers a field that is already empty.
void MaskedSheet::reset()
{
    m_leftWait.stop();
    // Makes an answer still on its way count as outdated, so it cannot put a number into the fresh
    // sheet.
    ++m_leftAsk;
    m_word->clear();
    m_kindName->setChecked(true);
    m_leftCount.reset();
    refresh();
}

void MaskedSheet::wordEdited()
{
    const QString cut = cutToGraphemes(m_word->text(), wordLimit);
    if (cut != m_word->text()) {
        // Setting the text fires textChanged again and re-enters this method. A paste of 70
        // characters is cut to 60, and the second pass finds nothing to cut and does the rest. The
        // caret moves to the end.
        m_word->setText(cut);
        return; // the change of text comes back here
    }
    // One ask per quiet spell, for the word typed last; an empty field shows no count at once.
    ++m_leftAsk;
    // The old count belongs to the old word, so it goes at once and not only when the new answer
    // arrives.
    m_leftCount.reset();
    m_leftWait.stop();
    if (!m_word->text().trimmed().isEmpty())
        m_leftWait.start();
    refresh();
}

void MaskedSheet::askLeft()
{
    const QString word = m_word->text().trimmed();
    if (word.isEmpty())
        return;
    // An answer for a word typed over since, or for a sheet gone meanwhile, is dropped.
    DetachedTask::start(u"masked-left"_s, m_model.maskedLeft(word), this,
                        [this, ask = m_leftAsk](std::optional<qint64> left) {
                            // `ask` is the number at the time of asking. If it was 7 and a key was
                            // pressed since, m_leftAsk is 8 and the answer is ignored.
                            if (m_leftAsk != ask)
                                return;
                            // An answer without a number leaves the count empty, and refresh()
                            // then keeps the line hidden.
                            m_leftCount = left;
                            refresh();
                        });
}

// Sends the trimmed word with the chosen kind. The word stays in the field until the model calls
// back; clearing it then runs wordEdited(), which also drops the count.
void MaskedSheet::add()
{
    const QString word = m_word->text().trimmed();
    if (word.isEmpty() || m_model.maskBusy())
        return;
    // The callback may run after the sheet is deleted, and the guarded pointer is null by then.
    const QPointer<MaskedSheet> self(this);
    m_model.addMaskWord(word, kind(), [self] {
        if (self)
            self->m_word->clear();
    });
}

void MaskedSheet::rebuildItems()
{
    clear(m_items);
    m_keepButtons.clear();
    const Strings& copy = m_model.copy();
    for (size_t i = 0; i < m_shownItems.size(); ++i) {
        const OnbMaskedItem& item = m_shownItems[i];
        const QString index = QString::number(i);
        // Made without a parent; adding it to m_items at the end of the loop gives it to the
        // scroll area's inner widget.
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(itemApart);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(itemLinesApart);
        QLabel* word = wordLabel(item.w, row);
        word->setObjectName(u"masked-word-"_s + index);
        if (item.kept)
            OnbLook::secondary(word);
        texts->addWidget(word);
        auto* details = new QHBoxLayout;
        details->setSpacing(itemDetailsApart);
        auto* badge = new Capsule(Capsule::Look::SecondaryFill, badgeInsetX, badgeInsetY, row);
        badge->setText(copy.t(kindKey(item.kind)));
        details->addWidget(badge);
        QLabel* count = caption(row);
        count->setText(copy.fill(u"upload_masked_count_pattern"_s, {{u"n"_s, Fmt::integer(item.n)}}));
        details->addWidget(count);
        if (item.kept) {
            QLabel* kept = caption(row);
            kept->setText(copy.t(u"upload_masked_kept"_s));
            details->addWidget(kept);
        }
        details->addStretch(1);
        texts->addLayout(details);
        line->addLayout(texts, 1);
        auto* keep = new QPushButton(item.kept ? copy.t(u"upload_masked_unkeep"_s) : copy.t(u"upload_masked_keep"_s), row);
        keep->setObjectName(u"masked-keep-"_s + index);
        keep->setAutoDefault(false);
        // All these buttons read the same, so the word is added to tell them apart for a screen
        // reader.
        keep->setAccessibleName(keep->text() + u' ' + item.w);
        // The item is copied as it was when the row was built, and the click asks for the
        // opposite: a kept one is sent with false, to be hidden again. The row itself changes only
        // when refresh() sees a changed list.
        connect(keep, &QPushButton::clicked, this, [this, item] { m_model.keepMasked(item, !item.kept); });
        line->addWidget(keep, 0, Qt::AlignTop);
        m_items->addWidget(row);
        m_keepButtons.append(keep);
    }
}

// Works from m_shownWords, so refresh() has to store the new words before calling it. The word is
// copied into the click handler, which keeps it independent of that vector.
void MaskedSheet::rebuildWords()
{
    clear(m_words);
    m_removeButtons.clear();
    const Strings& copy = m_model.copy();
    for (size_t i = 0; i < m_shownWords.size(); ++i) {
        const OnbMaskWord& word = m_shownWords[i];
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(sectionApart);
        line->addWidget(wordLabel(word.w, row), 1);
        auto* badge = new Capsule(Capsule::Look::SecondaryFill, badgeInsetX, badgeInsetY, row);
        badge->setText(copy.t(kindKey(word.kind)));
        line->addWidget(badge);
        auto* remove = new QPushButton(copy.t(u"upload_words_remove"_s), row);
        remove->setObjectName(u"masked-word-remove-"_s + QString::number(i));
        remove->setAutoDefault(false);
        remove->setAccessibleName(remove->text() + u' ' + word.w);
        connect(remove, &QPushButton::clicked, this, [this, word] { m_model.removeMaskWord(word); });
        line->addWidget(remove);
        m_words->addWidget(row);
        m_removeButtons.append(remove);
    }
}

void MaskedSheet::refresh()
{
    const Strings& copy = m_model.copy();
    const OnbUpload& upload = m_model.upload();
    const bool busy = m_model.maskBusy();
    ViewSync::text(m_title, copy.t(u"upload_masked_title"_s));
    ViewSync::text(m_intro, copy.t(u"upload_masked_intro"_s));
    ViewSync::text(m_storedNote, copy.t(u"upload_masked_stored_note"_s));

    // Rows get their texts only when built, so a change of catalogue or language has to rebuild
    // them even if the entries are equal. The result is kept in `reshaped` because the shape is
    // stored right away and the words list below needs the comparison too.
    const QString shape = copy.origin() + copy.language();
    const bool reshaped = shape != m_shownShape;
    m_shownShape = shape;
    if (reshaped || upload.maskedItems != m_shownItems) {
        m_shownItems = upload.maskedItems;
        rebuildItems();
    }
    const bool found = !upload.maskedItems.empty();
    ViewSync::visible(m_itemsArea, found);
    // Grows with the rows up to the cap, then scrolls: 3 items give 174, while 4 would give 232
    // and are held at 230.
    m_itemsArea->setFixedHeight(itemsHeight(upload.maskedItems.size()));
    ViewSync::visible(m_more, found && upload.maskedMore >= 1);
    ViewSync::text(m_more, copy.fill(u"upload_masked_more_pattern"_s, {{u"n"_s, Fmt::integer(upload.maskedMore)}}));
    ViewSync::visible(m_empty, !found);
    ViewSync::text(m_empty, copy.t(u"upload_masked_none"_s));
    // Outside the rebuild condition, so that both old and newly built buttons follow the busy
    // state.
    for (QPushButton* keep : std::as_const(m_keepButtons))
        ViewSync::enabled(keep, !busy);

    ViewSync::text(m_wordsTitle, copy.t(u"upload_words_title"_s));
    ViewSync::text(m_wordsHint, copy.t(u"upload_words_hint"_s));
    const QString placeholder = copy.t(u"upload_words_placeholder"_s);
    if (m_word->placeholderText() != placeholder)
        m_word->setPlaceholderText(placeholder);
    ViewSync::text(m_kindName, copy.t(u"upload_masked_kind_name"_s));
    ViewSync::text(m_kindCompany, copy.t(u"upload_masked_kind_company"_s));
    ViewSync::text(m_add, copy.t(u"upload_words_add"_s));
    const bool typed = !m_word->text().trimmed().isEmpty();
    // The same two conditions that add() checks, since Return in the field reaches add() without
    // this button.
    ViewSync::enabled(m_add, typed && !busy);
    ViewSync::visible(m_left, typed && m_leftCount.has_value());
    // The 0 only fills the label while it is hidden; without a count the line above keeps it from
    // view.
    ViewSync::text(m_left, copy.fill(u"upload_words_count_pattern"_s, {{u"n"_s, Fmt::integer(m_leftCount.value_or(0))}}));

    if (reshaped || upload.maskWords != m_shownWords) {
        m_shownWords = upload.maskWords;
        rebuildWords();
    }
    const bool added = !upload.maskWords.empty();
    ViewSync::visible(m_wordsArea, added);
    // Three words fill the cap exactly, 3 * 40 = 120; from the fourth on the list scrolls.
    m_wordsArea->setFixedHeight(wordsHeight(upload.maskWords.size()));
    ViewSync::visible(m_noWords, !added);
    ViewSync::text(m_noWords, copy.t(u"upload_words_none"_s));
    for (QPushButton* remove : std::as_const(m_removeButtons))
        ViewSync::enabled(remove, !busy);

    const auto refusal = m_model.refusalKey();
    ViewSync::visible(m_refusal, refusal.has_value());
    ViewSync::text(m_refusal, refusal ? m_model.errorLine(*refusal) : QString());
    ViewSync::text(m_close, copy.t(u"upload_masked_close"_s));
}
