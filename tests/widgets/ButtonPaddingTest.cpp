// Framed buttons keep the platform's padding beside their labels, however long the words.
#include "widgets/ButtonPadding.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QList<std::pair<const char*, QString>> labels{
    {"German, a long compound", u"Einfügefeld öffnen"_s},
    {"Thai, a complex script", u"เปิดช่องวางข้อความ"_s},
    {"Japanese", u"貼り付け欄を開く"_s},
    {"a short word, under the toolkit's least width", u"OK"_s},
};

} // namespace

TEST(ButtonPadding, AFramedButtonKeepsThePaddingBesideItsLabelInARowThatAsksForLess)
{
    ButtonPadding style;
    for (const auto& [why, label] : labels) {
        // A window far narrower than the label: the row gives the button what it asks for.
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* button = new QPushButton(label);
        button->setStyle(&style);
        row->addWidget(button);
        row->addStretch(1);
        window.resize(40, 40);
        window.show();
        EXPECT_GE(ButtonPadding::textRoom(button), ButtonPadding::textInset) << why;
        const QPushButton plain(label);
        EXPECT_GE(button->width(), plain.sizeHint().width()) << why << ": never narrower than the toolkit's own";
    }
}

TEST(ButtonPadding, FlatAndUnlabelledButtonsKeepTheToolkitsSize)
{
    ButtonPadding style;
    QPushButton flat(u"Einfügefeld öffnen"_s);
    flat.setFlat(true);
    QPushButton plainFlat(flat.text());
    plainFlat.setFlat(true);
    flat.setStyle(&style);
    EXPECT_EQ(flat.sizeHint(), plainFlat.sizeHint());

    QPushButton bare;
    const QPushButton plainBare;
    bare.setStyle(&style);
    EXPECT_EQ(bare.sizeHint(), plainBare.sizeHint());
}
