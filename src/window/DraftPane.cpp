#include "window/DraftPane.h"

#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "widgets/ComposingTextEdit.h"
#include "widgets/ViewSync.h"
#include "window/FileDropCatcher.h"
#include "window/FileDropHint.h"
#include "window/FilesButton.h"
#include "window/InboxWaitingLine.h"
#include "window/InputFormSwitch.h"
#include "window/KeypointFieldsPane.h"
#include "window/KeypointModeSwitch.h"
#include "window/LineOrLinesLayout.h"
#include "widgets/ReservedNote.h"
#include "window/TextStyles.h"
#include "window/VavadSwitch.h"
#include "window/WritingLangNoteLine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using TextStyles::Style;

namespace {

constexpr int padding = 18;
constexpr int rowSpacing = 8;
constexpr int editorMargin = 6;
constexpr int placeholderPadX = 11;
constexpr int placeholderPadY = 14;
constexpr int blockRadius = 6;
// The border: the secondary colour at a quarter opacity.
constexpr int borderAlpha = 64;
// The long-text note's count of minutes at its widest.
const QString widestMinutes = u"99"_s;

} // namespace

DraftPane::DraftPane(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"draft-pane"_s);
    setMinimumWidth(narrowest);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(rowSpacing);

    m_formSwitch = new InputFormSwitch(m_model, this);
    m_column->addWidget(m_formSwitch);

    m_block = new QWidget(this);
    m_block->setObjectName(u"input-block"_s);
    m_block->setAttribute(Qt::WA_StyledBackground, true);
    m_block->setStyleSheet(u"#input-block { background-color: palette(base); border: 1px solid rgba(128, 128, 128, %1);"
                           u" border-radius: %2px; }"_s.arg(borderAlpha).arg(blockRadius));
    auto* layers = new QGridLayout(m_block);
    layers->setContentsMargins(1, 1, 1, 1);
    TextBinding input{[this] { return m_model.input(); }, [this](const QString& text) { m_model.setInput(text); }};
    m_editor = new ComposingTextEdit(std::move(input), ComposingTextEdit::CaretOnTake::Kept, m_block);
    m_editor->setObjectName(u"input-editor"_s);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    m_editor->document()->setDocumentMargin(editorMargin);
    layers->addWidget(m_editor, 0, 0);
    m_placeholder = new QLabel(m_block);
    m_placeholder->setObjectName(u"input-placeholder"_s);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_placeholder->setContentsMargins(placeholderPadX, placeholderPadY, placeholderPadX, placeholderPadY);
    m_placeholder->setWordWrap(true);
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    // Top-aligned only: the placeholder spans the box's width and wraps at its edge, not at the
    // width a wrapping label guesses for itself.
    layers->addWidget(m_placeholder, 0, 0, Qt::AlignTop);
    // Documents dragged over the editor go to the file flow; the hint covers the box meanwhile.
    FileDropCatcher::install(m_editor->viewport(), m_model.files());
    layers->addWidget(new FileDropHint(m_model, m_block), 0, 0);
    m_column->addWidget(m_block, 1);
    // Under the box, which gives up the line's room: the rows under it stay put as it comes.
    m_column->addWidget(new InboxWaitingLine(m_model, this));

    m_vavad = new VavadSwitch(m_model, this);
    m_column->addWidget(m_vavad);

    auto* actions = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(u"input-count"_s);
    TextStyles::apply(m_count, Style::Caption);
    TextStyles::secondary(m_count);
    actions->addWidget(m_count);
    actions->addStretch(1);
    // The buttons stand side by side while the pane holds them with their padding, else one
    // above the other: long labels (German) never run into their frames in a narrow pane.
    auto* buttons = new QWidget(this);
    auto* buttonLines = new LineOrLinesLayout(buttons);
    buttonLines->setBreaks({1});
    buttonLines->setRightAligned(true);
    m_files = new FilesButton(m_model, buttons);
    buttonLines->addWidget(m_files);
    m_rewrite = new QPushButton(buttons);
    m_rewrite->setObjectName(u"rewrite-button"_s);
    m_rewrite->setAutoDefault(false);
    m_rewrite->setToolTip(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText));
    buttonLines->addWidget(m_rewrite);
    actions->addWidget(buttons);
    m_column->addLayout(actions);

    // The notes that come and go with the text being typed keep their room while there is
    // none, so the buttons and the style row above stay put.
    m_splitNote = new ReservedNote(this);
    m_splitNote->setObjectName(u"input-split-note"_s);
    TextStyles::apply(m_splitNote, Style::Caption);
    TextStyles::secondary(m_splitNote);
    m_column->addWidget(m_splitNote);
    m_lengthNote = new ReservedNote(this);
    m_lengthNote->setObjectName(u"input-length-note"_s);
    TextStyles::apply(m_lengthNote, Style::Caption);
    TextStyles::secondary(m_lengthNote);
    m_column->addWidget(m_lengthNote);
    m_langNote = new WritingLangNoteLine(m_model, this);
    // Gone in the application's own language, it leaves its room: a change of the writing
    // language moves neither the buttons nor the box.
    ViewSync::keepsRoom(m_langNote, true);
    m_column->addWidget(m_langNote);

    // Ctrl+Return and Ctrl+Enter (the keypad's) start a rewrite from anywhere in the window.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &DraftPane::startRewrite);
    }
    connect(m_rewrite, &QPushButton::clicked, this, &DraftPane::startRewrite);
    connect(&m_model, &AppModel::changed, this, &DraftPane::refresh);
    refresh();
}

QSize DraftPane::sizeHint() const
{
    return QSize(idealWidth, QWidget::sizeHint().height());
}

void DraftPane::startRewrite()
{
    // The button's state is the shortcut's: a disabled button starts nothing either.
    if (m_model.canRewrite())
        m_model.rewriteFromWindow();
}

void DraftPane::buildKeypoints()
{
    // With key points on a cloud engine: the way switch, and the fields in place of the editor,
    // under the form switch. Made the first time key points show: most launches show the editor.
    const int under = m_column->indexOf(m_formSwitch) + 1;
    m_kpSwitch = new KeypointModeSwitch(m_model, m_model.kp(), this);
    m_column->insertWidget(under, m_kpSwitch);
    m_kpFields = new KeypointFieldsPane(m_model, m_model.kp(), this);
    m_column->insertWidget(under + 1, m_kpFields, 1);
}

void DraftPane::refresh()
{
    const Strings& strings = m_model.strings();

    // Until the engine has answered, what it may offer keeps its room (the form switch above the
    // box, the style row under it, the files button beside Rewrite): nothing moves when it does.
    const bool unanswered = m_model.status() == nullptr;
    for (QWidget* offered : {static_cast<QWidget*>(m_formSwitch), static_cast<QWidget*>(m_vavad), static_cast<QWidget*>(m_files)})
        ViewSync::keepsRoom(offered, unanswered);
    ViewSync::visible(m_formSwitch, m_model.offersInputForm());
    const KeypointFieldsModel& kp = m_model.kp();
    const bool keypoints = m_model.inputForm() == u"keypoints"_s && kp.schema() && m_model.isCloud();
    const bool fields = keypoints && kp.way() == KeypointFieldsModel::Mode::Fields;
    if (keypoints && !m_kpSwitch)
        buildKeypoints();
    if (m_kpSwitch) {
        ViewSync::visible(m_kpSwitch, keypoints);
        ViewSync::visible(m_kpFields, fields);
    }
    ViewSync::visible(m_block, !fields);

    m_editor->refresh();
    ViewSync::typeset(m_editor, m_model.writingLang());
    const QString placeholder = strings.t(m_model.formKey(u"input_placeholder"_s));
    ViewSync::text(m_placeholder, placeholder);
    ViewSync::visible(m_placeholder, m_model.input().isEmpty());
    if (m_editor->accessibleName() != placeholder)
        m_editor->setAccessibleName(placeholder);

    ViewSync::visible(m_vavad, m_model.showsVavadSwitch());

    ViewSync::text(m_count, m_model.countText());
    ViewSync::text(m_rewrite, strings.t(u"rewrite_button"_s));
    ViewSync::enabled(m_rewrite, m_model.canRewrite());

    // The long-text note in both its forms: under a minute, and a count of minutes.
    m_splitNote->setRoomFor({strings.fill(u"split_note_pattern"_s, {{u"min"_s, u"0"_s}}),
                             strings.fill(u"split_note_pattern"_s, {{u"min"_s, widestMinutes}})});
    m_splitNote->setNote(m_model.splitNoteText().value_or(QString()));

    // The live length verdicts; a refusal, kept until the input changes, wins over them. The
    // verdicts of both units are foreseen, so a change of the writing language keeps the list and
    // with it the room of a refusal it clears.
    m_lengthNote->setRoomFor({strings.t(m_model.formKey(u"input_too_short"_s)),
                              strings.t(m_model.formKey(u"input_too_long"_s)),
                              strings.t(m_model.formKey(u"input_too_long_words"_s))});
    const std::optional<QString> lengthKey = m_model.noteKey() ? m_model.noteKey() : m_model.lengthHintKey();
    m_lengthNote->setNote(lengthKey ? strings.t(m_model.formKey(*lengthKey)) : QString());

    ViewSync::visible(m_langNote, WritingLangNoteLine::due(m_model));
}
