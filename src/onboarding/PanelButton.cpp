/*
 * Paints the panel behind a column of ordinary child widgets and lets that column decide the
 * button's size. Mouse events fall through the children added with addToFace(), so the whole face
 * presses as one button.
 */
#include "onboarding/PanelButton.h"

#include "onboarding/OnbLook.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double plainFill = 0.10;
constexpr double chosenFill = 0.16;
constexpr double chosenBorder = 1.2;
constexpr double disabledOpacity = 0.5;

} // namespace

PanelButton::PanelButton(int insetX, int insetY, int cornerRadius, QWidget* parent)
    : QAbstractButton(parent)
    , m_radius(cornerRadius)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insetX, insetY, insetX, insetY);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

void PanelButton::addToFace(QWidget* view)
{
    // Without this a label on the face could keep the mouse from the button; views put straight
    // into column() do not get it.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_column->addWidget(view);
}

void PanelButton::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    // Assistive technology reads the chosen one as selected.
    setCheckable(true);
    setChecked(chosen);
    update();
}

QSize PanelButton::sizeHint() const
{
    return m_column->sizeHint();
}

QSize PanelButton::minimumSizeHint() const
{
    return m_column->minimumSize();
}

bool PanelButton::hasHeightForWidth() const
{
    // Handed on from the column, so that wrapped labels make the button taller as it gets
    // narrower.
    return m_column->hasHeightForWidth();
}

int PanelButton::heightForWidth(int width) const
{
    return m_column->heightForWidth(width);
}

void PanelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    painter.setBrush(m_chosen ? OnbLook::accentColour(this, chosenFill) : OnbLook::secondaryColour(this, plainFill));
    painter.setPen(m_chosen ? QPen(OnbLook::accentColour(this), chosenBorder) : QPen(Qt::NoPen));
    // A stroke is centred on its outline, so the 1.2 wide border is drawn 0.6 further in;
    // otherwise its outer half would be clipped.
    const double in = m_chosen ? chosenBorder / 2 : 0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), m_radius, m_radius);
}
