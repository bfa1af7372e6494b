#pragma once

#include <QWidget>

class AppModel;
class QLabel;

// The dashed frame with a short text laid over the draft box while documents are dragged over
// it. It takes no mouse events.
class FileDropHint : public QWidget
{
    Q_OBJECT

public:
    explicit FileDropHint(AppModel& model, QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& m_model;
    QLabel* m_text = nullptr;
};
