#pragma once

#include "engine/answers/TrainSelection.h"

#include <QWidget>

#include <functional>
#include <optional>

class ConsentStop;
class Onboarding;
class QLabel;
class QProgressBar;
class QPushButton;
class SelectionSummary;
class Strings;
class TrainingMonitor;

// The done phase: the training the monitor watches, running, done, failed, refused for want of
// consent, or refused otherwise, with the way on that fits.
class TrainingView : public QWidget
{
    Q_OBJECT
public:
    enum class State { Done, Failed, ConsentRefused, Refused, Running };

    TrainingView(Onboarding& model, TrainingMonitor& training, std::function<void()> openConsentPage,
                 QWidget* parent = nullptr);
    void refresh();

    static State state(const TrainingMonitor& training);
    // The application catalogue's text of a training key with "minutes" filled from seconds,
    // rounded half away from zero, 0 below a second.
    static QString fillTraining(const Strings& strings, const QString& key, double seconds);

private:
    void showSummary(const std::optional<TrainSelection>& selection, const Strings& strings);

    Onboarding& m_model;
    TrainingMonitor& m_training;
    QProgressBar* m_runningSpinner = nullptr;
    QLabel* m_headline = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_closedNote = nullptr;
    QWidget* m_summaryHolder = nullptr;
    SelectionSummary* m_summary = nullptr;
    std::optional<TrainSelection> m_shownSelection;
    QString m_shownStrings;
    QPushButton* m_anotherUse = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_addWriting = nullptr;
    QPushButton* m_startOver = nullptr;
    QWidget* m_recheckRow = nullptr;
    QPushButton* m_recheck = nullptr;
    QProgressBar* m_recheckSpinner = nullptr;
    ConsentStop* m_consent = nullptr;
};
