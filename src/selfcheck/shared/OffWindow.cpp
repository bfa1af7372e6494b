#include "selfcheck/shared/OffWindow.h"

#include "widgets/Typesetting.h"

#include <QCoroTimer>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Shown, as a window on screen is, without reaching the screen: a view that was never shown
// lays out only part of itself (a list that scrolls draws no scroll bar). It blocks no window.
void keepOffScreen(QWidget* host)
{
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->setWindowModality(Qt::NonModal);
    Typesetting::applyApp(host);
    host->show();
}

} // namespace

std::unique_ptr<QWidget> OffWindow::host(std::unique_ptr<QWidget> view)
{
    view->setParent(nullptr);
    keepOffScreen(view.get());
    return view;
}

std::unique_ptr<QWidget> OffWindow::card(std::unique_ptr<QWidget> view)
{
    auto frame = std::make_unique<QWidget>();
    frame->setBackgroundRole(QPalette::Window);
    frame->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(frame.get());
    column->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
    view->setFixedWidth(cardWidth);
    column->addWidget(view.release(), 0, Qt::AlignHCenter);
    keepOffScreen(frame.get());
    return frame;
}

QSize OffWindow::fittingSize(QWidget* host)
{
    host->ensurePolished();
    if (QLayout* layout = host->layout())
        layout->activate();
    const QSize hint = host->sizeHint().expandedTo(host->minimumSizeHint());
    if (!host->hasHeightForWidth())
        return hint;
    return {hint.width(), std::max(host->heightForWidth(hint.width()), host->minimumSizeHint().height())};
}

void OffWindow::fit(QWidget* host)
{
    host->setGeometry(QRect(QPoint(0, 0), fittingSize(host)));
}

QCoro::Task<void> OffWindow::settle(QWidget* host, std::chrono::milliseconds time)
{
    QPointer<QWidget> kept(host);
    fit(host);
    co_await QCoro::sleepFor(time);
    if (kept)
        fit(kept);
}
