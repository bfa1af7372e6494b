#pragma once

#include "widgets/TextBinding.h"

#include <QPlainTextEdit>

class CompositionSafeText;

// A multi-line editor bound to a text of the model that never disturbs an input-method
// composition in progress: what is composed reaches the model once committed, and a text set
// from outside meanwhile shows only when the composition is dropped (see CompositionSafeText).
class ComposingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    // Where the caret goes when a text from outside is shown.
    enum class CaretOnTake { Kept, End };

    explicit ComposingTextEdit(TextBinding text, CaretOnTake caret = CaretOnTake::Kept, QWidget* parent = nullptr);

    // The bound text may have changed from outside.
    void refresh();
    bool composing() const;
    bool waitingForComposition() const;

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showTaken(const QString& text);

    CaretOnTake m_caret;
    CompositionSafeText* m_sync = nullptr;
};
