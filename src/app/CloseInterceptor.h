#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Turns the main window's close button into hiding it: the application stays resident and the
// window keeps its state. Only the close event is taken; every other event reaches the window
// unchanged.
class CloseInterceptor : public QObject
{
    Q_OBJECT

public:
    // Installs itself on the window; the owner keeps it alive for as long as it should act.
    explicit CloseInterceptor(QWidget* window);
    ~CloseInterceptor() override;

    QWidget* window() const { return m_window; }

    // Hides the window, tells the training model its tab was left, and answers no.
    bool windowShouldClose(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};
