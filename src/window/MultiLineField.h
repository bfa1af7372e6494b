#pragma once

#include "window/TextBinding.h"

#include <QPlainTextEdit>

class CompositionSafeText;

// A multi-line field editor bound to a text of the model; it never disturbs an input-method
// composition in progress (see CompositionSafeText).
class MultiLineField : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int minimumHeight = 72;
    static constexpr int padding = 4;
    static constexpr int cornerRadius = 5;
    // Room for about four lines before it scrolls.
    static constexpr int preferredHeight = 96;

    MultiLineField(TextBinding text, const QString& placeholder, const QString& label, const QString& lang,
                   QWidget* parent = nullptr);

    // The bound text may have changed from outside.
    void refresh();
    void setTexts(const QString& placeholder, const QString& label);
    bool composing() const;
    bool waitingForComposition() const;
    QSize sizeHint() const override;

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CompositionSafeText* m_sync = nullptr;
};
