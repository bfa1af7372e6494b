// Segmented controls keep room around their labels in every language.
#include "window/Segments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Both segments first get one letter and take their real words afterwards, so this also covers a
// segment whose text changes after it was added.
TEST(Segments, EveryLabelKeepsItsInsetHoweverLongItsWords)
{
    struct Case
    {
        // Printed with each failed check, to tell which row of the table it came from.
        const char* why;
        QString first;
        QString second;
    };
    const QList<Case> cases{
        {"Japanese, short words", u"書き換え"_s, u"文体の学習"_s},
        {"German, long words", u"Umformulieren"_s, u"Stiltraining"_s},
        {"Thai, a complex script", u"เรียบเรียงใหม่"_s, u"ฝึกสไตล์การเขียน"_s},
        {"German toggles", u"Stichpunkte"_s, u"Entwurf"_s},
    };
    for (const Case& c : cases) {
        // A window far narrower than the labels: the row takes what the segments ask for.
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* picker = new QWidget;
        row->addWidget(picker);
        // The stretch takes up spare width, so a segment does not pass merely because the row
        // widened it.
        row->addStretch(1);
        QButtonGroup group;
        QPushButton* first = Segments::add(picker, &group, u"a"_s);
        QPushButton* second = Segments::add(picker, &group, u"b"_s);
        first->setText(c.first);
        second->setText(c.second);
        window.resize(60, 40);
        window.show();
        for (QPushButton* button : {first, second}) {
            auto* segment = qobject_cast<SegmentButton*>(button);
            ASSERT_TRUE(segment) << c.why;
            EXPECT_GE(segment->labelRoom(), SegmentButton::labelInset) << c.why << ": " << button->text().toStdString();
            // The floor is what the current style and font ask for the same text, measured on the
            // spot, so it holds on any platform without a fixed number of pixels.
            QPushButton plain(button->text());
            EXPECT_GE(button->width(), plain.sizeHint().width()) << c.why << ": never narrower than a plain button";
        }
    }
}
