#pragma once

#include <QWidget>

class AppModel;
class QProgressBar;
class QPushButton;

// The door to file rewriting in the draft pane's bottom row: picks documents, and while the
// engine reads them for a plan, lets that reading go (with a small spinner before it). Absent
// while the feature is not offered.
class FilesButton : public QWidget
{
    Q_OBJECT

public:
    // The cancel form stands this far right, with the spinner in the space it leaves.
    static constexpr int planningInset = 22;

    explicit FilesButton(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& m_model;
    QPushButton* m_pick = nullptr;
    QProgressBar* m_planning = nullptr;
    QPushButton* m_cancel = nullptr;
};
