#pragma once

#include <QList>
#include <QScrollArea>
#include <QUuid>

class AppModel;
class QLabel;
class QVBoxLayout;

// The before/after pairs of a finished result as marked-up text, one paragraph per pair in the
// engine's order. Shows what the model computed; computes nothing itself.
class DiffBody : public QScrollArea
{
    Q_OBJECT

public:
    explicit DiffBody(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& m_model;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_stack = nullptr;
    QList<QLabel*> m_pairs;
    // The runs on screen; the same runs are not laid out again.
    QList<QUuid> m_shown;
    QString m_lang;
};
