#pragma once

#include "core/Strings.h"
#include "training/GuideRules.h"

#include <QList>
#include <QWidget>

#include <optional>

class Onboarding;
class QLabel;
class TrainingMonitor;
class GuideStep;

// The three steps of style training at the top of every phase that has them (choose a use,
// prepare the writing, train), each done, current, upcoming or failed, and under them a line on
// the current step's progress. The step names show as far as the width allows.
class GuideBand : public QWidget
{
    Q_OBJECT
public:
    // Which step names a row shows.
    enum class Names { All, Current, None };

    static constexpr int rowsApart = 6;
    static constexpr int itemsApart = 8;
    static constexpr int connectorWidth = 14;

    GuideBand(Onboarding& model, TrainingMonitor& training, QWidget* parent = nullptr);

    void refresh();
    // What the band shows: nothing without a band.
    void show(const std::optional<GuideRules::Band>& band, const std::optional<QString>& progress);
    Names names() const { return m_names; }
    // The width a row of the names mode takes at its natural size.
    int rowWidth(Names names) const;

    // The accessibility label of a step: number, name, separator, state word.
    static QString stepLabel(const Strings& copy, GuideRules::Step step, GuideRules::StepState state);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void chooseNames();

    Onboarding& m_model;
    TrainingMonitor& m_training;
    std::optional<GuideRules::Band> m_band;
    Names m_names = Names::All;
    QList<GuideStep*> m_steps;
    QList<QWidget*> m_connectors;
    QLabel* m_progress = nullptr;
};
