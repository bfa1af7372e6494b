/*
 * Offers the two ways to train as two large buttons and reports the pressed one to the model.
 * makeOption() builds both faces alike and wires the press; refresh() then fills in the texts, the
 * recommendation and the enabled state from the model. The view keeps no choice of its own, so
 * whoever changes the model has to have refresh() called for the screen to follow.
 */
#include "onboarding/RouteView.h"

#include "core/Fmt.h"
#include "onboarding/Capsule.h"
#include "onboarding/Card.h"
#include "onboarding/OnbLook.h"
#include "onboarding/PanelButton.h"
#include "training/GuideRules.h"
#include "training/Onboarding.h"
#include "widgets/ViewSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int faceInsetX = 12;
constexpr int faceInsetY = 10;
constexpr int faceRadius = 7;
constexpr int faceLinesApart = 4;
constexpr int titleApart = 8;
constexpr int tagInsetX = 9;
constexpr int tagInsetY = 3;
constexpr int optionsApart = 8;
constexpr int optionsBelowPrompt = 2;

} // namespace

RouteView::Option RouteView::makeOption(const QString& way, QWidget* parent)
{
    Option option;
    option.button = new PanelButton(faceInsetX, faceInsetY, faceRadius, parent);
    option.button->setObjectName(u"route-"_s + way);
    option.button->column()->setSpacing(faceLinesApart);
    auto* first = new QWidget(option.button);
    auto* line = new QHBoxLayout(first);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(titleApart);
    // The title does not wrap, so it stays on one line with the tag, and the stretch after them
    // takes the remaining width.
    option.title = OnbLook::label(OnbLook::Size::Body, first, false);
    OnbLook::semibold(option.title);
    option.recommended = new Capsule(Capsule::Look::AccentFill, tagInsetX, tagInsetY, first);
    option.recommended->setObjectName(u"route-recommended-"_s + way);
    line->addWidget(option.title);
    line->addWidget(option.recommended, 0, Qt::AlignVCenter);
    line->addStretch(1);
    // The title and the tag are added as one row widget, so making that row transparent to the
    // mouse covers both.
    option.button->addToFace(first);
    option.description = OnbLook::label(OnbLook::Size::Callout, option.button);
    OnbLook::secondary(option.description);
    option.button->addToFace(option.description);
    // The way is captured by value, as the lambda outlives this call. The sending check repeats
    // what refresh() does by disabling the buttons, and holds even when the model began sending
    // since the last refresh.
    connect(option.button, &QAbstractButton::clicked, this, [this, way] {
        if (!m_model.sending())
            m_model.chooseRoute(way, false);
    });
    return option;
}

RouteView::RouteView(Onboarding& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"onb-route"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowsApart);
    m_useLine = OnbLook::label(OnbLook::Size::Callout, this);
    OnbLook::secondary(m_useLine);
    column->addWidget(m_useLine);

    auto* card = new Card(this);
    card->setObjectName(u"route-card"_s);
    m_prompt = OnbLook::label(OnbLook::Size::Headline, card);
    card->column()->addWidget(m_prompt);
    auto* options = new QVBoxLayout;
    options->setSpacing(optionsApart);
    // The top margin is 2 less Card::spacing, so it takes back a gap of that size between prompt
    // and options and leaves 2 pixels.
    options->setContentsMargins(0, optionsBelowPrompt - Card::spacing, 0, 0);
    m_write = makeOption(u"write"_s, card);
    m_upload = makeOption(u"upload"_s, card);
    options->addWidget(m_write.button);
    options->addWidget(m_upload.button);
    card->column()->addLayout(options);
    m_reason = OnbLook::label(OnbLook::Size::Callout, card);
    m_reason->setObjectName(u"route-reason"_s);
    OnbLook::secondary(m_reason);
    card->column()->addWidget(m_reason);
    column->addWidget(card);

    m_note = OnbLook::label(OnbLook::Size::Caption, this);
    OnbLook::secondary(m_note);
    column->addWidget(m_note);
    refresh();
}

QString RouteView::writeDescription(const Onboarding& model)
{
    const UnitsTable units = model.units();
    const auto use = model.useRecord();
    // The number of pieces depends on the length in the use record; until there is such a record,
    // the text speaks of one piece.
    const qint64 pieces = use ? GuideRules::expectedPieces(model.target(), units.onbWarmupMin, use->len) : 1;
    const QHash<QString, QString> values{{u"target"_s, Fmt::integer(model.target())},
                                         {u"pieces"_s, Fmt::integer(pieces)}};
    const Strings& copy = model.copy();
    // Both sentences take the same values; only the unit they name differs, by whether the model
    // counts in words.
    return units.unit == u"words"_s ? copy.fill(u"route_write_desc_words"_s, values)
                                    : copy.fill(u"route_write_desc"_s, values);
}

void RouteView::refresh()
{
    const Strings& copy = m_model.copy();
    const auto useLine = m_model.useLine();
    ViewSync::text(m_useLine, useLine.value_or(QString()));
    ViewSync::visible(m_useLine, useLine.has_value());
    ViewSync::text(m_prompt, copy.t(u"route_prompt"_s));

    // The guide may be absent for the current use. Then recommends() is false for both ways,
    // neither tag shows, and the reason line is hidden as well.
    const auto guide = GuideRules::useGuide(m_model.use());
    const auto recommends = [&guide](GuideRules::Way way) { return guide && guide->recommended.contains(way); };
    // Only the write option can disappear; the upload option is left in place whatever the units
    // say.
    ViewSync::visible(m_write.button, m_model.units().writeRoute);
    ViewSync::text(m_write.title, copy.t(u"route_write_title"_s));
    ViewSync::text(m_write.description, writeDescription(m_model));
    ViewSync::visible(m_write.recommended, recommends(GuideRules::Way::Write));
    ViewSync::text(m_upload.title, copy.t(u"route_upload_title"_s));
    ViewSync::text(m_upload.description, m_model.floorLine(u"route_upload_desc_floor"_s, {}));
    ViewSync::visible(m_upload.recommended, recommends(GuideRules::Way::Upload));
    // Both tags get their text even while hidden, so showing one later needs nothing but its
    // visibility.
    for (Capsule* tag : {m_write.recommended, m_upload.recommended})
        ViewSync::text(tag, copy.t(u"route_recommended"_s));
    for (PanelButton* button : {m_write.button, m_upload.button})
        ViewSync::enabled(button, !m_model.sending());

    // A guide may exist and still recommend nothing, so the list is tested too. The reason key is
    // read only inside this condition, which also keeps an absent guide from being dereferenced.
    const bool reason = guide && !guide->recommended.isEmpty();
    ViewSync::visible(m_reason, reason);
    if (reason)
        ViewSync::text(m_reason, copy.t(guide->reasonKey()));
    ViewSync::text(m_note, copy.t(u"route_note"_s));
}
