#include "window/InboxWaitingLine.h"

#include "model/AppModel.h"
#include "widgets/ViewSync.h"
#include "window/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

InboxWaitingLine::InboxWaitingLine(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"input-inbox-line"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_note = TextStyles::wrapping(TextStyles::Style::Caption, this);
    m_note->setObjectName(u"input-inbox-note"_s);
    row->addWidget(m_note, 1, Qt::AlignVCenter);
    m_take = new QPushButton(this);
    m_take->setObjectName(u"input-inbox-take"_s);
    m_take->setAutoDefault(false);
    m_take->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_take, 0, Qt::AlignVCenter);

    connect(m_take, &QPushButton::clicked, &m_model, &AppModel::takeInbox);
    connect(&m_model, &AppModel::changed, this, &InboxWaitingLine::refresh);
    refresh();
}

void InboxWaitingLine::refresh()
{
    const Strings& strings = m_model.strings();
    ViewSync::text(m_note, strings.t(u"inbox_waiting_note"_s));
    ViewSync::text(m_take, strings.t(u"inbox_waiting_take"_s));
    ViewSync::enabled(m_take, m_model.canTakeInbox());
    ViewSync::visible(this, m_model.inboxWaits());
}
