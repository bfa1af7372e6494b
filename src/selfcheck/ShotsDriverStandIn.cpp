// PROVISIONAL: the run's driver pieces the picture groups call, until the driver lands.
#include "selfcheck/ShotsSelftest.h"

#include "training/Onboarding.h"

#include <QMainWindow>

QCoro::Task<void> ShotsSelftest::windowShot(QMainWindow*, QString)
{
    co_return;
}

ShotsSelftest::Bitmap ShotsSelftest::render(QWidget* view)
{
    if (!view || view->width() <= 0 || view->height() <= 0)
        return std::nullopt;
    QPixmap picture(view->size());
    picture.fill(view->palette().color(QPalette::Window));
    view->render(&picture);
    return picture;
}

void ShotsSelftest::save(const Bitmap&, const QString&) {}

QCoro::Task<void> Onboarding::loadTasksForSelftest(std::optional<QString>)
{
    co_return;
}
