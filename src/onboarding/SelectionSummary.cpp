/*
 * Lays out a finished selection as a column of lines: a heading with the amount used, then, if
 * anything was dropped, a second heading with one line per reason. Everything is built in the
 * constructor and there is no refresh, so a new selection or another language needs a new widget.
 */
#include "onboarding/SelectionSummary.h"

#include "core/Fmt.h"
#include "core/Strings.h"
#include "onboarding/OnbLook.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SelectionSummary::SelectionSummary(const TrainSelection& selection, const Strings& strings, bool words,
                                   QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"selection-summary"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowsApart);
    const auto add = [this, column](const QString& text, bool heading, const QString& name) {
        QLabel* line = OnbLook::label(OnbLook::Size::Callout, this);
        line->setText(text);
        line->setObjectName(name);
        if (heading)
            OnbLook::semibold(line);
        else
            OnbLook::secondary(line);
        column->addWidget(line);
        return line;
    };
    add(strings.t(u"selection_title"_s), true, u"selection-title"_s);
    add(usedLine(selection, strings, words), false, u"selection-used"_s);
    // With nothing dropped the second heading is left out too, so it never stands over an empty
    // list.
    if (selection.dropped.empty())
        return;
    column->addSpacing(rowsApart);
    add(strings.t(u"selection_dropped_title"_s), true, u"selection-dropped-title"_s);
    // The reason becomes part of the text key and of the object name: a reason "x" reads
    // selection_drop_x_pattern. A new reason therefore needs its own entry among the strings.
    for (const TrainSelection::Drop& drop : selection.dropped)
        add(strings.fill(u"selection_drop_"_s + drop.reason + u"_pattern"_s, {{u"n"_s, Fmt::integer(drop.n)}}), false,
            u"selection-drop-"_s + drop.reason);
}

QString SelectionSummary::usedLine(const TrainSelection& selection, const Strings& strings, bool words)
{
    const QHash<QString, QString> values{{u"used"_s, Fmt::integer(selection.unitsUsed)},
                                         {u"in"_s, Fmt::integer(selection.unitsIn)},
                                         {u"chars"_s, Fmt::integer(selection.charsUsed)}};
    // The flag picks the sentence only; the numbers are the same, and the character count is
    // passed in both cases.
    return words ? strings.fill(u"selection_used_pattern_words"_s, values)
                 : strings.fill(u"selection_used_pattern"_s, values);
}
