#pragma once

#include "model/AppModel.h"

#include <QColor>
#include <QPixmap>

// The symbol before a connection outcome: a green check in a circle when the AI application
// was opened, an orange warning triangle otherwise.
namespace OutcomeSymbol {

QColor color(AppModel::ClaudeOutcome outcome);
QPixmap pixmap(AppModel::ClaudeOutcome outcome, int side);

} // namespace OutcomeSymbol
