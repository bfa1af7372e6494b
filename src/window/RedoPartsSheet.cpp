/*
 * A window-modal dialog listing the parts that can be redone, each with its remaining count. The
 * model decides whether it is shown: attach listens to the model's changes and opens, refreshes or
 * closes the dialog to follow it. A click on a row only asks the model to redo that part, and
 * cancelling only lowers the model's flag before closing. refresh compares a key of the shown
 * content and rebuilds the rows only when that has changed.
 */
#include "window/RedoPartsSheet.h"

#include "core/Strings.h"
#include "widgets/Typesetting.h"
#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int outerSpacing = 14;
constexpr int outerInset = 24;
constexpr int rowSpacing = 6;
constexpr int labelSpacing = 12;
constexpr int rowInset = 2;
// Room between the rows' counts and the list's scroll bar, kept whether or not the bar shows so
// that the counts stand in one column.
constexpr int scrollBarGap = 10;
constexpr double tagFillOpacity = 0.15;

// What the rows show; an equal key keeps the rows as they are.
QString rowsKey(const std::optional<AppModel::RedoView>& view, const Strings& strings)
{
    // With the language "en", an edited part 2 with one redo left and the head "Intro" gives
    // "en|2:1:e:Intro". The language is included because the row texts are translated. No view and
    // a view without parts give the same key, and both show no rows.
    QString key = strings.language();
    if (!view)
        return key;
    for (const RedoPart& p : view->parts)
        key += u'|' + QString::number(p.i) + u':' + QString::number(p.left) + u':' + (p.edited ? u'e' : u'-')
            + u':' + p.head;
    return key;
}

QWidget* editedTag(const QString& text)
{
    auto* tag = new QLabel(text);
    tag->setObjectName(u"redo-part-edited-tag"_s);
    QFont font = tag->font();
    // Relative to the inherited size, so 10 points become 8.5.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    tag->setFont(font);
    const QColor fill = [tag] {
        QColor c = tag->palette().color(QPalette::PlaceholderText);
        c.setAlphaF(tagFillOpacity);
        return c;
    }();
    // HexArgb keeps the alpha in the colour's name; the default format would drop it and the fill
    // would be opaque.
    tag->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; padding: 1px 6px; }"_s.arg(fill.name(QColor::HexArgb)));
    tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return tag;
}

} // namespace

RedoPartsSheet::RedoPartsSheet(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(u"redo-parts-sheet"_s);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(outerSpacing);
    outer->setContentsMargins(outerInset, outerInset, outerInset, outerInset);

    auto* title = new QLabel;
    // refresh finds the title and the cancel button again by these object names, so a rename must
    // be made in both places.
    title->setObjectName(u"redo-part-title"_s);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    outer->addWidget(title);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"redo-part-list"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(listMaxHeight);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setSpacing(rowSpacing);
    m_rowsLayout->setContentsMargins(0, 0, scrollBarGap, 0);
    // The stretch stays last, as rows are inserted before it, and holds a short list at the top.
    m_rowsLayout->addStretch();
    scroll->setWidget(m_rows);
    outer->addWidget(scroll);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* cancel = new QPushButton;
    cancel->setObjectName(u"redo-part-cancel"_s);
    // Otherwise the dialog could take it as its default button and Enter would cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &RedoPartsSheet::reject);
    bottom->addWidget(cancel);
    outer->addLayout(bottom);

    Typesetting::applyApp(this);
    refresh();
}

// Title and button texts are brought up to date on each call, the rows only on a new key.
// Unchanged rows survive, along with their keyboard focus and the scroll position.
void RedoPartsSheet::refresh()
{
    const Strings& strings = m_model.strings();
    if (auto* title = findChild<QLabel*>(u"redo-part-title"_s); title && title->text() != strings.t(u"redo_part_title"_s))
        title->setText(strings.t(u"redo_part_title"_s));
    if (auto* cancel = findChild<QPushButton*>(u"redo-part-cancel"_s))
        cancel->setText(strings.t(u"cancel_button"_s));

    const std::optional<AppModel::RedoView> view = m_model.redoView();
    const QString key = rowsKey(view, strings);
    if (key == m_shownKey)
        return;
    m_shownKey = key;
    // Deleted later, not at once: a click on a row calls the model, whose change can lead back
    // here while that button is still sending its signal.
    for (QWidget* row : std::as_const(m_rowWidgets))
        row->deleteLater();
    m_rowWidgets.clear();
    if (!view)
        return;
    int at = 0;
    for (const RedoPart& part : view->parts) {
        // Copied for the click handler, which outlives the local view that part belongs to.
        const int i = part.i;
        auto* row = new QPushButton;
        row->setObjectName(u"redo-part-"_s + QString::number(i));
        row->setFlat(true);
        row->setAutoDefault(false);
        // A part with no redo left is still listed, but cannot be clicked.
        row->setEnabled(part.left >= 1);
        auto* label = new QHBoxLayout(row);
        label->setSpacing(labelSpacing);
        label->setContentsMargins(0, rowInset, 0, rowInset);
        auto* text = new QLabel(strings.fill(u"redo_part_row_pattern"_s, {{u"i"_s, QString::number(i)}, {u"head"_s, part.head}}));
        text->setObjectName(u"redo-part-text"_s);
        text->setWordWrap(true);
        // Drawn from the top of the room it gets (not centred in it), so its first line is the
        // line of the count beside it, however tall the row.
        text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        // The labels lie on top of the button; letting the mouse through makes the whole row act
        // as one button.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Top-aligned only: a wrapping label aligned left too is held to the width it guesses
        // for itself, half the row, while the row's height is reckoned at the width it offers.
        label->addWidget(text, 1, Qt::AlignTop);
        if (part.edited) {
            QWidget* tag = editedTag(strings.t(u"redo_part_edited_tag"_s));
            tag->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->addWidget(tag, 0, Qt::AlignTop);
        }
        auto* left = new QLabel(strings.fill(u"redo_part_left_pattern"_s, {{u"n"_s, QString::number(part.left)}}));
        left->setObjectName(u"redo-part-left"_s);
        left->setForegroundRole(QPalette::PlaceholderText);
        left->setAttribute(Qt::WA_TransparentForMouseEvents);
        left->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        label->addWidget(left, 0, Qt::AlignTop);
        // A push button reckons its size from its own text and icon, and here it has neither, so
        // the height has to be taken from the layout inside it.
        row->setMinimumHeight(label->sizeHint().height());
        // The sheet does not close itself here; the handler in attach closes it once the model no
        // longer wants it shown.
        connect(row, &QPushButton::clicked, this, [this, i] { m_model.redoPart(i); });
        m_rowsLayout->insertWidget(at++, row);
        m_rowWidgets.append(row);
    }
}

// Cancel and Escape both end up here. The model is told first, because with the flag still up the
// next change would open the sheet again.
void RedoPartsSheet::reject()
{
    m_model.setRedoPartsOpen(false);
    QDialog::reject();
}

// Nothing is shown at the time of the call; the first look at the model comes with its next
// change.
void RedoPartsSheet::attach(AppModel& model, QWidget* host)
{
    // Shared, because connect stores a copy of the handler and the pointer must last from one call
    // to the next. The QPointer inside turns null when the dialog is deleted, so a later change
    // makes a new one.
    auto sheet = std::make_shared<QPointer<RedoPartsSheet>>();
    const auto follow = [&model, host, sheet] {
        RedoPartsSheet* shown = sheet->data();
        if (model.redoPartsShown()) {
            if (!shown) {
                shown = new RedoPartsSheet(model, host->window());
                shown->setAttribute(Qt::WA_DeleteOnClose);
                *sheet = shown;
                // Returns at once instead of blocking. The pointer is stored before this, so a
                // change that arrives during opening finds this sheet and does not make a second.
                shown->open();
            } else {
                shown->refresh();
            }
        } else if (shown) {
            // Closed by the model (a chosen part began, a sign-out): the flag is already down.
            sheet->clear();
            shown->hide();
            shown->deleteLater();
        }
    };
    // With host as the context, the connection ends when host is destroyed, so the handler cannot
    // use a dead pointer.
    QObject::connect(&model, &AppModel::changed, host, follow);
}
