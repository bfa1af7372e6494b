#pragma once

#include <QPlainTextEdit>

#include <functional>

// The multi-line editors of the style-training screens (the written piece, the paste box),
// bound to a text of the model. IME-safe: nothing is written back while a composition is open,
// and the model's text is shown only when it differs from what the editor holds.
class OnbEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int innerInset = 6;
    static constexpr int cornerRadius = 6;

    // `get` reads the bound text, `set` writes the user's change; `changed` follows each change
    // that was written.
    OnbEditor(std::function<QString()> get, std::function<void(const QString&)> set, std::function<void()> changed,
              int height, QWidget* parent = nullptr);

    // The bound text may have changed from outside.
    void refresh();
    bool composing() const { return m_composing; }

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void editorChanged();

    std::function<QString()> m_get;
    std::function<void(const QString&)> m_set;
    std::function<void()> m_changed;
    bool m_composing = false;
    bool m_showing = false;
};
