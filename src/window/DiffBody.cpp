#include "window/DiffBody.h"

#include "widgets/Typesetting.h"
#include "model/AppModel.h"
#include "window/DiffVavad.h"
#include "window/SelectableText.h"
#include "window/TextStyles.h"

#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int pairSpacing = 14;

QList<QUuid> runIDs(const QList<QList<TextDiff::Run>>& pairs)
{
    QList<QUuid> ids;
    for (const QList<TextDiff::Run>& runs : pairs) {
        for (const TextDiff::Run& run : runs)
            ids.append(run.id);
        ids.append(QUuid());   // keeps the pairs apart
    }
    return ids;
}

} // namespace

DiffBody::DiffBody(AppModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
{
    setObjectName(u"diff-body"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_stack = new QVBoxLayout(m_content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(pairSpacing);
    m_stack->addStretch(1);
    setWidget(m_content);
    connect(&m_model, &AppModel::changed, this, &DiffBody::refresh);
    refresh();
}

void DiffBody::refresh()
{
    const QList<QList<TextDiff::Run>>& pairs = m_model.diffPairRuns();
    if (m_lang != m_model.writingLang()) {
        m_lang = m_model.writingLang();
        Typesetting::apply(m_content, m_lang);
    }
    const QList<QUuid> ids = runIDs(pairs);
    if (ids == m_shown && m_pairs.size() == pairs.size())
        return;
    m_shown = ids;
    qDeleteAll(m_pairs);
    m_pairs.clear();
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        auto* label = new QLabel(m_content);
        label->setObjectName(u"diff-pair-"_s + QString::number(i));
        SelectableText::make(label);
        label->setTextFormat(Qt::RichText);
        label->setText(DiffVavad::attributed(pairs[i], palette())->toHtml());
        m_stack->insertWidget(int(i), label);
        m_pairs.append(label);
    }
}
