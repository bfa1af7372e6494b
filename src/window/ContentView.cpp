#include "window/ContentView.h"

#include "model/AppModel.h"

using namespace Qt::StringLiterals;

ContentView::ContentView(AppModel& model, QWidget* parent)
    : QTabWidget(parent)
    , m_model(model)
{
    setObjectName(u"content"_s);
    auto* rewrite = new QWidget;
    rewrite->setObjectName(u"tab-rewrite"_s);
    auto* onboarding = new QWidget;
    onboarding->setObjectName(u"tab-onboarding"_s);
    addTab(rewrite, QString());
    addTab(onboarding, QString());
    connect(&m_model, &AppModel::changed, this, &ContentView::refresh);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        const AppModel::Tab tab = index == 1 ? AppModel::Tab::Onboarding : AppModel::Tab::Rewrite;
        if (tab != m_model.tab())
            m_model.setTab(tab);
    });
    refresh();
}

void ContentView::refresh()
{
    const Strings& strings = m_model.strings();
    setTabTextIfChanged(0, strings.t(u"tab_rewrite"_s));
    setTabTextIfChanged(1, strings.t(u"tab_onboarding"_s));
    const int index = m_model.tab() == AppModel::Tab::Onboarding ? 1 : 0;
    if (currentIndex() != index)
        setCurrentIndex(index);
}

void ContentView::setTabTextIfChanged(int index, const QString& text)
{
    // The tab bar lays out and repaints on every set, an equal text included.
    if (tabText(index) != text)
        setTabText(index, text);
}
