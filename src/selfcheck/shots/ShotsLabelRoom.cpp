// The tabs, toggles and buttons of a picture keep room around their labels: a long word must not
// fill its segment or its button to the frame.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "selfcheck/shared/CheckText.h"
#include "widgets/ButtonPadding.h"
#include "window/Segments.h"

#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

// Finds the visible segment with the least room beside its label and holds that one against the
// inset, so a single log line speaks for the whole picture. A null window counts as having no
// segments and fails.
void ShotsSelftest::checkLabelRoom(QWidget* window, const QString& picture)
{
    int narrowest = std::numeric_limits<int>::max();
    QString tightest;
    const QList<SegmentButton*> segments = window ? window->findChildren<SegmentButton*>() : QList<SegmentButton*>();
    for (const SegmentButton* segment : segments) {
        // Visibility is asked relative to the window, so segments on a hidden page are skipped
        // even though findChildren returns them.
        if (!segment->isVisibleTo(window) || segment->labelRoom() >= narrowest)
            continue;
        narrowest = segment->labelRoom();
        tightest = segment->text();
    }
    // Without the empty check, a picture with no segments would pass, because narrowest would
    // still be the largest int. Room exactly equal to the inset passes.
    const bool holds = !segments.isEmpty() && narrowest >= SegmentButton::labelInset;
    const QString room = tightest.isEmpty() ? u"-"_s : QString::number(narrowest) + u" px beside \""_s + tightest + u"\""_s;
    NativeLog::write(prefix + u"the tabs and toggles keep "_s + QString::number(SegmentButton::labelInset)
                     + u" px beside their labels ("_s + picture + u", least "_s + room + u"): "_s
                     + CheckText::flag(holds) + (holds ? QString() : u" FAILED"_s));
    if (!holds)
        failures.append(picture + u": a tab or toggle keeps "_s + room + u", not "_s
                        + QString::number(SegmentButton::labelInset) + u" px"_s);
}

// Runs from render() for each picture, after the layout pass, so the sizes measured are the ones
// drawn. The tightest button is carried over from picture to picture until logButtonRoom() reports
// it.
void ShotsSelftest::checkButtonRoom(QWidget* view)
{
    const QList<QPushButton*> buttons = view->findChildren<QPushButton*>();
    for (const QPushButton* button : buttons) {
        // A flat button draws no frame to keep clear of; one without a label has no label.
        if (!button->isVisibleTo(view) || button->isFlat() || button->text().isEmpty())
            continue;
        const int room = ButtonPadding::textRoom(button);
        // Recorded before the pass test so that the final line has a figure even when every button
        // has enough room: 14, 9 and 12 px leave 9. The label is stored as text because an
        // off-window view is destroyed after its picture.
        if (!tightestButton || room < tightestButton->room)
            tightestButton = ButtonRoom{room, button->text()};
        if (room >= ButtonPadding::textInset)
            continue;
        const QString line = u"the button \""_s + button->text() + u"\" keeps "_s + QString::number(room)
            + u" px beside its label, not "_s + QString::number(ButtonPadding::textInset);
        NativeLog::write(prefix + line + u" FAILED"_s);
        failures.append(line);
    }
}

// Must come after the last picture, since it sums up what the render() calls gathered.
void ShotsSelftest::logButtonRoom()
{
    const bool holds = tightestButton && tightestButton->room >= ButtonPadding::textInset;
    const QString least = tightestButton
        ? QString::number(tightestButton->room) + u" px beside \""_s + tightestButton->label + u"\""_s
        : u"no button"_s;
    NativeLog::write(prefix + u"the buttons keep "_s + QString::number(ButtonPadding::textInset)
                     + u" px beside their labels in every picture (least "_s + least + u"): "_s
                     + CheckText::flag(holds) + (holds ? QString() : u" FAILED"_s));
    // Only the missing measurement is added here; a button that was too tight is already in the
    // failures from checkButtonRoom().
    if (!tightestButton)
        failures.append(u"no picture showed a button to measure"_s);
}
