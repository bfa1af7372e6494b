// The tabs and toggles of a picture keep room around their labels: a long word must not fill
// its segment to the frame.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "selfcheck/shared/CheckText.h"
#include "window/Segments.h"

#include <QWidget>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

void ShotsSelftest::checkLabelRoom(QWidget* window, const QString& picture)
{
    int narrowest = std::numeric_limits<int>::max();
    QString tightest;
    const QList<SegmentButton*> segments = window ? window->findChildren<SegmentButton*>() : QList<SegmentButton*>();
    for (const SegmentButton* segment : segments) {
        if (!segment->isVisibleTo(window) || segment->labelRoom() >= narrowest)
            continue;
        narrowest = segment->labelRoom();
        tightest = segment->text();
    }
    const bool holds = !segments.isEmpty() && narrowest >= SegmentButton::labelInset;
    const QString room = tightest.isEmpty() ? u"-"_s : QString::number(narrowest) + u" px beside \""_s + tightest + u"\""_s;
    NativeLog::write(prefix + u"the tabs and toggles keep "_s + QString::number(SegmentButton::labelInset)
                     + u" px beside their labels ("_s + picture + u", least "_s + room + u"): "_s
                     + CheckText::flag(holds) + (holds ? QString() : u" FAILED"_s));
    if (!holds)
        failures.append(picture + u": a tab or toggle keeps "_s + room + u", not "_s
                        + QString::number(SegmentButton::labelInset) + u" px"_s);
}
