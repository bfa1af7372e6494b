#pragma once

#include <QDialog>

class AppModel;
class QVBoxLayout;

// The redo-by-parts sheet: one row per part of the result, in the engine's order; a row redoes
// its part through the model, which asks first when a hand correction would go. It keeps no
// state: it reads the model's redo view each time the model changes.
class RedoPartsSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 520;
    static constexpr int listMaxHeight = 320;

    explicit RedoPartsSheet(AppModel& model, QWidget* parent = nullptr);

    // Shows the sheet over `host`'s window while the model offers redo parts, and puts it away
    // when it no longer does.
    static void attach(AppModel& model, QWidget* host);

    // Reads the model's parts again.
    void refresh();

    // Escape and the cancel button close the sheet and send nothing.
    void reject() override;

private:
    AppModel& m_model;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QWidget*> m_rowWidgets;
    QString m_shownKey;
};
