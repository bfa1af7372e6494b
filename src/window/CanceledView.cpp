#include "window/CanceledView.h"

#include "model/AppModel.h"
#include "widgets/GrowingText.h"
#include "window/SelectableText.h"
#include "window/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CanceledView::CanceledView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"result-canceled"_s);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_text = SelectableText::addScrolled(stack, u"result-canceled-text"_s);
    m_note = new QLabel(this);
    m_note->setObjectName(u"result-canceled-note"_s);
    m_note->setWordWrap(true);
    m_note->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    TextStyles::secondary(m_note);
    stack->addWidget(m_note);
}

void CanceledView::refresh()
{
    m_note->setText(m_model.strings().t(u"canceled_note"_s));
    if (const ResultState::Canceled* canceled = m_model.result().canceled())
        m_text->setText(canceled->partial);
}
