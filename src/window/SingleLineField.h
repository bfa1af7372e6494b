#pragma once

#include "widgets/TextBinding.h"

#include <QLineEdit>

class CompositionSafeText;

// A one-line field editor bound to a text of the model, safe for input-method compositions in
// the same way as MultiLineField.
class SingleLineField : public QLineEdit
{
    Q_OBJECT
public:
    SingleLineField(TextBinding text, const QString& lang, QWidget* parent = nullptr);

    // The bound text may have changed from outside.
    void refresh();
    bool composing() const;

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CompositionSafeText* m_sync = nullptr;
};
