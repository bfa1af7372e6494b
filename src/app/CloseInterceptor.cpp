/*
 * Filters the window's events and answers a close by hiding the window, so the widget and its
 * contents live on for the next show.
 */
#include "app/CloseInterceptor.h"

#include "core/NativeLog.h"
#include "training/Onboarding.h"

#include <QCloseEvent>

using namespace Qt::StringLiterals;

CloseInterceptor::CloseInterceptor(QWidget* window)
    : m_window(window)
{
    if (m_window)
        m_window->installEventFilter(this);
}

CloseInterceptor::~CloseInterceptor()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool CloseInterceptor::windowShouldClose(QWidget* window)
{
    window->hide();
    Onboarding::shared().leftTab();
    NativeLog::write(u"window: close button -> hidden, app stays resident"_s);
    return false;
}

bool CloseInterceptor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || watched != m_window)
        return false;
    // An event starts out accepted; ignoring it tells Qt the close was refused, and returning true
    // keeps it from the window's own handler.
    if (!windowShouldClose(m_window))
        event->ignore();
    return true;
}
