// The pictures made apart from the main window: the masked-words sheet, the AI-app connection
// sheet and the training card, each built on the shared models, hosted off any window, given
// time to settle and then drawn.
#include "selfcheck/shots/ShotsSelftest.h"

#include "aiconnect/AIConnectSheet.h"
#include "desktop/DesktopPlatform.h"
#include "model/AppModel.h"
#include "onboarding/MaskedSheet.h"
#include "onboarding/TrainingView.h"
#include "selfcheck/shared/OffWindow.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QWidget>

QCoro::Task<ShotsSelftest::Bitmap> ShotsSelftest::maskedSheetShot()
{
    auto sheet = std::make_unique<MaskedSheet>(Onboarding::shared());
    MaskedSheet* view = sheet.get();
    QObject::connect(&Onboarding::shared(), &Onboarding::changed, view, &MaskedSheet::refresh);
    const std::unique_ptr<QWidget> host = OffWindow::host(std::move(sheet));
    co_await OffWindow::settle(host.get());
    co_return render(host.get());
}

QCoro::Task<ShotsSelftest::Bitmap> ShotsSelftest::aiConnectShot()
{
    // The sheet follows the model by itself; nothing is copied from a picture.
    auto sheet = std::make_unique<AIConnectSheet>(AppModel::shared(), DesktopPlatform::generalPasteboard());
    const std::unique_ptr<QWidget> host = OffWindow::host(std::move(sheet));
    co_await OffWindow::settle(host.get());
    co_return render(host.get());
}

QCoro::Task<ShotsSelftest::Bitmap> ShotsSelftest::cardShot()
{
    const auto noConsentPage = [] {};
    auto card = std::make_unique<TrainingView>(Onboarding::shared(), TrainingMonitor::shared(), noConsentPage);
    TrainingView* view = card.get();
    QObject::connect(&Onboarding::shared(), &Onboarding::changed, view, &TrainingView::refresh);
    QObject::connect(&TrainingMonitor::shared(), &TrainingMonitor::changed, view, &TrainingView::refresh);
    QObject::connect(&AppModel::shared(), &AppModel::changed, view, &TrainingView::refresh);
    const std::unique_ptr<QWidget> host = OffWindow::card(std::move(card));
    co_await OffWindow::settle(host.get());
    co_return render(host.get());
}
