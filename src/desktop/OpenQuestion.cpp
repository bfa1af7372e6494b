#include "desktop/OpenQuestion.h"

#include "desktop/MainWindow.h"

#include <QMainWindow>
#include <QMessageBox>

OpenQuestion::OpenQuestion(std::unique_ptr<QMessageBox> box)
    : m_box(box.release())
{
    QMainWindow* window = MainWindow::window();
    if (window && window->isVisible() && !window->isMinimized()) {
        // A sheet of the main window: the window waits, the tray and the hot keys do not.
        m_box->setParent(window, m_box->windowFlags());
        m_box->setWindowModality(Qt::WindowModal);
    } else {
        m_box->setWindowModality(Qt::ApplicationModal);
    }
    QMessageBox* shown = m_box.data();
    connect(shown, &QDialog::finished, this, [this] { finish(m_box ? answerOf(*m_box) : None); });
    // Deleted with its window before anyone answered: the asker still hears of it.
    connect(shown, &QObject::destroyed, this, [this] { finish(None); });
    shown->show();
}

OpenQuestion::~OpenQuestion()
{
    if (m_box) {
        m_box->disconnect(this);
        m_box->deleteLater();
    }
}

OpenQuestion::Answer OpenQuestion::answerOf(const QMessageBox& box)
{
    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return None;
    return clicked == box.defaultButton() ? First : Second;
}

void OpenQuestion::finish(int answer)
{
    if (m_done)
        return;
    m_done = true;
    emit answered(answer);
}
