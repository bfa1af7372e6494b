#pragma once

#include "engine/answers/FilesPlan.h"

#include <QDialog>

class AppModel;
class QScrollArea;

// The question before documents are rewritten: every chosen document with what will be done to
// it, what the job costs, and start or cancel. A plan that cannot start (refused, busy, nothing
// readable) says why and has one button that closes it. The sheet shows one fixed plan; the host
// makes a new sheet when the flow's plan changes.
class FilesConfirmSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 540;
    static constexpr int listMaxHeight = 220;

    FilesConfirmSheet(AppModel& model, FilesPlan plan, QWidget* parent = nullptr);

    // Shows the sheet over `host`'s window while the file flow holds a plan.
    static void attach(AppModel& model, QWidget* host);

    const FilesPlan& plan() const { return m_plan; }
    // The word form of a unit key for the writing language's counting unit.
    static QString unitForm(const QString& key, const QString& unit);

    // Escape, the window's close and the cancel / OK buttons: the plan goes, nothing is sent.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitList();
    QWidget* buildRow(const FilesPlan::File& row);
    QString reasonText(const QString& key) const;

    AppModel& m_model;
    FilesPlan m_plan;
    QScrollArea* m_list = nullptr;
};
