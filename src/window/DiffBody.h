#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QUuid>

class AppModel;

// The before/after pairs of a finished result as marked-up text, one paragraph per pair in the
// engine's order, in one read-only text view: a result of tens of thousands of characters lays
// out only the pairs in sight. Shows what the model computed; computes nothing itself.
class DiffBody : public QPlainTextEdit
{
    Q_OBJECT

public:
    // The room between two pairs.
    static constexpr int pairSpacing = 14;

    explicit DiffBody(AppModel& model, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // Writes the pairs anew, in one edit so that the view lays out only what it shows.
    void showPairs();

    AppModel& m_model;
    // The runs on screen; the same runs are not written again.
    QList<QUuid> m_shown;
    QString m_lang;
};
