/*
 * Lets the user edit a text held by the model, with an error line, save and cancel buttons and a
 * busy bar. Typed text goes to the model at each change, so saving hands over no text of its own.
 * The model's changed signal runs refresh, which sets the text, the error and the enabled states
 * from the model. Ctrl+Return reaches the same save through an event filter on the editor.
 */
#include "window/EditingView.h"

#include "widgets/Typesetting.h"
#include "model/AppModel.h"
#include "window/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int buttonSpacing = 10;
constexpr int editorPadding = 6;
constexpr int spinnerSize = 16;

} // namespace

EditingView::EditingView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"result-editing"_s);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(u"result-edit-text"_s);
    m_editor->document()->setDocumentMargin(editorPadding);
    m_editor->setStyleSheet(u"QPlainTextEdit { background: palette(base); border-radius: 6px;"
                            " border: 1px solid rgba(128,128,128,64); }"_s);
    stack->addWidget(m_editor, 1);

    m_error = new QLabel(this);
    m_error->setObjectName(u"result-edit-error"_s);
    m_error->setWordWrap(true);
    m_error->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    TextStyles::secondary(m_error);
    stack->addWidget(m_error);

    auto* row = new QHBoxLayout;
    row->setSpacing(buttonSpacing);
    m_save = new QPushButton(this);
    m_save->setObjectName(u"result-edit-save"_s);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"result-edit-cancel"_s);
    m_spinner = new QProgressBar(this);
    m_spinner->setObjectName(u"result-edit-spinner"_s);
    // Minimum and maximum both 0 make the bar a busy indicator with no percentage. Its size works
    // out at 48 by 8 pixels.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(spinnerSize * 3, spinnerSize / 2);
    row->addWidget(m_save);
    row->addWidget(m_cancel);
    row->addWidget(m_spinner);
    row->addStretch(1);
    stack->addLayout(row);

    m_editor->installEventFilter(this);
    // Connected without a check, since a disabled button emits no click; the key path in
    // eventFilter has to ask canSaveEdit itself.
    connect(m_save, &QPushButton::clicked, &m_model, &AppModel::saveEdit);
    connect(m_cancel, &QPushButton::clicked, &m_model, &AppModel::cancelEdit);
    // This also fires when refresh calls setPlainText; the model is then handed the text it
    // already holds.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_model.setEditingText(m_editor->toPlainText()); });
    connect(&m_model, &AppModel::changed, this, &EditingView::refresh);
    refresh();
}

bool EditingView::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Return saves, only when the save button could; it never becomes a line break. The
    // window's own Ctrl+Return (start a rewrite) is a shortcut: claiming the override makes the
    // key come to the focused editor instead, and it is taken here.
    if (watched == m_editor && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Other modifiers held with Ctrl do not matter, so Ctrl+Shift+Return saves too. Return
        // without Ctrl goes on to the editor as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier) {
            if (event->type() == QEvent::ShortcutOverride) {
                key->accept();
                return true;
            }
            if (m_model.canSaveEdit())
                m_model.saveEdit();
            // The key is swallowed even when nothing can be saved; otherwise it would go on to the
            // editor.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditingView::refresh()
{
    const Strings& strings = m_model.strings();
    Typesetting::apply(m_editor, m_model.writingLang());
    // Writing back only a text that differs keeps the cursor and an open composition alone.
    if (m_editor->toPlainText() != m_model.editingText())
        m_editor->setPlainText(m_model.editingText());
    // While a save runs, the editor and the cancel button are both disabled, so typing cannot
    // change the text meanwhile.
    m_editor->setEnabled(!m_model.savingEdit());
    m_editor->setAccessibleName(strings.t(u"edit_button"_s));
    const std::optional<QString>& error = m_model.editErrorKey();
    m_error->setVisible(error.has_value());
    if (error)
        m_error->setText(strings.t(*error));
    m_save->setText(strings.t(u"edit_save_button"_s));
    m_save->setEnabled(m_model.canSaveEdit());
    m_cancel->setText(strings.t(u"edit_cancel_button"_s));
    m_cancel->setEnabled(!m_model.savingEdit());
    m_spinner->setVisible(m_model.savingEdit());
}
