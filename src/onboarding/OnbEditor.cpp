/*
 * A text editor of fixed height whose content is read and written through the caller's functions,
 * joined into one binding for the base class.
 */
#include "onboarding/OnbEditor.h"

using namespace Qt::StringLiterals;

namespace {

TextBinding bindingOf(std::function<QString()> get, std::function<void(const QString&)> set,
                      std::function<void()> changed)
{
    return {std::move(get), [set = std::move(set), changed = std::move(changed)](const QString& text) {
                set(text);
                // The notice is optional, and calling an empty function would throw. It follows
                // set() so that it finds the new text stored.
                if (changed)
                    changed();
            }};
}

} // namespace

OnbEditor::OnbEditor(std::function<QString()> get, std::function<void(const QString&)> set,
                     std::function<void()> changed, int height, QWidget* parent)
    : ComposingTextEdit(bindingOf(std::move(get), std::move(set), std::move(changed)), CaretOnTake::End, parent)
{
    setFixedHeight(height);
    setTabChangesFocus(true);
    setStyleSheet(u"QPlainTextEdit { border: 1px solid rgba(128, 128, 128, 64); border-radius: %1px;"
                  u" padding: %2px; background: palette(base); }"_s.arg(cornerRadius).arg(innerInset));
}
