/*
 * Lays out a start card above a card with one button per use, and hands a click on a button to the
 * model. refresh() reads the model, hides the uses while a reason blocks the start, and compares
 * the uses and a string of the other row texts with what was built last. Only a difference leads
 * to rebuildRows(), which replaces all the buttons. No signal of the model is connected here, so a
 * change shows after the next refresh().
 */
#include "onboarding/IntroView.h"

#include "onboarding/Capsule.h"
#include "onboarding/Card.h"
#include "onboarding/OnbLook.h"
#include "onboarding/PanelButton.h"
#include "onboarding/StartCardView.h"
#include "training/GuideRules.h"
#include "training/Onboarding.h"
#include "widgets/ViewSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int faceInsetX = 12;
constexpr int faceInsetY = 9;
constexpr int faceRadius = 7;
constexpr int faceLinesApart = 3;
constexpr int firstLineApart = 10;
constexpr int badgeInsetX = 6;
constexpr int badgeInsetY = 1;
constexpr int listBelowHint = 2;

} // namespace

IntroView::IntroView(Onboarding& model, std::function<void()> openConsentPage, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"onb-intro"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowsApart);
    m_start = new StartCardView(model, std::move(openConsentPage), this);
    column->addWidget(m_start);

    m_card = new Card(this);
    m_card->setObjectName(u"use-card"_s);
    m_prompt = OnbLook::label(OnbLook::Size::Headline, m_card);
    m_hint = OnbLook::label(OnbLook::Size::Callout, m_card);
    OnbLook::secondary(m_hint);
    m_card->column()->addWidget(m_prompt);
    m_card->column()->addWidget(m_hint);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(usesApart);
    // The negative part takes back the spacing the card's column puts before the list, leaving
    // listBelowHint between hint and first row. If Card::spacing were 10, the margin would be -8
    // and the gap 10 - 8 = 2.
    m_rows->setContentsMargins(0, listBelowHint - Card::spacing, 0, 0);
    m_card->column()->addLayout(m_rows);
    column->addWidget(m_card);

    m_note = OnbLook::label(OnbLook::Size::Caption, this);
    m_note->setObjectName(u"use-note"_s);
    OnbLook::secondary(m_note);
    column->addWidget(m_note);
    // Comes last because refresh() touches every widget made above.
    refresh();
}

void IntroView::rebuildRows(const QList<OnbUse>& uses)
{
    // Deleting a button also takes its labels and badge along and removes it from m_rows. The list
    // must be emptied right after, or refresh() would go on to enable deleted buttons.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    const Strings& copy = m_model.copy();
    const bool words = m_model.units().unit == u"words"_s;
    for (const OnbUse& use : uses) {
        auto* button = new PanelButton(faceInsetX, faceInsetY, faceRadius, m_card);
        button->setObjectName(u"use-"_s + use.id);
        button->column()->setSpacing(faceLinesApart);

        auto* first = new QWidget(button);
        auto* line = new QHBoxLayout(first);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(firstLineApart);
        QLabel* name = OnbLook::label(OnbLook::Size::Body, first);
        name->setText(m_model.copyOr(u"use_label_"_s + use.id, use.label));
        line->addWidget(name, 1);
        if (const auto held = m_model.heldBadge(use)) {
            auto* badge = new Capsule(Capsule::Look::Outline, badgeInsetX, badgeInsetY, first);
            badge->setObjectName(u"use-held-"_s + use.id);
            badge->setText(*held);
            line->addWidget(badge, 0, Qt::AlignVCenter);
        }
        // The use length in plain digits: a task length, not an amount.
        QLabel* length = OnbLook::label(OnbLook::Size::Caption, first, false);
        length->setObjectName(u"use-len-"_s + use.id);
        OnbLook::secondary(length);
        const QHash<QString, QString> len{{u"len"_s, QString::number(use.len)}};
        length->setText(words ? copy.fill(u"use_len_suffix_words"_s, len) : copy.fill(u"use_len_suffix"_s, len));
        line->addWidget(length, 0, Qt::AlignRight | Qt::AlignVCenter);
        button->addToFace(first);

        // A use without a guide gets no line on what to gather, so its button is one line high.
        if (const std::optional<GuideRules::UseGuide> guide = GuideRules::useGuide(use.id)) {
            QLabel* collect = OnbLook::label(OnbLook::Size::Caption, button);
            collect->setObjectName(u"use-collect-"_s + use.id);
            OnbLook::secondary(collect);
            collect->setText(copy.t(guide->collectKey()));
            button->addToFace(collect);
        }
        // The id is copied because `use` refers into a list that the next rebuild may replace. The
        // sending check is made at the click itself, since the button's enabled state is only as
        // recent as the last refresh().
        connect(button, &QAbstractButton::clicked, this, [this, id = use.id] {
            if (!m_model.sending())
                m_model.pick(id);
        });
        m_rows->addWidget(button);
        m_buttons.append(button);
    }
}

void IntroView::refresh()
{
    m_start->refresh();
    const bool blocked = StartCardView::blockedReason(m_model).has_value();
    ViewSync::visible(m_card, !blocked);
    ViewSync::visible(m_note, !blocked);
    const Strings& copy = m_model.copy();
    ViewSync::text(m_prompt, copy.t(u"use_prompt"_s));
    ViewSync::text(m_hint, copy.t(u"use_hint"_s));
    ViewSync::text(m_note, copy.t(u"use_note"_s));
    const QList<OnbUse> uses = m_model.uses();
    // The rows carry texts of the catalogue, the unit and the held badges: rebuilt when any moves.
    QString shape = m_model.units().unit + copy.origin() + copy.language();
    for (const OnbUse& use : uses)
        shape += m_model.heldBadge(use).value_or(QString());
    // A changed length or label shows in the uses, a badge that appears or goes shows in the
    // shape; either one rebuilds.
    if (uses != m_shownUses || shape != m_shownShape) {
        m_shownUses = uses;
        m_shownShape = shape;
        rebuildRows(uses);
    }
    // Sending is not part of the shape, so it greys the rows without rebuilding them. It runs
    // after the rebuild so that new buttons get the state too.
    for (PanelButton* button : std::as_const(m_buttons))
        ViewSync::enabled(button, !m_model.sending());
}
