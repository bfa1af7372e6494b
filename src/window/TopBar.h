#pragma once

#include <QWidget>

class AppModel;
class ElidedLabel;
class QLabel;
class QPushButton;
class TrainingMonitor;

// The strip across the top of the window: the title, the status line (a link back to a put-away
// sign-in sheet), the way out of a refusal that has one, and the training and mock badges.
class TopBar : public QWidget
{
    Q_OBJECT

public:
    TopBar(AppModel& model, TrainingMonitor& training, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& m_model;
    TrainingMonitor& m_training;
    QLabel* m_title = nullptr;
    ElidedLabel* m_status = nullptr;
    QPushButton* m_guide = nullptr;
    QWidget* m_trainingBadge = nullptr;
    QLabel* m_trainingText = nullptr;
    QLabel* m_mockBadge = nullptr;
};
