/*
 * Shows the key-point form: a menu of uses, one input block per field of the model's schema, and a
 * foldable preview of the assembled text. Change signals from both models lead to refresh, which
 * rebuilds the blocks only when the schema or the writing language differs from what they were
 * built for, and otherwise just updates texts and states in place. Edits go straight to the model
 * through the bindings, and the use choice and the preview's open state live there too, so the
 * pane holds widgets and what it needs to tell when to rebuild.
 */
#include "window/KeypointFieldsPane.h"

#include "widgets/Typesetting.h"
#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "widgets/Badge.h"
#include "window/MultiLineField.h"
#include "window/SingleLineField.h"
#include "window/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using TextStyles::Style;

namespace {

// Wraps the model's getter and setter in the type the input widgets take. The lambdas capture the
// binding by value, because the widgets call them long after the argument passed in here is gone.
TextBinding bound(const KeypointFieldsModel::Binding& binding)
{
    return TextBinding{[binding] { return binding.get(); }, [binding](const QString& text) { binding.set(text); }};
}

} // namespace

// Each id serves twice: as the data of its menu item and as the ending of its text key, so "blog"
// is shown with the text of "kp_use_blog". A new id needs such a text.
const QStringList& KeypointFieldsPane::uses()
{
    static const QStringList list{u"work_mail"_s, u"work_doc"_s, u"blog"_s, u"sns"_s,
                                  u"essay"_s,     u"paper"_s,    u"article"_s, u"general"_s};
    return list;
}

KeypointFieldsPane::KeypointFieldsPane(AppModel& model, KeypointFieldsModel& kp, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_kp(kp)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"kp-fields"_s);
    // The content takes the width of the viewport and wraps within it, which is why the horizontal
    // bar can stay off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(u"QScrollArea#kp-fields { background: palette(base); border: 1px solid rgba(128, 128, 128, 64);"
                            u" border-radius: %1px; }"_s.arg(cornerRadius));
    outer->addWidget(m_scroll);

    auto* content = new QWidget;
    content->setObjectName(u"kp-fields-content"_s);
    content->setAutoFillBackground(true);
    content->setBackgroundRole(QPalette::Base);
    // Given to the scroll area while still empty: it measures what it holds at once, and the
    // pane is mostly hidden at the start; the layout runs when it is shown.
    m_scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    column->setSpacing(partSpacing);

    auto* useRow = new QHBoxLayout;
    useRow->setSpacing(rowSpacing);
    m_useCaption = new QLabel(content);
    TextStyles::secondary(m_useCaption);
    m_useCaption->setAlignment(Qt::AlignVCenter);
    m_use = new QToolButton(content);
    m_use->setObjectName(u"kp-use"_s);
    m_use->setAutoRaise(true);
    m_use->setPopupMode(QToolButton::InstantPopup);
    m_use->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_useMenu = new QMenu(m_use);
    // The items get their texts and check marks in refreshUseMenu, which finds each use again
    // through the item's data.
    for (const QString& use : uses()) {
        QAction* item = m_useMenu->addAction(QString());
        item->setData(use);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, use] { chooseUse(use); });
    }
    m_use->setMenu(m_useMenu);
    useRow->addWidget(m_useCaption, 0, Qt::AlignVCenter);
    useRow->addWidget(m_use, 1, Qt::AlignVCenter | Qt::AlignLeading);
    column->addLayout(useRow);

    // The blocks have a column of their own, so rebuildFields can simply append them and they
    // still land between the use row and the preview.
    m_fieldsColumn = new QVBoxLayout;
    m_fieldsColumn->setSpacing(partSpacing);
    column->addLayout(m_fieldsColumn);

    m_preview = new QWidget(content);
    m_preview->setObjectName(u"kp-preview"_s);
    auto* preview = new QVBoxLayout(m_preview);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(rowSpacing);
    m_previewToggle = Badge::link(m_preview);
    m_previewToggle->setObjectName(u"kp-preview-toggle"_s);
    // The open state is read from the model at the time of the click, not from the button, and
    // refreshPreview then sets the caption to match.
    connect(m_previewToggle, &QPushButton::clicked, this, [this] { m_kp.setPreviewShown(!m_kp.previewShown()); });
    preview->addWidget(m_previewToggle, 0, Qt::AlignLeading);
    m_previewText = TextStyles::wrapping(Style::Callout, m_preview);
    m_previewText->setObjectName(u"kp-preview-text"_s);
    m_previewText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_previewText->setStyleSheet(u"QLabel#kp-preview-text { background: rgba(128, 128, 128, 20); border-radius: %1px;"
                                 u" padding: %2px; }"_s.arg(cornerRadius).arg(previewPadding));
    preview->addWidget(m_previewText);
    m_previewNote = TextStyles::wrapping(Style::Caption, m_preview);
    TextStyles::secondary(m_previewNote);
    preview->addWidget(m_previewNote);
    m_previewEmpty = TextStyles::wrapping(Style::Caption, m_preview);
    TextStyles::secondary(m_previewEmpty);
    preview->addWidget(m_previewEmpty);
    column->addWidget(m_preview);
    // Takes the spare height, so a short form stays at the top.
    column->addStretch(1);

    connect(&m_model, &AppModel::changed, this, &KeypointFieldsPane::refresh);
    connect(&m_kp, &KeypointFieldsModel::changed, this, &KeypointFieldsPane::refresh);
    refresh();
}

// The order matters: the blocks must match the schema before refreshFields fills them, and the
// three steps after the check need a schema, as refreshUseMenu dereferences it untested.
void KeypointFieldsPane::refresh()
{
    const std::optional<KPSchema>& schema = m_kp.schema();
    m_scroll->setVisible(schema.has_value());
    // Compares whole schemas, so a change in any part that their comparison covers rebuilds the
    // inputs. An equal schema in the same language keeps them, and with them the caret and focus
    // of someone typing.
    if (m_builtFor != schema || m_builtLang != m_model.writingLang())
        rebuildFields();
    if (!schema)
        return;
    refreshUseMenu();
    refreshFields();
    refreshPreview();
}

// Throws away all blocks and makes new ones in schema order. Names, hints and placeholders stay
// empty here; refreshFields fills them in the same refresh.
void KeypointFieldsPane::rebuildFields()
{
    // Deleting the box takes its labels and input along, as they are its children, and Qt drops it
    // from the column. The pointers in the block dangle from here until the list is cleared.
    for (Block& block : m_blocks)
        delete block.box;
    m_blocks.clear();
    // Recorded before the early return, so that a missing schema is remembered as well and the
    // next refresh does not come here again.
    m_builtFor = m_kp.schema();
    m_builtLang = m_model.writingLang();
    if (!m_builtFor)
        return;
    QWidget* content = m_scroll->widget();
    for (const KPField& field : m_builtFor->fields) {
        Block block;
        // The field is copied, so a block does not depend on the model keeping the same schema
        // object alive.
        block.field = field;
        block.box = new QWidget(content);
        auto* rows = new QVBoxLayout(block.box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(fieldRowSpacing);
        block.name = TextStyles::wrapping(Style::Subheadline, block.box);
        QFont bold = block.name->font();
        bold.setWeight(QFont::DemiBold);
        block.name->setFont(bold);
        rows->addWidget(block.name);
        block.hint = TextStyles::wrapping(Style::Caption, block.box);
        TextStyles::secondary(block.hint);
        rows->addWidget(block.hint);
        const TextBinding text = bound(m_kp.binding(field));
        // Exactly one of multi and single is set in a block and the other stays null;
        // refreshFields picks its branch by that. multiHint exists only together with multi.
        if (field.multi) {
            block.multi = new MultiLineField(text, QString(), QString(), m_builtLang, block.box);
            block.multi->setObjectName(u"kp-field-"_s + field.id);
            rows->addWidget(block.multi);
            block.multiHint = TextStyles::wrapping(Style::Caption, block.box);
            TextStyles::secondary(block.multiHint);
            rows->addWidget(block.multiHint);
        } else {
            block.single = new SingleLineField(text, m_builtLang, block.box);
            block.single->setObjectName(u"kp-field-"_s + field.id);
            rows->addWidget(block.single);
        }
        m_fieldsColumn->addWidget(block.box);
        m_blocks.push_back(block);
    }
    // The preview shows text in the writing language too, so it is set anew whenever the blocks
    // are.
    Typesetting::apply(m_previewText, m_builtLang);
}

void KeypointFieldsPane::refreshUseMenu()
{
    const Strings& strings = m_model.strings();
    const KPSchema& schema = *m_kp.schema();
    const QString title = strings.t(u"kp_use_"_s + schema.use);
    m_useCaption->setText(strings.t(u"kp_use_label"_s));
    // A title wider than useTitleWidth, say 300 pixels against 260, ends in an ellipsis on the
    // button, while the tooltip below gets the full title.
    m_use->setText(m_use->fontMetrics().elidedText(title, Qt::ElideRight, useTitleWidth));
    m_use->setToolTip(title);
    m_use->setAccessibleName(strings.t(u"kp_use_label"_s));
    m_use->setEnabled(!m_model.working());
    for (QAction* item : m_useMenu->actions()) {
        const QString use = item->data().toString();
        item->setText(strings.t(u"kp_use_"_s + use));
        // Marks the use of the shown schema. Qt toggles a checkable item when it is clicked, so
        // the marks are set from the schema each time rather than left to the clicks.
        item->setChecked(use == schema.use);
    }
}

void KeypointFieldsPane::refreshFields()
{
    const Strings& strings = m_model.strings();
    for (const Block& block : m_blocks) {
        const QString name = strings.t(block.field.nameKey);
        const QString example = strings.t(block.field.exampleKey);
        block.name->setText(name);
        block.hint->setText(strings.t(block.field.hintKey));
        if (block.multi) {
            block.multi->setTexts(example, name);
            block.multi->refresh();
            block.multiHint->setText(strings.t(u"kp_multi_hint"_s));
        } else {
            if (block.single->placeholderText() != example)
                block.single->setPlaceholderText(example);
            block.single->setAccessibleName(name);
            block.single->refresh();
        }
    }
}

// Closed, only the toggle shows. Open, either the text with its note or the line for an empty
// draft shows, never both.
void KeypointFieldsPane::refreshPreview()
{
    const Strings& strings = m_model.strings();
    const bool shown = m_kp.previewShown();
    const std::optional<KPAssembled>& assembled = m_kp.assembled();
    // A missing result and an empty text count alike as nothing to show.
    const bool hasText = assembled && !assembled->text.isEmpty();
    m_previewToggle->setText(shown ? strings.t(u"kp_preview_hide"_s) : strings.t(u"kp_preview_show"_s));
    m_previewText->setText(hasText ? assembled->text : QString());
    m_previewText->setVisible(shown && hasText);
    m_previewNote->setText(strings.t(u"kp_preview_note"_s));
    m_previewNote->setVisible(shown && hasText);
    m_previewEmpty->setText(strings.t(u"kp_preview_empty"_s));
    m_previewEmpty->setVisible(shown && !hasText);
    // Scrolls only on the step from closed to open. Refreshes while the preview stays open, such
    // as those after an edit in a field above, leave the scroll position alone.
    if (shown && !m_previewWasShown) {
        // After the layout has placed the opened preview.
        QTimer::singleShot(0, this, [this] { m_scroll->ensureWidgetVisible(m_preview, 0, 0); });
    }
    m_previewWasShown = shown;
}

// With a currentUse of "blog", picking "blog" clears the choice, while picking "paper" stores
// "paper". Without a schema the pick is stored as it is.
void KeypointFieldsPane::chooseUse(const QString& use)
{
    const std::optional<KPSchema>& schema = m_kp.schema();
    // The style's own use means: follow the style again.
    if (schema && schema->currentUse == use)
        m_kp.setUseChoice(std::nullopt);
    else
        m_kp.setUseChoice(use);
}
