/*
 * Lays the draft and result panes side by side in a splitter, with a divider and the history bar
 * below; each pane and the bar get the same model.
 */
#include "window/RewriteScreen.h"

#include "window/Divider.h"
#include "window/DraftPane.h"
#include "window/HistoryBar.h"
#include "window/ResultPane.h"

#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RewriteScreen::RewriteScreen(AppModel& model, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"rewrite-screen"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(u"rewrite-split"_s);
    // A pane can be dragged down to its minimum width but not out of sight.
    m_split->setChildrenCollapsible(false);
    m_draft = new DraftPane(model, m_split);
    m_result = new ResultPane(model, m_split);
    m_split->addWidget(m_draft);
    m_split->addWidget(m_result);
    column->addWidget(m_split, 1);
    column->addWidget(Divider::horizontal(this));

    column->addWidget(new HistoryBar(model, this));
}
