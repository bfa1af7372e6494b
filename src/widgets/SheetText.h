#pragma once

#include <QDialogButtonBox>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Text pieces the sheets share: sizes relative to the body font, wrapping labels, and the
// toolkit's own localised button titles.
namespace SheetText {

// The font at `factor` times its size, whether it is set in points or pixels.
QFont scaled(QFont font, double factor);
// A label that wraps onto as many lines as it needs: plain text, leading and top aligned.
QLabel* wrappingLabel(const QFont& font, QWidget* parent);
// The toolkit's title of a standard button in the UI language ("OK", "Cancel"), else `fallback`.
QString systemButtonText(QDialogButtonBox::StandardButton which, const QString& fallback);

} // namespace SheetText
